/*
 * Turns a built statement into model rows, either in one blocking read or through queries that
 * answer later by signal. Both ways share one path: pageStatement writes the SQL, take reshapes
 * the result and notes where the next page starts, and place hands the rows to the view. open
 * resets this state and starts the first page; a later page depends on the position the previous
 * take left in m_last. A statement's sums read beside have a reader of their own, so rows and sums
 * may arrive in either order.
 */
#include "reports/summary/SummaryTable.h"

#include "data/BackgroundQuery.h"
#include "data/Database.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ostrel {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Reduces a date-time, or a text that begins with an ISO date, to a QDate. "2026-01-05 00:00:00"
// is cut to its first ten characters and becomes 5 January 2026; a text that does not parse is
// returned as it came, so it still shows.
QVariant dayOf(const QVariant& v)
{
    if (v.isNull())
        return v;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v;
    const QString text = v.toString();
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : v;
}

bool isStatement(const SummaryStatement& s)
{
    return SummaryKinds::isStatement(s.kind);
}

} // namespace

SummaryTable::SummaryTable(Database& db, QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_fields(SummaryQuery::fields())
{
}

void SummaryTable::pageStatement(bool firstPage, QString* sql, QVariantMap* params) const
{
    *params = m_statement.params;
    if (isStatement(m_statement)) {
        // The pages follow the statement's order: each the rows after the last one read.
        *sql = m_statement.select + u(", shdsp.spid AS spid_, shd.rid AS rid_") + m_statement.from;
        // The condition is joined with AND, which relies on the FROM text already carrying a
        // WHERE. m_last must hold the position from an earlier page, and the parameter map must
        // already be filled because after() works on that same map.
        if (!firstPage)
            *sql += u(" AND (") + m_statement.order.after(m_last, m_db, *params) + u(")");
        *sql += m_statement.order.orderBy() + Database::limit(m_pageSize + 1);
    } else {
        *sql = m_statement.sql;
    }
}

QList<QVariantList> SummaryTable::take(const QStringList& columns, const QList<QVariantList>& read, bool* more)
{
    *more = false;
    const bool paged = isStatement(m_statement);
    // A row keeps only the fields its statement carries (a summary four of twenty).
    QList<int> source;
    // Rebuilt from the column names of each result. For fields A, B, C and a result with columns
    // C, A, the slots become 0, -1, 1 and source becomes 1, 0, so a stored row is A, C.
    m_slot.clear();
    for (const QString& f : m_fields) {
        const int c = int(columns.indexOf(f));
        m_slot << (c >= 0 ? int(source.size()) : -1);
        if (c >= 0)
            source << c;
    }
    // These keys are taken straight from the incoming row, not through a slot. For a summary both
    // are -1, which does no harm because only the paged branch uses them.
    const int spid = int(columns.indexOf(u("spid_")));
    const int rid = int(columns.indexOf(u("rid_")));
    // fieldIndex has to find these three names, since at() does not accept -1. The slot it leads
    // to may itself be -1 when the result lacks the column.
    const int date = m_slot.at(fieldIndex(u("日期2")));
    const int number = m_slot.at(fieldIndex(u("送货单号")));
    const int line = m_slot.at(fieldIndex(u("id")));
    QList<QVariantList> rows;
    QVariantList last;
    for (const QVariantList& in : read) {
        // The query asks for one row more than a page. With a page size of 500 and 501 rows read,
        // the last one only proves that more follow; it is dropped here and read again as the
        // first row of the next page.
        if (paged && rows.size() == m_pageSize) {
            *more = true;
            break;
        }
        QVariantList r;
        r.reserve(source.size());
        for (int c : source) {
            // A missing value is plain null, whatever type the engine gives it.
            const QVariant& v = in.at(c);
            r.append(v.isNull() ? QVariant() : v);
        }
        // A note's date is a day, however the engine hands it over.
        if (date >= 0)
            r[date] = dayOf(r.at(date));
        // The values must stand in the same sequence as the expressions of the statement's order,
        // because after() receives them as a bare list.
        if (paged)
            last = {r.at(number), r.at(line), in.value(spid), in.value(rid)};
        rows.append(r);
    }
    // An empty page leaves the earlier position in place.
    if (paged && !last.isEmpty())
        m_last = last;
    return rows;
}

// Blocks until the whole result is in. The column names come from the query's record rather than
// from a row, so take gets them even when no row matches.
QList<QVariantList> SummaryTable::read(bool firstPage, bool* more)
{
    QString sql;
    QVariantMap params;
    pageStatement(firstPage, &sql, &params);
    QSqlQuery q = m_db.query(sql, params);
    const QSqlRecord record = q.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QList<QVariantList> read;
    while (q.next()) {
        QVariantList r;
        r.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            r.append(q.value(i));
        read.append(r);
    }
    return take(columns, read, more);
}

void SummaryTable::readBeside(bool firstPage)
{
    if (!m_reader) {
        m_reader = new BackgroundQuery(m_db, this);
        connect(m_reader, &BackgroundQuery::finished, this, &SummaryTable::arrived);
        // A read that fails lists nothing more; the next query starts afresh.
        connect(m_reader, &BackgroundQuery::failed, this, [this] { m_atEnd = true; });
        connect(m_reader, &BackgroundQuery::busyChanged, this, &SummaryTable::readingChanged);
    }
    QString sql;
    QVariantMap params;
    pageStatement(firstPage, &sql, &params);
    // Kept because the finished signal brings rows only: arrived() needs it to choose between
    // replacing and appending, and settle() to repeat the same page.
    m_readingFirst = firstPage;
    m_reader->run(sql, params);
}

void SummaryTable::arrived(const QList<QVariantList>& read)
{
    bool more = false;
    const QList<QVariantList> rows = take(m_reader->columns(), read, &more);
    place(rows, more, m_readingFirst);
}

void SummaryTable::place(const QList<QVariantList>& rows, bool more, bool firstPage)
{
    if (firstPage) {
        beginResetModel();
        m_rows = rows;
        m_atEnd = !more;
        endResetModel();
        return;
    }
    // Set before the early return, so that an empty page also ends the fetching instead of leaving
    // the view to ask again.
    m_atEnd = !more;
    if (rows.isEmpty())
        return;
    // The last index is inclusive: with 500 rows present and 120 new ones, the range is 500 to
    // 619.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

bool SummaryTable::totalsPending() const
{
    return m_sumsReader && m_sumsReader->isBusy();
}

bool SummaryTable::isReading() const
{
    return m_reader && m_reader->isBusy();
}

void SummaryTable::sumBeside()
{
    if (!m_sumsReader) {
        m_sumsReader = new BackgroundQuery(m_db, this);
        connect(m_sumsReader, &BackgroundQuery::finished, this, [this](const QList<QVariantList>& rows) {
            // value() gives a default for a missing row or column, so an empty result yields two
            // null sums.
            m_sums = {rows.value(0).value(0), rows.value(0).value(1)};
            emit totalsChanged();
        });
        connect(m_sumsReader, &BackgroundQuery::failed, this, [this] {
            m_sums = {};
            emit totalsChanged();
        });
    }
    // Cleared and flagged before the run, so that totals() answers with nulls meanwhile and not
    // with the sums of the previous statement.
    m_sums = {};
    m_sumsBeside = true;
    m_sumsReader->run(m_statement.totals, m_statement.params);
}

// Returns a reference, so the empty value is static and outlives the call. The row is not checked
// here: callers must pass one that exists. A column without a slot reads as null.
const QVariant& SummaryTable::cell(int row, int column) const
{
    static const QVariant none;
    const int slot = column >= 0 && column < m_slot.size() ? m_slot[column] : -1;
    return slot >= 0 ? m_rows[row][slot] : none;
}

void SummaryTable::open(const SummaryStatement& statement)
{
    stopReading();
    beginResetModel();
    m_statement = statement;
    m_rows.clear();
    m_last.clear();
    m_atEnd = true;
    // Which text must be present depends on the kind: select for the paged statement, sql for a
    // summary.
    m_open = !statement.failed() && !(isStatement(statement) ? statement.select : statement.sql).isEmpty();
    endResetModel();
    if (!m_open)
        return;
    if (m_readBeside) {
        // The sums of a statement cover every line, not only the first page: read them alongside.
        if (isStatement(statement))
            sumBeside();
        readBeside(true);
        return;
    }
    bool more = false;
    const QList<QVariantList> rows = read(true, &more);
    place(rows, more, true);
}

void SummaryTable::stopReading()
{
    // Whatever was still being read belongs to the query before.
    if (m_reader)
        m_reader->cancel();
    if (m_sumsReader)
        m_sumsReader->cancel();
    m_sumsBeside = false;
}

void SummaryTable::close()
{
    stopReading();
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_last.clear();
    m_atEnd = true;
    endResetModel();
}

void SummaryTable::settle()
{
    if (totalsPending()) {
        m_sumsReader->cancel();
        m_sumsBeside = false; // totals() reads them here
        emit totalsChanged();
    }
    if (!isReading())
        return;
    // Read here what was being read beside: the caller needs the rows now.
    m_reader->cancel();
    // The cancelled read never reached take, so m_last still marks the start of that page and
    // reading it again neither skips nor repeats a row.
    const bool first = m_readingFirst;
    bool more = false;
    const QList<QVariantList> rows = read(first, &more);
    place(rows, more, first);
}

// The isReading() check keeps a second read from starting at the same m_last while a page is on
// its way, which would insert that page twice.
bool SummaryTable::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_open && !m_atEnd && !isReading();
}

void SummaryTable::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    if (m_readBeside) {
        readBeside(false);
        return;
    }
    bool more = false;
    const QList<QVariantList> rows = read(false, &more);
    place(rows, more, false);
}

void SummaryTable::fetchAll()
{
    while (fetchPageHere()) {
    }
}

// Returns true after settling even if that was the last page; the following call then finds
// nothing left and returns false, which ends the loop in fetchAll().
bool SummaryTable::fetchPageHere()
{
    if (isReading()) {
        settle(); // what was under way is the next page
        return true;
    }
    if (!canFetchMore())
        return false;
    bool more = false;
    const QList<QVariantList> rows = read(false, &more);
    place(rows, more, false);
    return true;
}

SummaryTable::Totals SummaryTable::totals() const
{
    Totals t;
    if (!m_open)
        return t;
    if (m_sumsBeside)
        return m_sums; // nothing while they are still being read
    // While pages are missing, the rows in memory would give too small a sum, so the database adds
    // up the whole statement. Once the last page is in, the loop below does it.
    if (isStatement(m_statement) && !m_atEnd) {
        QSqlQuery q = m_db.query(m_statement.totals, m_statement.params);
        if (q.next()) {
            t.quantity = q.value(0);
            t.amount = q.value(1);
        }
        return t;
    }
    const int qi = fieldIndex(u("数量")), ai = fieldIndex(u("金额"));
    for (int r = 0; r < m_rows.size(); ++r) {
        // Null cells are skipped, not counted as 0: null, 3 and 2.5 give 5.5, while a column of
        // nulls alone leaves the total null.
        if (!cell(r, qi).isNull())
            t.quantity = t.quantity.toDouble() + cell(r, qi).toDouble();
        if (!cell(r, ai).isNull())
            t.amount = t.amount.toDouble() + cell(r, ai).toDouble();
    }
    return t;
}

QVariant SummaryTable::value(int row, const QString& field) const
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return cell(row, c);
}

QVariantMap SummaryTable::row(int row) const
{
    QVariantMap r;
    if (row < 0 || row >= m_rows.size())
        return r;
    // Every field gets a key; those the statement does not carry are present with a null value.
    for (int c = 0; c < m_fields.size(); ++c)
        r.insert(m_fields[c], cell(row, c));
    return r;
}

int SummaryTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SummaryTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant SummaryTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariant& v = cell(index.row(), index.column());
    // Days read as the date boxes write them; exports take the date itself.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v;
    return {};
}

QVariant SummaryTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_fields.size()
        && (role == Qt::DisplayRole || role == DataGrid::FieldNameRole))
        return m_fields[section];
    // Rows are not numbered: the row header is only a handle for making rows taller.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
