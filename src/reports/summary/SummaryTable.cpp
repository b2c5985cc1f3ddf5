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
        // The pages follow the statement's order: each the rows after the last one read.
        sql = m_statement.select + u(", shdsp.spid AS spid_, shd.rid AS rid_") + m_statement.from;
        if (!firstPage)
            sql += u(" AND (") + m_statement.order.after(m_last, m_db, params) + u(")");
        sql += m_statement.order.orderBy() + Database::limit(m_pageSize + 1);
    } else {
        sql = m_statement.sql;
    }
    QSqlQuery q = m_db.query(sql, params);
    // A row keeps only the fields its statement carries (a summary four of twenty).
    const QSqlRecord record = q.record();
    QList<int> source;
    m_slot.clear();
    for (const QString& f : m_fields) {
        const int c = record.indexOf(f);
        m_slot << (c >= 0 ? int(source.size()) : -1);
        if (c >= 0)
            source << c;
    }
    const int spid = record.indexOf(u("spid_"));
    const int rid = record.indexOf(u("rid_"));
    const int date = m_slot.at(fieldIndex(u("日期2")));
    const int number = m_slot.at(fieldIndex(u("送货单号")));
    const int line = m_slot.at(fieldIndex(u("id")));
    QVariantList last;
    while (q.next()) {
        if (paged && rows.size() == m_pageSize) {
            *more = true;
            break;
        }
        QVariantList r;
        r.reserve(source.size());
        for (int c : source) {
            // A missing value is plain null, whatever type the engine gives it.
            const QVariant v = q.value(c);
            r.append(v.isNull() ? QVariant() : v);
        }
        // A note's date is a day, however the engine hands it over.
        if (date >= 0)
            r[date] = dayOf(r.at(date));
        if (paged)
            last = {r.at(number), r.at(line), q.value(spid), q.value(rid)};
        rows.append(r);
    }
    if (paged && !last.isEmpty())
        m_last = last;
    return rows;
}

const QVariant& SummaryTable::cell(int row, int column) const
{
    static const QVariant none;
    const int slot = column >= 0 && column < m_slot.size() ? m_slot[column] : -1;
    return slot >= 0 ? m_rows[row][slot] : none;
}

void SummaryTable::open(const SummaryStatement& statement)
{
    beginResetModel();
    m_statement = statement;
    m_rows.clear();
    m_last.clear();
    m_atEnd = true;
    m_open = !statement.failed() && !(isStatement(statement) ? statement.select : statement.sql).isEmpty();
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
        QSqlQuery q = m_db.query(m_statement.totals, m_statement.params);
        if (q.next()) {
            t.quantity = q.value(0);
            t.amount = q.value(1);
        }
        return t;
    }
    const int qi = fieldIndex(u("数量")), ai = fieldIndex(u("金额"));
    for (int r = 0; r < m_rows.size(); ++r) {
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
