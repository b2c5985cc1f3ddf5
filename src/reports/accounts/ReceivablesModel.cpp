/*
 * Keeps the customer accounts of the latest query and shows them as a five-column table. run()
 * either reads them at once or, with m_readBeside set, hands the statement to m_reader and takes
 * the rows when its finished signal arrives. Both ways end in setAccounts(), which resets the
 * model. settle() replaces a pending reading with a direct one.
 */
#include "reports/accounts/ReceivablesModel.h"

#include "data/BackgroundQuery.h"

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
    if (!m_readBeside) {
        setAccounts(CustomerAccounts::matching(m_db, customer));
        return;
    }
    // Created at the first run that needs it and then reused, so its signals are connected once
    // and rows are not delivered twice.
    if (!m_reader) {
        m_reader = new BackgroundQuery(m_db, this);
        connect(m_reader, &BackgroundQuery::finished, this,
                [this](const QList<QVariantList>& rows) { setAccounts(CustomerAccounts::fromRows(rows)); });
        connect(m_reader, &BackgroundQuery::busyChanged, this, &ReceivablesModel::readingChanged);
    }
    // The rows of the query before are no answer to this one.
    setAccounts({});
    // Remembered so that settle() can repeat exactly this query.
    m_customer = customer;
    QVariantMap params;
    const QString sql = CustomerAccounts::matchingStatement(m_db, customer, &params);
    m_reader->run(sql, params);
}

bool ReceivablesModel::isReading() const
{
    return m_reader && m_reader->isBusy();
}

void ReceivablesModel::settle()
{
    if (!isReading())
        return;
    // The cancel comes first, so the abandoned reading does not deliver its rows on top of those
    // read here.
    m_reader->cancel();
    setAccounts(CustomerAccounts::matching(m_db, m_customer));
}

void ReceivablesModel::setAccounts(const QList<CustomerAccount>& accounts)
{
    beginResetModel();
    m_accounts = accounts;
    endResetModel();
}

QStringList ReceivablesModel::customerNames() const
{
    return CustomerAccounts::names(m_db);
}

int ReceivablesModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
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
    // The cases follow the column order of fields(); the default is column 4, qk. A change to one
    // needs the same change in the other.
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
