#pragma once
#include "core/Session.h"
#include "domain/NoteNumbering.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace ostrel {

class Database;

// What the entry page holds when a note is saved.
struct NoteDraft {
    QString customerName;
    QString shownNumber;                         // the number box
    QString shownPrefix;                         // the prefix the automatic number was shown with (empty: unknown)
    std::optional<NoteNumbering::Claim> claimed; // a number claimed before printing; else claimed when saved
    QString dateText;                            // the delivery-date text (2024年05月01日)
    QVariantMap header;             // 客户编号, 送货地址, 联系电话, 手机, 传真, 联系人, 备注,
                                    // 订单号码, 送货车牌, 开票方式, 发货方式, 收款方式, 业务员
    QString amountInWords;          // the capitals box as it stands
    std::optional<double> received; // 已收金额, when the box is not empty
    std::optional<double> owed;     // 欠款金额, when the box is not empty
    // The working lines with a quantity the page shows (cust_sp.id), when the page knows them:
    // the note is saved only from exactly these.
    std::optional<QList<qint64>> shownLines;
};

// The saving sequence: number, lines, new products, the note, the customer's
// prices, the counter and the clearing of the working list — all in one
// transaction, so a note is saved whole, once, under a number no other note has
// (the unique index on 送货单号 refuses a number another workstation saved meanwhile).
class NoteSaver {
public:
    struct Result {
        QString number;  // the number the note was saved under; empty when nothing was saved
        QString refusal; // why not, for the user
        bool saved() const { return !number.isEmpty(); }
    };
    // Runs inside the transaction after the note is written (printing deducts stock there).
    using Extra = std::function<void(Database& db, const QString& number)>;

    NoteSaver(Database& db, const Session& session) : m_db(db), m_session(session) {}

    Result save(const NoteDraft& draft, const QString& status, const Extra& extra = {},
                const QDateTime& now = QDateTime::currentDateTime());

    static QString noQuantityText() { return QStringLiteral("送货数量不能为零!"); }
    static QString linesChangedText()
    {
        return QStringLiteral("这张送货单的商品明细已经不是录入时的样子（可能服务器上的数据刚恢复成了备份中的数据），"
                              "没有保存。请核对商品明细后再保存。");
    }
    static QString noNumberText() { return NoteNumbering::noNumberText(); }
    static QString takenNumberText(const QString& number) { return NoteNumbering::takenNumberText(number); }
    // Whether the lines with a quantity in the working list are those the page shows.
    bool linesAsShown(const NoteDraft& draft) const;
    // Whether the customer's working list has a line that belongs to a note.
    bool hasLinesWithQuantity(const QString& customer) const;

private:
    void addNewProducts(const QString& customer);
    void rememberPrices(const QString& customer, const QString& customerCode);
    void clearWorkingState(const QString& customer, bool deleteLines);

    Database& m_db;
    Session m_session;
};

} // namespace ostrel
