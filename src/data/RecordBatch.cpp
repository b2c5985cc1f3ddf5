#include "data/RecordBatch.h"

#include "data/Database.h"
#include "data/Transaction.h"

#include <QSqlQuery>

namespace ostrel {

RecordBatch::RecordBatch(Database& db, const QString& table, const QString& keyField, const QStringList& fields,
                         QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_table(table), m_keyField(keyField), m_fields(fields)
{
}

void RecordBatch::load(const QString& tail, const QVariantMap& params)
{
    m_tail = tail;
    m_params = params;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1, %2 FROM %3 ").arg(m_keyField, m_fields.join(QStringLiteral(", ")), m_table)
                                 + tail,
                             params);
    QList<Row> rows;
    while (q.next()) {
        Row r;
        r.key = q.value(0);
        r.values.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            r.values.append(q.value(i + 1));
        r.original = r.values;
        rows.append(std::move(r));
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RecordBatch::reload()
{
    load(m_tail, m_params);
}

int RecordBatch::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RecordBatch::value(int row, const QString& field) const
{
    const int c = fieldIndex(field);
    return (row < 0 || row >= m_rows.size() || c < 0) ? QVariant() : m_rows[row].values[c];
}

QVariant RecordBatch::originalValue(int row, const QString& field) const
{
    const int c = fieldIndex(field);
    return (row < 0 || row >= m_rows.size() || c < 0) ? QVariant() : m_rows[row].original.value(c);
}

bool RecordBatch::setValue(int row, const QString& field, const QVariant& value)
{
    const int c = fieldIndex(field);
    return c >= 0 && setData(index(row, c), value);
}

QVariant RecordBatch::key(int row) const
{
    return m_rows.value(row).key;
}

bool RecordBatch::isNew(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].key.isNull();
}

bool RecordBatch::isChanged(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].changed;
}

bool RecordBatch::hasPendingChanges() const
{
    for (const Row& r : m_rows) {
        if (r.changed || r.key.isNull())
            return true;
    }
    return false;
}

int RecordBatch::appendRow()
{
    insertRows(rowCount(), 1);
    return rowCount() - 1;
}

bool RecordBatch::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > m_rows.size() || count < 1)
        return false;
    beginInsertRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Row r;
        r.values.resize(m_fields.size());
        r.original = r.values;
        m_rows.insert(row, r);
    }
    endInsertRows();
    return true;
}

void RecordBatch::removeRowNow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (!m_rows[row].key.isNull())
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(m_table, m_keyField),
                     {{QStringLiteral("k"), m_rows[row].key}});
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void RecordBatch::save()
{
    QList<QVariant> newKeys(m_rows.size());
    {
        Transaction tx(m_db);
        for (int i = 0; i < m_rows.size(); ++i) {
            const Row& r = m_rows[i];
            if (r.key.isNull()) {
                QVariantMap values = m_insertDefaults;
                for (int c = 0; c < m_fields.size(); ++c) {
                    if (!r.values[c].isNull())
                        values.insert(m_fields[c], r.values[c]);
                }
                newKeys[i] = m_db.insert(m_table, values, m_keyField);
            } else if (r.changed) {
                QStringList sets;
                QVariantMap params{{QStringLiteral("k"), r.key}};
                for (int c = 0; c < m_fields.size(); ++c) {
                    if (r.values[c] == r.original[c] && r.values[c].isNull() == r.original[c].isNull())
                        continue;
                    sets << QStringLiteral("%1 = :v%2").arg(m_fields[c]).arg(c);
                    params.insert(QStringLiteral("v%1").arg(c), r.values[c]);
                }
                if (!sets.isEmpty())
                    m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :k")
                                     .arg(m_table, sets.join(QStringLiteral(", ")), m_keyField),
                                 params);
                if (m_updateHook)
                    m_updateHook(m_db, *this, i);
            }
        }
        tx.commit();
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (!newKeys[i].isNull())
            r.key = newKeys[i];
        r.original = r.values;
        r.changed = false;
    }
}

int RecordBatch::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordBatch::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RecordBatch::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows[index.row()].values[index.column()];
}

bool RecordBatch::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    QVariant& cell = m_rows[index.row()].values[index.column()];
    if (cell == value && cell.isNull() == value.isNull())
        return true;
    cell = value;
    m_rows[index.row()].changed = true;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags RecordBatch::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant RecordBatch::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
