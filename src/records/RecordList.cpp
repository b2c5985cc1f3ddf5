/*
 * Table model that shows the notes of one RecordStatement and loads them page by page. A page is
 * found by the sort key of the last row taken (m_lastKey), not by skipping rows, so pages must be
 * taken strictly in order. pageStatement builds the SELECT, which runs either on this thread
 * through readPage or on a BackgroundQuery through readBeside and arrived; both ways pass through
 * takePage and append. m_atEnd and isReading() together keep a second read from starting while one
 * is under way or after the last page.
 */
#include "records/RecordList.h"

#include "data/BackgroundQuery.h"
#include "data/Database.h"
#include "widgets/DataGrid.h"

#include <QDate>

namespace ostrel {

RecordList::RecordList(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db), m_fields(fields())
{
}

QStringList RecordList::fields()
{
    QStringList r;
    for (const char* f :
         {"选择",     "日期",     "送货单号", "客户名称", "状态",     "总金额",   "已收金额", "欠款金额",
          "签回人员", "签回时间", "送货车牌", "送货地址", "收款方式", "发货方式", "联系电话", "开票方式",
          "业务员",   "录入人员", "录入时间", "客户编号", "订单号码", "备注"})
        r << QString::fromUtf8(f);
    return r;
}

// The tie-break makes the order unique. Without it, notes with equal sort values at a page border
// could be skipped or listed twice.
Keyset RecordList::orderTerms() const
{
    // The statement's order is "shd.<column> [ASC|DESC]" terms (the query builder
    // writes only those), ended by the tie-break on the row key.
    return Keyset::parse(m_statement.orderBy + QLatin1Char(',') + m_statement.tieBreak);
}

// The FROM part must offer its rows under the name shd, as a plain table or as a subquery with
// that alias. For the order 送货单号 DESC, rid DESC the row ends in 送货单号 AS k0 and rid AS k1, and
// pageKey then sorts by k0 DESC, k1 DESC.
QString RecordList::selectText() const
{
    // The key's columns are read as k0, k1, … beside the row, so the next page can
    // start after the last row's key.
    const Keyset order = orderTerms();
    QStringList columns{QStringLiteral("shd.rid")};
    for (const QString& f : m_fields)
        columns << QStringLiteral("shd.") + f;
    for (int i = 0; i < order.terms().size(); ++i)
        columns << QStringLiteral("%1 AS k%2").arg(order.terms().at(i).column).arg(i);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ') + m_statement.from;
}

Keyset RecordList::pageKey() const
{
    const Keyset order = orderTerms();
    Keyset key;
    for (int i = 0; i < order.terms().size(); ++i)
        key << Keyset::Term{QStringLiteral("k%1").arg(i), order.terms().at(i).descending};
    return key;
}

bool RecordList::pageStatement(int offset, QString* sql, QVariantMap* params, int* want) const
{
    *want = m_pageSize;
    // The offset counts the rows already listed. With a limit of 250 and pages of 100, offsets 0,
    // 100 and 200 want 100, 100 and 50 rows; offset 250 wants none, which ends the list.
    if (m_statement.limit > 0)
        *want = qMin(*want, m_statement.limit - offset);
    if (*want <= 0)
        return false;
    *params = m_statement.params;
    *sql = pageKey().page(selectText(), offset > 0 ? m_lastKey : QVariantList(), m_db, *params, *want + 1);
    return true;
}

// Needs the same want the statement was built with. With 22 fields and three order terms a row has
// 1 + 22 + 3 = 26 values: the first 23 are kept and the last three become m_lastKey. If 101 rows
// arrive for a want of 100, the extra one only sets more; it is dropped and m_lastKey stays at row
// 100, so the next page begins with it.
QList<QVariantList> RecordList::takePage(const QList<QVariantList>& read, int want, bool* more)
{
    // Each row is the key, the fields, then the sort key the next page starts after.
    const int first = int(m_fields.size()) + 1;
    const int keyColumns = int(orderTerms().terms().size());
    *more = read.size() > want;
    QList<QVariantList> rows;
    for (int n = 0; n < read.size() && n < want; ++n) {
        rows.append(read.at(n).mid(0, first));
        m_lastKey = read.at(n).mid(first, keyColumns);
    }
    return rows;
}

QList<QVariantList> RecordList::readPage(int offset, bool* more)
{
    *more = false;
    QString sql;
    QVariantMap params;
    int want = 0;
    if (!pageStatement(offset, &sql, &params, &want))
        return {};
    // The statement reads at most one row more than the page.
    return takePage(m_db.table(sql, params), want, more);
}

// Keeps m_keys and m_rows the same length, with the rid split off so that a row's columns line up
// with m_fields. Call it only between the begin and end calls of a model reset or insertion.
void RecordList::append(const QList<QVariantList>& rows)
{
    for (const QVariantList& r : rows) {
        m_keys.append(r.first().toLongLong());
        m_rows.append(r.mid(1));
    }
}

void RecordList::readBeside(int offset)
{
    QString sql;
    QVariantMap params;
    if (!pageStatement(offset, &sql, &params, &m_readingWant)) {
        m_atEnd = true;
        return;
    }
    if (!m_reader) {
        // Made on the first use and then kept, so its signals are connected once.
        m_reader = new BackgroundQuery(m_db, this);
        connect(m_reader, &BackgroundQuery::finished, this, &RecordList::arrived);
        // A read that fails lists nothing more; the next search starts afresh.
        connect(m_reader, &BackgroundQuery::failed, this, [this] { m_atEnd = true; });
        connect(m_reader, &BackgroundQuery::busyChanged, this, &RecordList::readingChanged);
    }
    // arrived has only the rows to go by; this offset and m_readingWant tell it which page they
    // are.
    m_readingAt = offset;
    m_reader->run(sql, params);
}

void RecordList::arrived(const QList<QVariantList>& read)
{
    bool more = false;
    const QList<QVariantList> rows = takePage(read, m_readingWant, &more);
    // Offset 0 is the first page of a newly opened statement, so it replaces the contents; later
    // pages are added at the end.
    if (m_readingAt == 0) {
        beginResetModel();
        m_rows.clear();
        m_keys.clear();
        append(rows);
        m_atEnd = !more;
        endResetModel();
    } else {
        follow(rows, more);
    }
}

void RecordList::follow(const QList<QVariantList>& rows, bool more)
{
    // Set before the test for no rows, so that an empty page ends the list too.
    m_atEnd = !more;
    if (rows.isEmpty())
        return;
    // The last row number is inclusive: 50 rows after 100 are announced as 100 to 149.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    append(rows);
    endInsertRows();
}

bool RecordList::isReading() const
{
    return m_reader && m_reader->isBusy();
}

void RecordList::open(const RecordStatement& statement)
{
    m_statement = statement;
    reopen();
}

void RecordList::reopen()
{
    // Whatever was still being read belongs to the statement before.
    if (m_reader)
        m_reader->cancel();
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_lastKey.clear();
    // Stays true until the first page is in, so nothing can ask for a second page before it.
    m_atEnd = true;
    // A failed statement, or none opened yet, leaves the list closed and empty.
    m_open = !m_statement.failed() && !m_statement.from.isEmpty();
    const bool beside = m_open && m_readBeside && m_statement.mayScan;
    if (m_open && !beside) {
        bool more = false;
        append(readPage(0, &more));
        m_atEnd = !more;
    }
    // Reading already when the list shows empty, so whoever follows it knows rows are coming.
    if (beside)
        readBeside(0);
    endResetModel();
    emit opened();
}

void RecordList::close()
{
    if (m_reader)
        m_reader->cancel();
    // m_statement is kept, so reopen() can list the same notes again.
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_keys.clear();
    m_atEnd = true;
    endResetModel();
}

bool RecordList::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_open && !m_atEnd && !isReading();
}

void RecordList::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // The same choice as in reopen, so the later pages of a statement are read the way its first
    // one was.
    if (m_readBeside && m_statement.mayScan)
        readBeside(int(m_rows.size()));
    else
        readMoreHere();
}

bool RecordList::readMoreHere()
{
    bool more = false;
    const auto rows = readPage(int(m_rows.size()), &more);
    follow(rows, more);
    return !rows.isEmpty();
}

// Blocks until the list is complete. Views see a model reset if the first page was still under
// way, then one insertion per further page that brings rows.
void RecordList::fetchAll()
{
    if (isReading()) {
        // Read here what was being read beside: the caller wants every row now.
        m_reader->cancel();
        if (m_readingAt == 0) {
            const bool beside = m_readBeside;
            // Turned off just for this call, so that reopen reads the first page on this thread;
            // the setting is put back afterwards.
            m_readBeside = false;
            reopen();
            m_readBeside = beside;
        } else {
            // The rows held and m_lastKey are unchanged by the cancelled page, so the loop below
            // asks for that page again.
            m_atEnd = false;
        }
    }
    while (canFetchMore() && readMoreHere()) {
    }
}

// The outer COALESCE turns the sums of an empty list into 0, and SUM passes over NULL amounts such
// as the debt of a paid note.
bool RecordList::totalsStatement(QString* sql, QVariantMap* params) const
{
    if (!m_open)
        return false;
    // Over the listed rows, each note once.
    const bool quicker = !m_statement.totalsFrom.isEmpty() && m_statement.limit == 0; // a cap needs the list order
    // The text and its values are switched together: totalsFrom uses :fts, which is bound in
    // totalsParams but not in params.
    const QString& from = quicker ? m_statement.totalsFrom : m_statement.from;
    QString inner = QStringLiteral("SELECT shd.总金额 AS a, shd.已收金额 AS b, shd.欠款金额 AS c ") + from;
    if (m_statement.limit > 0)
        inner += QStringLiteral(" LIMIT %1").arg(m_statement.limit);
    *sql = QStringLiteral("SELECT COALESCE(SUM(a), 0), COALESCE(SUM(b), 0), COALESCE(SUM(c), 0) FROM (") + inner
         + QStringLiteral(") t");
    *params = quicker ? m_statement.totalsParams : m_statement.params;
    return true;
}

// value() gives an invalid QVariant for a missing column, which converts to 0, so an empty row
// yields zero totals.
RecordList::Totals RecordList::totalsOf(const QVariantList& row)
{
    Totals t;
    t.amount = row.value(0).toDouble();
    t.received = row.value(1).toDouble();
    t.owed = row.value(2).toDouble();
    return t;
}

RecordList::Totals RecordList::totals() const
{
    QString sql;
    QVariantMap params;
    if (!totalsStatement(&sql, &params))
        return {};
    return totalsOf(m_db.table(sql, params).value(0));
}

// A row not read yet or a field outside fields() gives an invalid QVariant, which number() turns
// into an empty string.
QVariant RecordList::value(int row, const QString& field) const
{
    const int c = int(m_fields.indexOf(field));
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row][c];
}

// 0 stands for a row that is not there.
qint64 RecordList::key(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys[row] : 0;
}

int RecordList::rowOfKey(qint64 key) const
{
    return int(m_keys.indexOf(key));
}

// A valid parent is a cell, and cells in a table have no children, so the count is 0 there.
int RecordList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RecordList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariant& v = m_rows[index.row()][index.column()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v;
    return {};
}

// FieldNameRole returns the same name as the visible heading, so the grid can identify a column by
// its field.
QVariant RecordList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_fields.size()
        && (role == Qt::DisplayRole || role == DataGrid::FieldNameRole))
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
