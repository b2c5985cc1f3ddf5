#include "reports/accounts/ReceivablesModel.h"

namespace ostrel {

ReceivablesModel::ReceivablesModel(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db)
{
}

QStringList ReceivablesModel::fields()
{
    return {QStringLiteral("客户名称"), QStringLiteral("zje"), QStringLiteral("zsk1"), QStringLiteral("thk"),
            QStringLiteral("qk")};
}

void ReceivablesModel::run(const QString& customer)
{
    beginResetModel();
    m_accounts = CustomerAccounts::matching(m_db, customer);
    endResetModel();
}

QStringList ReceivablesModel::customerNames() const
{
    return CustomerAccounts::names(m_db);
}

int ReceivablesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int ReceivablesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields().size());
}

QVariant ReceivablesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const CustomerAccount& a = m_accounts.at(index.row());
    switch (index.column()) {
    case 0:
        return a.customer;
    case 1:
        return a.delivered;
    case 2:
        return a.received;
    case 3:
        return a.returned;
    default:
        return a.owed;
    }
}

QVariant ReceivablesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fields().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
