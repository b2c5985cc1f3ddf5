#include "records/RecordList.h"

#include "data/Database.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QSqlQuery>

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

QList<QVariantList> RecordList::readPage(int offset, bool* more)
{
    int want = m_pageSize;
    if (m_statement.limit > 0)
        want = qMin(want, m_statement.limit - offset);
    QList<QVariantList> rows;
    *more = false;
    if (want <= 0)
        return rows;
    QVariantMap params = m_statement.params;
    const QString after = offset > 0 ? afterLastRow(params) : QString();
    QSqlQuery q = m_db.query(selectText(after) + QStringLiteral(" LIMIT %1").arg(want + 1), params);
    const int keyColumns = int(orderTerms().size());
    const int first = int(m_fields.size()) + 1;
    while (q.next()) {
        if (rows.size() == want) {
            *more = true;
            break;
        }
        QVariantList r;
        r.reserve(m_fields.size() + 1);
        for (int i = 0; i < first; ++i)
            r.append(q.value(i));
        rows.append(r);
        m_lastKey.clear();
        for (int i = 0; i < keyColumns; ++i)
            m_lastKey.append(q.value(first + i));
    }
    return rows;
}

void RecordList::open(const RecordStatement& statement)
{
    m_statement = statement;
    reopen();
}

void RecordList::reopen()
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_lastKey.clear();
    m_atEnd = true;
    m_open = !m_statement.failed() && !m_statement.from.isEmpty();
    if (m_open) {
        bool more = false;
        const auto rows = readPage(0, &more);
        for (const QVariantList& r : rows) {
            m_keys.append(r.first().toLongLong());
            m_rows.append(r.mid(1));
        }
        m_atEnd = !more;
    }
    endResetModel();
}

void RecordList::close()
{
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_keys.clear();
    m_atEnd = true;
    endResetModel();
}

bool RecordList::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void RecordList::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    bool more = false;
    const auto rows = readPage(int(m_rows.size()), &more);
    m_atEnd = !more;
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    for (const QVariantList& r : rows) {
        m_keys.append(r.first().toLongLong());
        m_rows.append(r.mid(1));
    }
    endInsertRows();
}

void RecordList::fetchAll()
{
    while (canFetchMore())
        fetchMore();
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
