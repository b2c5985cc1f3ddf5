/*
 * Presents the result of a statement run to the grid as a flat table. The constructor stores
 * headings alone, so columns exist before the first run. setRows() later swaps headings and rows
 * together inside a model reset, which tells attached views to drop the indexes they hold.
 */
#include "reports/statements/StatementModel.h"

#include <QDate>

namespace ostrel {

StatementModel::StatementModel(const QStringList& fields, QObject* parent) : QAbstractTableModel(parent)
{
    m_rows.fields = fields;
}

void StatementModel::setRows(const StatementRows& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int StatementModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int StatementModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.fields.size());
}

QVariant StatementModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rows.size())
        return {};
    // value() yields an empty variant when a row is shorter than the headings, where at() would be
    // out of range.
    const QVariant v = m_rows.rows.at(index.row()).value(index.column());
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v;
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_rows.fields.size())
        return m_rows.fields.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
