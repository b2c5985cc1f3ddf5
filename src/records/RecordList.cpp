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

Keyset RecordList::orderTerms() const
{
    // The statement's order is "shd.<column> [ASC|DESC]" terms (the query builder
    // writes only those), ended by the tie-break on the row key.
    return Keyset::parse(m_statement.orderBy + QLatin1Char(',') + m_statement.tieBreak);
}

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
    const Keyset key = pageKey();
    QSqlQuery q = m_db.query(key.page(selectText(), offset > 0 ? m_lastKey : QVariantList(), m_db, params)
                                 + QStringLiteral(" LIMIT %1").arg(want + 1),
                             params);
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
        m_lastKey = key.keyOf(q);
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
