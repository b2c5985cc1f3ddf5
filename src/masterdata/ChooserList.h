#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

namespace ostrel {

class Database;

// The list behind the customer and supplier choosers of the product window:
// code and name with a tick, and the price rows the ticks turn into. Ticks
// belong to this workstation's connection (a temporary table), so another
// workstation's "全选" or "确定" never touches them; the tables' own 选择
// columns are left alone.
class ChooserList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Customers, Suppliers };

    ChooserList(Database& db, Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Column titles: 选择 and the source table's code and name fields.
    QString codeField() const;
    QString nameField() const;

    // Every row (empty text) or the rows whose code or name contains the trimmed text.
    void search(const QString& text);
    void reload() { search(m_text); }
    QString searchText() const { return m_text; }

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    // Ticks every row, or with a search text the rows whose code or name contains it.
    void tickAll(const QString& text);
    void clearTicks();
    int tickedCount() const;

    // One price row per ticked entry for the product (no duplicate test: a
    // pair that has a price gets a second row), then the ticks are cleared.
    // Returns the number of rows added.
    int insertPrices(const QString& productCode);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        qint64 key;
        QString code;
        QString name;
        bool ticked;
    };
    void ensureTickTable();
    QString table() const;
    QString keyField() const;
    QString kindTag() const;
    QString matchCondition(const QString& param) const;

    Database& m_db;
    Kind m_kind;
    QString m_text;
    QList<Row> m_rows;
};

} // namespace ostrel
