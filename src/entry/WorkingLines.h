#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The current customer's working lines (cust_sp) as the lines grid shows them.
// Every edit is written at once, with the line's amounts recomputed, so a note
// being entered survives anything short of the disk failing.
class WorkingLines : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WorkingLines(Database& db, QObject* parent = nullptr);

    // Grid columns in order, then the hidden ones.
    static QStringList fields();
    static QStringList numberFields();

    void load(const QString& customerName, qint64 customerPsid);
    void reload();
    QString customerName() const { return m_customer; }

    int fieldIndex(const QString& field) const { return int(fields().indexOf(field)); }
    QVariant value(int row, const QString& field) const;
    qint64 lineId(int row) const;
    int rowOfLine(qint64 id) const;

    // Sets one field the way a typed edit does: numbers checked, amounts recomputed, written.
    // Returns an empty text, or why the value was refused.
    QString edit(int row, const QString& field, const QVariant& value);

    // A product picked for a line: its values that are line fields, and its psid,
    // land on the line together or not at all; other keys are passed over.
    void putPicked(int row, const QVariantMap& values);

    int addLine();            // "增加": an empty line of this customer, written at once
    void removeLine(int row); // "删除"
    void removeAll();         // "全部删除"

    double total() const;         // sum of 金额
    double totalQuantity() const; // sum of 数量

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;

signals:
    void totalsChanged(double total);
    void editRefused(const QString& reason);

private:
    void writeRow(int row, const QStringList& changed);

    Database& m_db;
    QString m_customer;
    qint64 m_psid = 0;
    QList<QVariantMap> m_rows; // with "id"
};

} // namespace ostrel
