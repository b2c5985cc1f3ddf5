/*
 * Keeps the loaded rows of a paged pick list and serves them to a grid view. Pages come from the
 * subclass's readPageAfter, whose one surplus row tells fetchMore and restart whether to go on;
 * both drop it and record the answer in m_atEnd. A tick edited in the grid goes through setData to
 * the subclass's setTicked, and m_rows takes the new state only through showTick.
 */
#include "widgets/TickListModel.h"

#include "widgets/DataGrid.h"

#include <QSqlQuery>

namespace ostrel {

QVariant TickListModel::value(int row, const QString& field) const
{
    const int c = int(m_fields.indexOf(field));
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row].values.value(c);
}

bool TickListModel::isTicked(int row) const
{
    return row >= 0 && row < m_rows.size() && DataGrid::isTicked(m_rows[row].values.value(0));
}

void TickListModel::showTick(int row, bool ticked)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Needs a row with at least one value, which rowsOf gives by appending the tick first.
    m_rows[row].values[0] = ticked;
    emit dataChanged(index(row, 0), index(row, 0));
}

void TickListModel::fetchAll()
{
    while (canFetchMore({}))
        fetchMore({});
}

int TickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TickListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows[index.row()].values.value(index.column());
    return {};
}

bool TickListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != 0)
        return false;
    setTicked(index.row(), DataGrid::isTicked(value));
    return true;
}

Qt::ItemFlags TickListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == DataGrid::FieldNameRole))
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TickListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void TickListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    QList<Row> rows = readPageAfter(m_rows);
    // With a page size of 200, 201 rows mean more to come and the last is dropped; 200 or fewer
    // mean the end.
    m_atEnd = rows.size() <= m_pageSize;
    if (!m_atEnd)
        rows.removeLast();
    // m_atEnd is already set here, so an empty page still ends fetchAll's loop.
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

QList<TickListModel::Row> TickListModel::rowsOf(QSqlQuery& query, const Keyset& order) const
{
    QList<Row> rows;
    const int n = int(m_fields.size());
    while (query.next()) {
        Row r;
        r.key = query.value(0).toLongLong();
        r.values.reserve(n);
        r.values.append(DataGrid::isTicked(query.value(1)));
        // Column 0 of the query is the key, so field i stands in column i + 1: three fields take
        // columns 1 to 3.
        for (int i = 1; i < n; ++i)
            r.values.append(query.value(i + 1));
        if (!order.isEmpty())
            r.sortKey = order.keyOf(query);
        rows.append(std::move(r));
    }
    return rows;
}

void TickListModel::restart()
{
    // Read before the reset begins, so the old rows stay in place if reading throws.
    QList<Row> rows = readPageAfter({});
    m_atEnd = rows.size() <= m_pageSize;
    if (!m_atEnd)
        rows.removeLast();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace ostrel
