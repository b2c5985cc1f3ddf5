#include "records/RecordList.h"

#include "data/BackgroundQuery.h"
#include "data/Database.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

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

QList<RecordList::OrderTerm> RecordList::orderTerms() const
{
    // The statement's order is "shd.<column> [ASC|DESC]" terms (the query builder
    // writes only those), ended by the tie-break on the row key.
    QList<OrderTerm> terms;
    QStringList parts;
    if (!m_statement.orderBy.isEmpty())
        parts << m_statement.orderBy.split(QLatin1Char(','));
    if (!m_statement.tieBreak.isEmpty())
        parts << m_statement.tieBreak.split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        terms.append({words.first(), words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
    }
    return terms;
}

QString RecordList::selectText(const QString& after) const
{
    const QList<OrderTerm> terms = orderTerms();
    QStringList columns{QStringLiteral("shd.rid")};
    for (const QString& f : m_fields)
        columns << QStringLiteral("shd.") + f;
    for (int i = 0; i < terms.size(); ++i)
        columns << QStringLiteral("%1 AS k%2").arg(terms.at(i).column).arg(i);
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ') + m_statement.from;
    // Pages after the first read on from the last row's key: the statement is read as a
    // table of its own, which both engines fold back into one query.
    if (!after.isEmpty())
        sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") page WHERE ") + after;
    QStringList order;
    for (int i = 0; i < terms.size(); ++i) {
        const QString key = after.isEmpty() ? terms.at(i).column : QStringLiteral("page.k%1").arg(i);
        order << key + (terms.at(i).descending ? QStringLiteral(" DESC") : QString());
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

QString RecordList::afterLastRow(QVariantMap& params) const
{
    // Rows after the key (v0, v1, …) in the list's order: greater in the first term, or
    // equal in it and greater in the next, and so on. Each engine puts an empty value
    // where it sorts it: SQLite below every value, PostgreSQL above.
    const QList<OrderTerm> terms = orderTerms();
    const bool emptyIsLargest = !m_db.isSQLite();
    QStringList alternatives;
    QStringList equalSoFar;
    for (int i = 0; i < terms.size() && i < m_lastKey.size(); ++i) {
        const QString column = QStringLiteral("page.k%1").arg(i);
        const QString param = QStringLiteral("k%1").arg(i);
        const QVariant& v = m_lastKey.at(i);
        const bool emptyAtEnd = emptyIsLargest != terms.at(i).descending;
        QString after;
        QString equal;
        if (v.isNull()) {
            after = emptyAtEnd ? QString() : column + QStringLiteral(" IS NOT NULL");
            equal = column + QStringLiteral(" IS NULL");
        } else {
            params.insert(param, v);
            after = QStringLiteral("%1 %2 :%3").arg(column, terms.at(i).descending ? QStringLiteral("<") : QStringLiteral(">"), param);
            if (emptyAtEnd)
                after = QStringLiteral("(%1 OR %2 IS NULL)").arg(after, column);
            equal = QStringLiteral("%1 = :%2").arg(column, param);
        }
        if (!after.isEmpty())
            alternatives << QStringLiteral("(") + (equalSoFar + QStringList{after}).join(QStringLiteral(" AND "))
                                + QLatin1Char(')');
        equalSoFar << equal;
    }
    return alternatives.isEmpty() ? QStringLiteral("1 = 0") : alternatives.join(QStringLiteral(" OR "));
}

bool RecordList::pageStatement(int offset, QString* sql, QVariantMap* params, int* want) const
{
    *want = m_pageSize;
    if (m_statement.limit > 0)
        *want = qMin(*want, m_statement.limit - offset);
    if (*want <= 0)
        return false;
    *params = m_statement.params;
    const QString after = offset > 0 ? afterLastRow(*params) : QString();
    *sql = selectText(after) + QStringLiteral(" LIMIT %1").arg(*want + 1);
    return true;
}

QList<QVariantList> RecordList::takePage(const QList<QVariantList>& read, int want, bool* more)
{
    // Each row is the key, the fields, then the sort key the next page starts after.
    const int first = int(m_fields.size()) + 1;
    const int keyColumns = int(orderTerms().size());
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
    QSqlQuery q = m_db.query(sql, params);
    const int columns = q.record().count();
    QList<QVariantList> read;
    while (read.size() <= want && q.next()) {
        QVariantList r;
        r.reserve(columns);
        for (int i = 0; i < columns; ++i)
            r.append(q.value(i));
        read.append(r);
    }
    return takePage(read, want, more);
}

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
        m_reader = new BackgroundQuery(m_db, this);
        connect(m_reader, &BackgroundQuery::finished, this, &RecordList::arrived);
        // A read that fails lists nothing more; the next search starts afresh.
        connect(m_reader, &BackgroundQuery::failed, this, [this] { m_atEnd = true; });
        connect(m_reader, &BackgroundQuery::busyChanged, this, &RecordList::readingChanged);
    }
    m_readingAt = offset;
    m_reader->run(sql, params);
}

void RecordList::arrived(const QList<QVariantList>& read)
{
    bool more = false;
    const QList<QVariantList> rows = takePage(read, m_readingWant, &more);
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
    m_atEnd = !more;
    if (rows.isEmpty())
        return;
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
    m_atEnd = true;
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

void RecordList::fetchAll()
{
    if (isReading()) {
        // Read here what was being read beside: the caller wants every row now.
        m_reader->cancel();
        if (m_readingAt == 0) {
            const bool beside = m_readBeside;
            m_readBeside = false;
            reopen();
            m_readBeside = beside;
        } else {
            m_atEnd = false;
        }
    }
    while (canFetchMore() && readMoreHere()) {
    }
}

bool RecordList::totalsStatement(QString* sql, QVariantMap* params) const
{
    if (!m_open)
        return false;
    // Over the listed rows, each note once.
    const bool quicker = !m_statement.totalsFrom.isEmpty() && m_statement.limit == 0; // a cap needs the list order
    const QString& from = quicker ? m_statement.totalsFrom : m_statement.from;
    QString inner = QStringLiteral("SELECT shd.总金额 AS a, shd.已收金额 AS b, shd.欠款金额 AS c ") + from;
    if (m_statement.limit > 0)
        inner += QStringLiteral(" LIMIT %1").arg(m_statement.limit);
    *sql = QStringLiteral("SELECT COALESCE(SUM(a), 0), COALESCE(SUM(b), 0), COALESCE(SUM(c), 0) FROM (") + inner
         + QStringLiteral(") t");
    *params = quicker ? m_statement.totalsParams : m_statement.params;
    return true;
}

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
    QSqlQuery q = m_db.query(sql, params);
    QVariantList row;
    if (q.next())
        row = {q.value(0), q.value(1), q.value(2)};
    return totalsOf(row);
}

QVariant RecordList::value(int row, const QString& field) const
{
    const int c = int(m_fields.indexOf(field));
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row][c];
}

qint64 RecordList::key(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys[row] : 0;
}

int RecordList::rowOfKey(qint64 key) const
{
    return int(m_keys.indexOf(key));
}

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

QVariant RecordList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_fields.size()
        && (role == Qt::DisplayRole || role == DataGrid::FieldNameRole))
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
