#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantList>

namespace ostrel {

// A pick list read a page at a time: rows of field values with a tick in the
// first column, each row known by a key of the subclass's own (a place in a
// scratch list, a product's key). The subclass reads pages (canFetchMore /
// fetchMore) and keeps the ticks; this class shows the rows in a grid.
class TickListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `fields` are the columns, the tick (选择) first.
    TickListModel(QStringList fields, QObject* parent) : QAbstractTableModel(parent), m_fields(std::move(fields)) {}

    virtual void setTicked(int row, bool ticked) = 0;

    QVariant value(int row, const QString& field) const; // a loaded row's field
    int loadedRows() const { return int(m_rows.size()); }
    void fetchAll(); // tests and exports

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    struct Row {
        qint64 key = 0;
        QVariantList values;
    };
    QList<Row> m_rows;

private:
    QStringList m_fields;
};

} // namespace ostrel
