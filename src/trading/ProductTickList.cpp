/*
 * Builds the SQL behind a paged product list whose ticks are stored apart from the products. The
 * page, tick-all, count and ticked-rows statements all start from fromOffered(), which joins the
 * subclass's offer() with one further condition, so they agree on what is offered. offer() is
 * asked anew for each statement, so a change in the subclass's state counts from the next read.
 */
#include "trading/ProductTickList.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace ostrel {

ProductTickList::ProductTickList(Database& db, const QStringList& fields, const QString& tickTable, QObject* parent)
    : TickListModel(fields, parent), m_db(db), m_ticks(db, tickTable), m_fields(fields)
{
}

// Adds the parameter s only together with a condition that uses it. Code and name share the one
// value.
QString ProductTickList::searchCondition(const QString& text, QVariantMap& params) const
{
    if (text.isEmpty())
        return {};
    params.insert(QStringLiteral("s"), Database::containsPattern(text));
    return QStringLiteral("(%1 OR %2)")
        .arg(m_db.likeIgnoringCase(QStringLiteral("sp.商品编号"), QStringLiteral("s")),
             m_db.likeIgnoringCase(QStringLiteral("sp.名称"), QStringLiteral("s")));
}

QString ProductTickList::fromOffered(const QString& more, QVariantMap& params) const
{
    const Offer o = offer();
    // insert() replaces an existing key, so an offer must not name a parameter s: it would
    // overwrite the search pattern.
    for (auto it = o.params.cbegin(); it != o.params.cend(); ++it)
        params.insert(it.key(), it.value());
    // The parts are joined with AND, so an offer whose condition contains an OR has to bring its
    // own brackets.
    QStringList where;
    if (!o.where.isEmpty())
        where << o.where;
    if (!more.isEmpty())
        where << more;
    QString from = QStringLiteral(" FROM sp") + o.joins;
    if (!where.isEmpty())
        from += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return from;
}

QString ProductTickList::selectColumns() const
{
    const Offer o = offer();
    QStringList named;
    // Field 0 is the tick, so expression i takes the name of field i + 1: the first expression is
    // named after the second field.
    for (int i = 0; i < o.columns.size(); ++i)
        named << QStringLiteral("%1 AS %2").arg(o.columns.at(i), m_fields.value(i + 1));
    return named.join(QStringLiteral(", "));
}

void ProductTickList::search(const QString& text)
{
    m_text = text.trimmed();
    restart();
}

QList<ProductTickList::Row> ProductTickList::readPageAfter(const QList<Row>& loaded) const
{
    QVariantMap params;
    const QString from = fromOffered(searchCondition(m_text, params), params);
    // By product code, the product's key breaking ties; each page after the last row shown.
    static const Keyset order{{QStringLiteral("key_code")}, {QStringLiteral("key_no")}};
    // The product key is selected twice: key_row identifies the row for ticking, key_no completes
    // the sort key. The two-argument arg() fills both places in one pass, so a percent sign inside
    // the inserted SQL is not expanded again.
    const QString statement =
        QStringLiteral("SELECT sp.编号 AS key_row, CASE WHEN %1 THEN 1 ELSE 0 END AS key_tick, %2, "
                       "sp.商品编号 AS key_code, sp.编号 AS key_no")
            .arg(m_ticks.contains(QStringLiteral("sp.编号")), selectColumns())
        + from;
    // One more row than a page tells whether a next page exists.
    QSqlQuery q = m_db.query(
        order.page(statement, loaded.isEmpty() ? QVariantList() : loaded.last().sortKey, m_db, params, pageSize() + 1),
        params);
    return rowsOf(q, order);
}

void ProductTickList::setTicked(int row, bool ticked)
{
    // A tick that already has the wanted state causes no write.
    if (row < 0 || row >= m_rows.size() || isTicked(row) == ticked)
        return;
    m_ticks.set(m_rows[row].key, ticked);
    showTick(row, ticked);
}

void ProductTickList::tickAll(const QString& searchText)
{
    QVariantMap params;
    const QString from = fromOffered(searchCondition(searchText.trimmed(), params), params);
    // One statement covers matching products on pages not yet read as well, so the loaded rows are
    // read again afterwards.
    m_ticks.tickAll(QStringLiteral("SELECT sp.编号 AS k") + from, params);
    reload();
}

void ProductTickList::untickAll()
{
    clearTicks();
    reload();
}

int ProductTickList::tickedCount() const
{
    QVariantMap params;
    const QString from = fromOffered(m_ticks.contains(QStringLiteral("sp.编号")), params);
    // Counts joined rows, so an offer's joins must yield at most one row per product.
    return m_db.scalar(QStringLiteral("SELECT count(*)") + from, params).toInt();
}

QList<QVariantMap> ProductTickList::tickedRows() const
{
    QVariantMap params;
    const QString from = fromOffered(m_ticks.contains(QStringLiteral("sp.编号")), params);
    return m_db.rows(
        QStringLiteral("SELECT ") + selectColumns() + from + QStringLiteral(" ORDER BY sp.商品编号, sp.编号"), params);
}

qint64 ProductTickList::productKey(int row) const
{
    // 0 stands for a row outside those loaded so far.
    return row >= 0 && row < m_rows.size() ? m_rows[row].key : 0;
}

} // namespace ostrel
