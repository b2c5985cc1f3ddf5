#pragma once
#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace ostrel {

class Database;
class RecordBatch;

// One saved note opened for correction: its header row of shd and its lines
// of shdsp, held in memory until save() writes them.
//
// A saved note may be changed only while it is 未打印. The status is read
// again inside the saving transaction (another workstation may have printed
// the note since it was opened), and the lines, the header and the totals
// (总金额, 大写金额) are written in that one transaction, so a failed save
// leaves the stored note exactly as it was and keeps the edits on screen.
//
// The line arithmetic of saved notes: a change of 数量, 售价 or 折扣 sets
// 金额 = 售价 × 数量 × 折扣 ÷ 100 (折扣 empty: 售价 × 数量), unrounded.
class NoteEditor : public QObject {
    Q_OBJECT
public:
    // `lineFields` are the columns of the lines model, in the order the grid shows them.
    NoteEditor(Database& db, const QStringList& lineFields, QObject* parent = nullptr);

    // Every line field the editor knows, in the order of the records page's line grid.
    static QStringList allLineFields();

    // Reads the note with this key of shd and its lines; false (and empty) when there is none.
    bool load(qint64 noteKey);
    // The same note again from the database, dropping pending changes.
    void reload();
    void clear();
    bool isLoaded() const { return m_key != 0; }
    qint64 noteKey() const { return m_key; }
    QString loadedNumber() const { return m_loadedNumber; }

    // The status as read with the note, and as stored right now.
    QString status() const { return header(QStringLiteral("状态")).toString(); }
    bool isUnprinted() const;
    bool isUnprintedNow() const;

    // ---- header
    QVariant header(const QString& field) const { return m_header.value(field); }
    void setHeader(const QString& field, const QVariant& value);
    bool headerChanged() const;
    // The delivery date: 日期 as text (2011年03月05日), 日期2 as the date.
    void setDeliveryDate(const QDate& date);
    // The customer typed or chosen: 客户名称, and when the customer is on file
    // its 客户编号, 送货地址, 联系电话, 手机 and 联系人. True when found.
    bool chooseCustomer(const QString& name);
    // 已收金额 as typed: empty sets 欠款金额 to the line total; a number sets
    // 欠款金额 to the line total minus it. False (nothing changes) for a text
    // that is not a number.
    bool setReceived(const QString& text);
    // The line total less 已收金额 (empty counting as 0): what 欠款金额 holds
    // after every change of the lines or of 已收金额, and whenever the total is written.
    double owed() const;

    // ---- lines
    RecordBatch* lines() const { return m_lines; }
    static double lineAmount(const QVariant& quantity, const QVariant& price, const QVariant& discount);
    double amountSum() const;   // sum of 金额, the total the header takes
    double quantitySum() const; // sum of 数量
    // Products picked in the product pick list become new lines (no quantity yet).
    int addProducts(const QList<QVariantMap>& products);
    // Takes the line out; the next save deletes it.
    void removeLine(int row);
    bool hasPendingChanges() const;

    // ---- writing
    struct Outcome {
        bool saved = false;
        QString refusal; // for the user, when nothing was written
    };
    // Writes the pending changes of lines and header, with 总金额 and 大写金额
    // from the line total, in one transaction. Throws DbError when the database
    // refuses (nothing is then written and the edits stay pending).
    Outcome save();
    // The records page's writes: the pending line changes, with the header's
    // totals when `withTotals`, in one transaction; the header fields are not touched otherwise.
    Outcome saveLines(bool withTotals);
    // Deletes one line at once (the modify window's line menu), checking the
    // stored status in the same transaction; other pending edits stay pending.
    Outcome deleteLineNow(int row);

    // The customer names the modify window offers.
    static QStringList customerNames(const Database& db);

    static QString notUnprintedText() { return QStringLiteral("送货单记录不是未打印状态，不能修改资料!"); }
    static QString failedText() { return QStringLiteral("数据保存不成功！"); }
    static QString savedText() { return QStringLiteral("资料已保存！"); }
    static QString numberTakenText(const QString& number);
    static QString emptyNumberText() { return QStringLiteral("送货单号不能为空!"); }

signals:
    // 金额 of a line changed (by typing or by the arithmetic): the totals follow.
    void amountChanged();
    void headerChangedSignal(const QString& field);
    void loaded();

private:
    void lineDataChanged(const QModelIndex& from, const QModelIndex& to);
    Outcome write(bool header, bool totals);
    bool storedUnprinted(); // inside a transaction: locks the note's row where needed
    void writeLines(const QString& number, const QString& customer, bool moveAll);

    Database& m_db;
    RecordBatch* m_lines;
    qint64 m_key = 0;
    QString m_loadedNumber;
    QVariantMap m_header;
    QVariantMap m_original;
    QList<QVariant> m_removedKeys;
    bool m_computing = false;
};

} // namespace ostrel
