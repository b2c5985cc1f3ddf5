#include "widgets/TickListModel.h"

#include "widgets/DataGrid.h"

namespace ostrel {

QVariant TickListModel::value(int row, const QString& field) const
{
    const int c = int(m_fields.indexOf(field));
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row].values.value(c);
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
    m_atEnd = rows.size() <= PageSize;
    if (!m_atEnd)
        rows.removeLast();
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void TickListModel::restart()
{
    QList<Row> rows = readPageAfter({});
    m_atEnd = rows.size() <= PageSize;
    if (!m_atEnd)
        rows.removeLast();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace ostrel
