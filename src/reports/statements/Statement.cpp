/*
 * Turns a StatementKind and the filter boxes into one SELECT over a header table joined to its
 * line table. Table and field names are spliced into the text, while what the boxes hold travels
 * as bound parameters. run() reads the dates first and returns early with their error, so the
 * database is not queried for a range it cannot use. parties(), products() and contactOf() are
 * small queries of their own on the same kind and need no earlier run().
 */
#include "reports/statements/Statement.h"

#include "data/Database.h"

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

// 日期 as a day, whichever form the engine hands it over in (a timestamp, or
// the text SQLite keeps: "2024-05-01" or "2024-05-01 00:00:00").
QVariant dayOf(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value;
    // Ten characters are the yyyy-MM-dd part: "2024-05-01 00:00:00" is cut to "2024-05-01" and
    // becomes a date.
    const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
    // Text that is no ISO date is handed on unchanged, so a stored oddity still shows instead of
    // turning blank.
    return d.isValid() ? QVariant(d) : value;
}

} // namespace

QVariant StatementRows::value(int row, const QString& field) const
{
    // indexOf gives -1 for a field the statement does not have, which then yields a null value
    // just like a row out of range.
    const int column = int(fields.indexOf(field));
    if (row < 0 || row >= rows.size() || column < 0)
        return {};
    return rows.at(row).value(column);
}

StatementRows Statement::run(const StatementFilters& filters) const
{
    StatementRows result;
    result.fields = m_kind.fields();

    const QString& head = m_kind.headerTable;
    const QString& line = m_kind.lineTable;
    QStringList select;
    for (const QString& f : result.fields) {
        // 单据编号 exists in both tables, so each name must carry its table. A field not listed here
        // is read from the line table; a new header field in fields() has to be added to this test
        // as well.
        const bool headerField =
            f == u("日期") || f == u("单据编号") || f == m_kind.partyField || f == u("仓库名称") || f == u("工号");
        select << (headerField ? head : line) + u(".") + f;
    }
    // The (1=1) lets every condition below be appended with a plain AND, whichever of the boxes
    // are filled.
    QString sql = u("SELECT ") + select.join(u(", ")) + u(" FROM ") + head
                  + (m_kind.documentsWithoutLines ? u(" LEFT JOIN ") : u(" INNER JOIN ")) + line + u(" ON ") + head
                  + u(".单据编号 = ") + line + u(".单据编号 WHERE (1=1)");
    QVariantMap params;

    // The database is never asked to read a date it cannot: the window says why.
    result.dates = DateRange::read(filters.dateFrom, filters.dateTo);
    if (result.dates.failed()) {
        result.error = result.dates.error;
        return result;
    }
    if (result.dates.isSet()) {
        // Up to the day after the end date, so a stored time of day never drops the last day.
        sql += u(" AND (%1.日期 >= :fd AND %1.日期 < :td)").arg(head);
        params.insert(u("fd"), result.dates.from);
        // For an end date of 2024-05-31 the bound is 2024-06-01 with a strict "<", so a document
        // stamped 31 May 17:30 is still listed.
        params.insert(u("td"), result.dates.to.addDays(1));
    }
    if (!filters.party.isEmpty()) {
        sql += u(" AND ") + m_db.likeIgnoringCase(head + u(".") + m_kind.partyField, u("party"));
        params.insert(u("party"), filters.party);
    }
    if (!filters.product.isEmpty()) {
        sql += u(" AND ") + m_db.likeIgnoringCase(line + u(".名称"), u("product"));
        params.insert(u("product"), filters.product);
    }

    QStringList order;
    for (const QString& f : m_kind.orderFields)
        order << head + u(".") + f;
    order << line + u(".ID"); // the lines of a document in the order they were entered
    sql += u(" ORDER BY ") + order.join(u(", "));

    QSqlQuery q = m_db.query(sql, params);
    const int columns = int(result.fields.size());
    const int dateColumn = int(result.fields.indexOf(u("日期")));
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        // Values are read by position, which holds because the select list was built from
        // result.fields in the same order.
        for (int c = 0; c < columns; ++c)
            row << (c == dateColumn ? dayOf(q.value(c)) : q.value(c));
        result.rows << row;
    }
    return result;
}

QStringList Statement::parties() const
{
    return m_db.texts(u("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> '' ORDER BY %1")
                          .arg(m_kind.partyField, m_kind.headerTable));
}

QStringList Statement::products() const
{
    return m_db.texts(
        u("SELECT DISTINCT 名称 FROM %1 WHERE 名称 IS NOT NULL AND 名称 <> '' ORDER BY 名称").arg(m_kind.lineTable));
}

StatementContact Statement::contactOf(const QString& party) const
{
    StatementContact c;
    // The name is compared with "=", so a pattern such as "华%" is not expanded here as it is in
    // run(). Ordering by the key before the limit makes the pick among records of one name
    // repeatable. The telephone field differs by kind, hence the alias.
    const QList<QVariantMap> rows = m_db.rows(
        u("SELECT %1 AS phone, 传真 AS fax FROM %2 WHERE %3 = :n ORDER BY %4")
                .arg(m_kind.contactPhoneField, m_kind.contactTable, m_kind.contactNameField, m_kind.contactKey)
            + Database::limit(1),
        {{u("n"), party}});
    if (rows.isEmpty())
        return c;
    c.found = true;
    c.phone = rows.first().value(u("phone"));
    c.fax = rows.first().value(u("fax"));
    return c;
}

} // namespace ostrel
