#pragma once
#include "data/Keyset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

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
    bool isTicked(int row) const; // a loaded row's tick

    // Rows are read this many at a time (PageSize unless set).
    static constexpr int PageSize = 200;
    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }

    QVariant value(int row, const QString& field) const; // a loaded row's field
    int loadedRows() const { return int(m_rows.size()); }
    void fetchAll(); // tests and exports

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

protected:
    struct Row {
        qint64 key = 0;
        QVariantList values;
        QVariantList sortKey; // the row's key in the page order, where pages follow one
    };
    // Up to pageSize() + 1 rows following `loaded` (none loaded: the first page);
    // the one more tells whether a next page exists.
    virtual QList<Row> readPageAfter(const QList<Row>& loaded) const = 0;
    // The rows a page query gives: the key first, then the fields in order,
    // the tick (any form the engines store) read as true or false; with each
    // row's key in `order`, for the page after it.
    QList<Row> rowsOf(QSqlQuery& query, const Keyset& order = {}) const;
    // A loaded row's tick as now stored: shown in the grid.
    void showTick(int row, bool ticked);
    // Shows the list from its first page (after the subclass changed what it lists).
    void restart();

    QList<Row> m_rows;
    bool m_atEnd = true;

private:
    QStringList m_fields;
    int m_pageSize = PageSize;
};

} // namespace ostrel
