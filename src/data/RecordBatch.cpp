/*
 * Keeps an editable list of one table's rows in memory as a Qt table model and writes the edits
 * back together. A load reads the rows, or with an order the first page of them, and fetchMore()
 * continues after the key of the last row read. A row with a null key is not yet in the table;
 * edits mark rows as changed, and removed keys wait in their own list. save() then runs the
 * deletes, inserts and updates in one transaction, and only after the commit brings the rows'
 * keys, originals and flags up to date. Loading again drops whatever was not saved.
 */
#include "data/RecordBatch.h"

#include "data/Database.h"
#include "data/Transaction.h"

#include <QSet>
#include <QSqlQuery>

namespace ostrel {

// Runs no query; rows come with load(). The names go into the SQL text as they stand, while values
// are bound as parameters.
RecordBatch::RecordBatch(Database& db, const QString& table, const QString& keyField, const QStringList& fields,
                         QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_table(table), m_keyField(keyField), m_fields(fields)
{
}

// The key field comes first and the fields follow in list order, which readRow() relies on: value
// 0 is the key, field i is value i + 1. When the list is paged this text becomes a subquery, so
// the order's terms must name the key field or one of the fields.
QString RecordBatch::selectText() const
{
    return QStringLiteral("SELECT %1, %2 FROM %3 ").arg(m_keyField, m_fields.join(QStringLiteral(", ")), m_table)
           + m_tail;
}

RecordBatch::Row RecordBatch::readRow(const QSqlQuery& q) const
{
    Row r;
    r.key = q.value(0);
    r.values.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        r.values.append(q.value(i + 1));
    // The copy save() compares with to find which columns to write.
    r.original = r.values;
    return r;
}

// Adds the after_k values of m_lastKey to params, so callers pass a copy and m_params stays as the
// caller of load() gave it.
QString RecordBatch::pageText(QVariantMap& params) const
{
    if (m_order.isEmpty())
        return selectText();
    // One more row than a page tells whether a next page exists.
    return m_order.page(selectText(), m_lastKey, m_db, params, m_pageSize > 0 ? m_pageSize + 1 : 0);
}

void RecordBatch::load(const QString& tail, const QVariantMap& params)
{
    load(tail, Keyset(), params);
}

void RecordBatch::load(const QString& where, const Keyset& order, const QVariantMap& params)
{
    m_tail = where;
    m_order = order;
    m_params = params;
    m_removed.clear();
    // An empty last key makes pageText() ask for the first page; a key left from an earlier load
    // would start in the middle.
    m_lastKey.clear();
    // Without an order there is no "after": every row at once.
    const bool paged = m_pageSize > 0 && !m_order.isEmpty();
    QVariantMap p = params;
    QSqlQuery q = m_db.query(pageText(p), p);
    QList<Row> rows;
    while (q.next()) {
        // The extra row is neither kept nor made the last key, so the next page begins with it.
        if (paged && rows.size() == m_pageSize)
            break;
        rows.append(readRow(q));
        if (paged)
            m_lastKey = m_order.keyOf(q);
    }
    // Breaking out leaves the query on the extra row, still valid. With pages of 200, a 201st row
    // means more to come; exactly 200 rows end with next() failing, the query invalid and the list
    // at its end.
    m_atEnd = !paged || rows.size() < m_pageSize || !q.isValid();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Unsaved edits, new rows and waiting removals are lost, and a paged list is back at its first
// page.
void RecordBatch::reload()
{
    load(m_tail, m_order, m_params);
}

void RecordBatch::discard()
{
    reload();
}

bool RecordBatch::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void RecordBatch::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    // The rows after the last one read in the list's order. A row saved since with a
    // changed sort value may come round again: rows already held are skipped by key.
    QVariantMap params = m_params;
    QSqlQuery q = m_db.query(pageText(params), params);
    QSet<QString> held;
    for (const Row& r : std::as_const(m_rows)) {
        if (!r.key.isNull())
            held.insert(r.key.toString());
    }
    // Rows waiting for removal are still in the table until save(), so a later page could bring
    // them back.
    for (const QVariant& k : std::as_const(m_removed))
        held.insert(k.toString());
    QList<Row> rows;
    int read = 0;
    bool more = false;
    while (q.next()) {
        if (read == m_pageSize) {
            more = true;
            break;
        }
        ++read;
        // Moves on for skipped rows too, or the next fetch would read them again.
        m_lastKey = m_order.keyOf(q);
        Row r = readRow(q);
        if (!held.contains(r.key.toString()))
            rows.append(std::move(r));
    }
    m_atEnd = !more;
    if (rows.isEmpty())
        return;
    // New rows not yet written stay below the rows read from the table.
    int at = int(m_rows.size());
    // With 200 stored rows and 2 new ones below, at goes from 202 to 200, and a page of 50 lands
    // at 200 to 249.
    while (at > 0 && m_rows[at - 1].key.isNull())
        --at;
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    for (int i = 0; i < rows.size(); ++i)
        m_rows.insert(at + i, std::move(rows[i]));
    endInsertRows();
}

void RecordBatch::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

int RecordBatch::deferredIndex(const QString& field) const
{
    for (int i = 0; i < m_deferred.size(); ++i) {
        if (m_deferred[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int RecordBatch::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Looks among the listed fields first, then the deferred ones, which the list's SELECT leaves out.
// An unknown field or a row out of range gives an invalid value.
QVariant RecordBatch::value(int row, const QString& field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const int c = fieldIndex(field);
    if (c >= 0)
        return m_rows[row].values[c];
    const int d = deferredIndex(field);
    if (d < 0)
        return {};
    const Row& r = m_rows[row];
    const QString name = m_deferred[d];
    // A new row has nothing in the table to read, so it gives what was set or an invalid value.
    if (r.deferred.contains(name) || r.key.isNull())
        return r.deferred.value(name);
    // Read once for this row and kept, as if it had come with the list.
    const QVariant v = m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(name, m_table, m_keyField),
                                   {{QStringLiteral("k"), r.key}});
    const_cast<Row&>(r).deferred.insert(name, v);
    return v;
}

// Covers listed fields only; no original is kept for deferred ones.
QVariant RecordBatch::originalValue(int row, const QString& field) const
{
    const int c = fieldIndex(field);
    return (row < 0 || row >= m_rows.size() || c < 0) ? QVariant() : m_rows[row].original.value(c);
}

bool RecordBatch::setValue(int row, const QString& field, const QVariant& value)
{
    const int c = fieldIndex(field);
    // A row out of range makes an invalid index, which setData() refuses.
    if (c >= 0)
        return setData(index(row, c), value);
    const int d = deferredIndex(field);
    if (d < 0 || row < 0 || row >= m_rows.size())
        return false;
    Row& r = m_rows[row];
    // The spelling in m_deferred is the map key, so "Memo" and "memo" reach the same entry.
    const QString name = m_deferred[d];
    r.deferred.insert(name, value);
    if (!r.deferredChanged.contains(name))
        r.deferredChanged.append(name);
    r.changed = true;
    return true;
}

// Null both for a new row and for a row out of range; isNew() tells them apart.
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

// A new row counts even when nothing was typed into it.
bool RecordBatch::hasPendingChanges() const
{
    if (!m_removed.isEmpty())
        return true;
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
        // Fields start as null, which save() leaves out of the INSERT.
        r.values.resize(m_fields.size());
        r.original = r.values;
        m_rows.insert(row, r);
    }
    endInsertRows();
    return true;
}

// Deletes from the table at once, without waiting for save(); a new row only leaves the list.
void RecordBatch::removeRowNow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (!m_rows[row].key.isNull()) {
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(m_table, m_keyField),
                     {{QStringLiteral("k"), m_rows[row].key}});
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void RecordBatch::removeRowLater(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (!m_rows[row].key.isNull())
        m_removed.append(m_rows[row].key);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void RecordBatch::save()
{
    // Comes before the checks and writes, so values set by a directly connected handler are part
    // of this save.
    emit aboutToSave();
    if (const int required = fieldIndex(m_required); required >= 0) {
        // Runs from the end because each removal shifts the rows below it. A stored row whose
        // required field is blank, or only spaces, is deleted from the table too.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (m_rows[i].values[required].toString().trimmed().isEmpty())
                removeRowLater(i);
        }
    }
    // Sized after the blank rows are gone, so index i means the same row here and in m_rows. The
    // keys wait here until the commit: until then a new row still counts as new.
    QList<QVariant> newKeys(m_rows.size());
    {
        Transaction tx(m_db);
        // Deletes go first, so a new row can take a unique value that a removed row held.
        for (const QVariant& k : std::as_const(m_removed))
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(m_table, m_keyField),
                         {{QStringLiteral("k"), k}});
        for (int i = 0; i < m_rows.size(); ++i) {
            const Row& r = m_rows[i];
            if (r.key.isNull()) {
                // Values of the row replace the defaults, but a null one does not: the default
                // stays.
                QVariantMap values = m_insertDefaults;
                for (int c = 0; c < m_fields.size(); ++c) {
                    if (!r.values[c].isNull())
                        values.insert(m_fields[c], r.values[c]);
                }
                for (auto it = r.deferred.cbegin(); it != r.deferred.cend(); ++it) {
                    if (!it.value().isNull())
                        values.insert(it.key(), it.value());
                }
                newKeys[i] = m_db.insert(m_table, values, m_keyField);
            } else if (r.changed) {
                QStringList sets;
                QVariantMap params{{QStringLiteral("k"), r.key}};
                for (int c = 0; c < m_fields.size(); ++c) {
                    // Null is compared as well, so a change between null and a value that compares
                    // equal to it is still written.
                    if (r.values[c] == r.original[c] && r.values[c].isNull() == r.original[c].isNull())
                        continue;
                    sets << QStringLiteral("%1 = :v%2").arg(m_fields[c]).arg(c);
                    params.insert(QStringLiteral("v%1").arg(c), r.values[c]);
                }
                // Written without comparing, as deferred fields have no original. The d and v
                // prefixes keep the two sets of numbers apart: field 2 and deferred change 0 give
                // :v2 and :d0.
                for (int d = 0; d < r.deferredChanged.size(); ++d) {
                    sets << QStringLiteral("%1 = :d%2").arg(r.deferredChanged[d]).arg(d);
                    params.insert(QStringLiteral("d%1").arg(d), r.deferred.value(r.deferredChanged[d]));
                }
                if (!sets.isEmpty())
                    m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :k")
                                     .arg(m_table, sets.join(QStringLiteral(", ")), m_keyField),
                                 params);
                // Runs inside the transaction, even when a value was changed and set back so that
                // no UPDATE was needed. originalValue() still gives the old values here.
                if (m_updateHook)
                    m_updateHook(m_db, *this, i);
            }
        }
        tx.commit();
    }
    m_removed.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (!newKeys[i].isNull())
            r.key = newKeys[i];
        // The saved values are the new base; without this the next edit would write these columns
        // again.
        r.original = r.values;
        r.changed = false;
        r.deferredChanged.clear();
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
    // Setting the same value succeeds without marking the row, so leaving an editor untouched
    // causes no write.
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
