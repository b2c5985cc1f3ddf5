#include "reports/summary/SummaryTable.h"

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

// The statement's order, which its pages follow. Nulls come first on every engine.
const char* const PageOrder[] = {"shd.送货单号", "shdsp.id", "shdsp.spid"};

// "After the row with these values" in that order: the first column greater, or
// equal and the rest after. Values are bound, never written into the text.
QString after(int column, const QVariantList& last, QVariantMap& params)
{
    if (column == int(std::size(PageOrder)))
        return u("1 = 0");
    const QString expr = u(PageOrder[column]);
    const QString param = u("k%1").arg(column);
    QString greater, equal;
    if (last.at(column).isNull()) {
        greater = expr + u(" IS NOT NULL");
        equal = expr + u(" IS NULL");
    } else {
        greater = expr + u(" > :") + param;
        equal = expr + u(" = :") + param;
        params.insert(param, last.at(column));
    }
    return u("(") + greater + u(" OR (") + equal + u(" AND ") + after(column + 1, last, params) + u("))");
}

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

QList<QVariantList> SummaryTable::read(bool firstPage, bool* more)
{
    *more = false;
    QList<QVariantList> rows;
    const bool paged = isStatement(m_statement);
    QString sql;
    QVariantMap params = m_statement.params;
    if (paged) {
        sql = m_statement.select + u(", shdsp.spid AS spid_") + m_statement.from;
        if (!firstPage)
            sql += u(" AND ") + after(0, m_last, params);
        sql += m_statement.orderBy + Database::limit(m_pageSize + 1);
    } else {
        sql = m_statement.text();
    }
    QSqlQuery q = m_db.query(sql, params);
    const QSqlRecord record = q.record();
    QList<int> source;
    source.reserve(m_fields.size());
    for (const QString& f : m_fields)
        source << record.indexOf(f);
    const int spid = record.indexOf(u("spid_"));
    const int date = fieldIndex(u("日期2"));
    QVariantList last;
    while (q.next()) {
        if (paged && rows.size() == m_pageSize) {
            *more = true;
            break;
        }
        QVariantList r;
        r.reserve(m_fields.size());
        for (int c : source) {
            // A missing value is plain null, whatever type the engine gives it.
            const QVariant v = c >= 0 ? q.value(c) : QVariant();
            r.append(v.isNull() ? QVariant() : v);
        }
        // A note's date is a day, however the engine hands it over.
        r[date] = dayOf(r.at(date));
        if (paged)
            last = {r.at(fieldIndex(u("送货单号"))), r.at(fieldIndex(u("id"))), q.value(spid)};
        rows.append(r);
    }
    if (paged && !last.isEmpty())
        m_last = last;
    return rows;
}

void SummaryTable::open(const SummaryStatement& statement)
{
    beginResetModel();
    m_statement = statement;
    m_rows.clear();
    m_last.clear();
    m_atEnd = true;
    m_open = !statement.failed() && !statement.select.isEmpty();
    endResetModel();
    if (!m_open)
        return;
    bool more = false;
    const QList<QVariantList> rows = read(true, &more);
    beginResetModel();
    m_rows = rows;
    m_atEnd = !more;
    endResetModel();
}

void SummaryTable::close()
{
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_last.clear();
    m_atEnd = true;
    endResetModel();
}

bool SummaryTable::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void SummaryTable::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    bool more = false;
    const QList<QVariantList> rows = read(false, &more);
    m_atEnd = !more;
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void SummaryTable::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

SummaryTable::Totals SummaryTable::totals() const
{
    Totals t;
    if (!m_open)
        return t;
    if (isStatement(m_statement) && !m_atEnd) {
        QSqlQuery q = m_db.query(u("SELECT SUM(shdsp.数量), SUM(shdsp.金额)") + m_statement.from, m_statement.params);
        if (q.next()) {
            t.quantity = q.value(0);
            t.amount = q.value(1);
        }
        return t;
    }
    const int qi = fieldIndex(u("数量")), ai = fieldIndex(u("金额"));
    for (const QVariantList& r : m_rows) {
        if (!r.at(qi).isNull())
            t.quantity = t.quantity.toDouble() + r.at(qi).toDouble();
        if (!r.at(ai).isNull())
            t.amount = t.amount.toDouble() + r.at(ai).toDouble();
    }
    return t;
}

QVariant SummaryTable::value(int row, const QString& field) const
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row][c];
}

QVariantMap SummaryTable::row(int row) const
{
    QVariantMap r;
    if (row < 0 || row >= m_rows.size())
        return r;
    for (int c = 0; c < m_fields.size(); ++c)
        r.insert(m_fields[c], m_rows[row][c]);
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
    const QVariant& v = m_rows[index.row()][index.column()];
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
