/*
 * Serves the rows of one SQL statement to a view as a read-only table model, one page at a time.
 * open() stores the statement and reopen() reads its first page; the view then asks for the rest
 * through canFetchMore() and fetchMore(). Both readers go through readPage(), which leaves in
 * m_lastKey the place where the next page starts, so pages have to be read in sequence. m_atEnd
 * ends the fetching.
 */
#include "data/PagedRows.h"

#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace ostrel {

PagedRows::PagedRows(Database& db, const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_fields(fields)
{
}

void PagedRows::open(const QString& statement, const Keyset& order, const QVariantMap& params)
{
    m_statement = statement;
    m_order = order;
    m_params = params;
    reopen();
}

// close() keeps the statement, so a call after it reads the rows again.
void PagedRows::reopen()
{
    beginResetModel();
    m_rows.clear();
    m_open = !m_statement.isEmpty();
    m_atEnd = true;
    if (m_open) {
        bool more = false;
        m_rows = readPage(true, &more);
        m_atEnd = !more;
    }
    endResetModel();
}

void PagedRows::close()
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    m_atEnd = true;
    endResetModel();
}

void PagedRows::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

QList<QVariantList> PagedRows::readPage(bool first, bool* more)
{
    *more = false;
    if (first)
        m_lastKey.clear();
    QVariantMap params = m_params;
    // Without a key there is no "after": every row at once. One more row than a page
    // tells whether a next page exists.
    const bool paged = m_pageSize > 0 && !m_order.isEmpty();
    QSqlQuery q = m_db.query(m_order.page(m_statement, m_lastKey, m_db, params, paged ? m_pageSize + 1 : 0), params);
    QList<QVariantList> rows;
    while (q.next()) {
        // Each row kept moves m_lastKey on, but the extra row does not, so it comes first on the
        // next page. With a page size of 200 the query is given 201: 200 rows are returned and the
        // 201st only sets more.
        if (paged && rows.size() == m_pageSize) {
            *more = true;
            break;
        }
        QVariantList r;
        r.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            r.append(shown(q.value(i), i));
        rows.append(r);
        if (paged)
            m_lastKey = m_order.keyOf(q);
    }
    return rows;
}

QVariant PagedRows::shown(const QVariant& value, int column) const
{
    if (value.isNull() || !m_dateFields.contains(m_fields.at(column)))
        return value;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value;
    // SQLite keeps dates as text: "yyyy-MM-dd", maybe with a time of day.
    const QString text = value.toString();
    // "2024-03-05 14:30:00" is cut to its first ten characters and becomes the date 2024-03-05.
    // Text that is no date is returned as it came.
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : value;
}

// Sees only the rows fetched so far and matches the field name by exact case; anything else gives
// an invalid QVariant.
QVariant PagedRows::value(int row, const QString& field) const
{
    const int column = int(m_fields.indexOf(field));
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).at(column);
}

int PagedRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant PagedRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = m_rows.at(index.row()).at(index.column());
    // Dates read as people write them, the same on every engine.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v;
}

QVariant PagedRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool PagedRows::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void PagedRows::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    bool more = false;
    const QList<QVariantList> rows = readPage(false, &more);
    m_atEnd = !more;
    if (rows.isEmpty())
        return;
    // The last index is inclusive: 50 rows after 200 held are announced as 200 to 249.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

} // namespace ostrel
