/*
 * Supplies the SQL fragments and yes/no answers that differ between SQLite and PostgreSQL, through
 * one stateless class per engine. forEngine picks the class and hands its ownership to the caller,
 * who then works only through the SqlDialect interface. The text methods put column and parameter
 * names into a template and add the colon themselves, so a parameter is passed as its bare name.
 * Values stay out of the text and are bound later, while column expressions are inserted just as
 * given.
 */
#include "data/SqlDialect.h"

#include "data/DbError.h"

namespace ostrel {

namespace {

class SQLiteDialect final : public SqlDialect {
public:
    // SQLite's LIKE already ignores ASCII letter case.
    QString likeIgnoringCase(const QString& column, const QString& param) const override
    {
        return QStringLiteral("%1 LIKE :%2").arg(column, param);
    }
    QString containsIndexed(const QString& column, const QString& param) const override
    {
        return likeIgnoringCase(column, param);
    }
    QString exactEquals(const QString& column, const QString& param) const override
    {
        // An explicit COLLATE on either operand outranks the column's own collation in SQLite. On
        // a NOCASE column a stored "A1" therefore no longer matches "a1".
        return QStringLiteral("%1 = :%2 COLLATE BINARY").arg(column, param);
    }
    QString textSortKey(const QString& column) const override { return column; }
    QString boolLiteral(bool value) const override { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    QString monthOf(const QString& e) const override
    {
        // strftime gives text with a leading zero; the cast turns "03" into 3, so the result
        // compares with plain integers. A NULL date stays NULL.
        return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(e);
    }
    QString yearOf(const QString& e) const override
    {
        return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(e);
    }
    // Dates are kept as ISO text (yyyy-MM-dd, perhaps with a time), so the month is their start.
    QString yearMonthOf(const QString& e) const override { return QStringLiteral("substr(%1, 1, 7)").arg(e); }
    QString forUpdate() const override { return {}; }
    bool trigramTables() const override { return true; }
    // addSummaryIndexes asks this before it creates shdhj and its triggers, so a true answer must
    // go together with that step having run.
    bool keepsNoteTotals() const override { return true; }
    bool numbersRowsInInsertOrder() const override { return true; }
    bool backsUpAsFile() const override { return true; }
    // The code arrives as text, so it is compared as text. The message is the second road, for a
    // driver that reports another code for the same failure.
    bool isUniqueViolation(const DbError& error) const override
    {
        // SQLITE_CONSTRAINT_UNIQUE (2067) or SQLITE_CONSTRAINT_PRIMARYKEY (1555).
        return error.nativeCode() == QLatin1String("2067") || error.nativeCode() == QLatin1String("1555")
               || error.message().contains(QLatin1String("UNIQUE constraint failed"));
    }
};

class PostgresDialect final : public SqlDialect {
public:
    QString likeIgnoringCase(const QString& column, const QString& param) const override
    {
        return QStringLiteral("%1 ILIKE :%2").arg(column, param);
    }
    // lower(text) LIKE lower(pattern) is what ILIKE on citext compares, in the
    // form the pg_trgm indexes on lower(column::text) answer.
    QString containsIndexed(const QString& column, const QString& param) const override
    {
        return QStringLiteral("lower(%1::text) LIKE lower(:%2)").arg(column, param);
    }
    QString exactEquals(const QString& column, const QString& param) const override
    {
        // The cast leaves citext's comparison for that of plain text, which tells "A1" from "a1".
        return QStringLiteral("CAST(%1 AS TEXT) = :%2").arg(column, param);
    }
    // A case-insensitive text compares its lower-case forms, folding both for every
    // comparison; folded once per row, the same order sorts about ten times faster.
    QString textSortKey(const QString& column) const override
    {
        return QStringLiteral("lower(CAST(%1 AS TEXT))").arg(column);
    }
    QString boolLiteral(bool value) const override { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
    QString monthOf(const QString& e) const override
    {
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(e);
    }
    QString yearOf(const QString& e) const override
    {
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(e);
    }
    // Gives the same "2026-01" form as the SQLite class, so grouping and comparing by month work
    // alike on both engines.
    QString yearMonthOf(const QString& e) const override { return QStringLiteral("to_char(%1, 'YYYY-MM')").arg(e); }
    // The leading space lets the clause be appended directly; it belongs at the end of the SELECT,
    // after ORDER BY.
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    bool trigramTables() const override { return false; }
    bool keepsNoteTotals() const override { return false; }
    bool numbersRowsInInsertOrder() const override { return false; }
    bool backsUpAsFile() const override { return false; }
    // This SQLSTATE covers primary keys as well as unique indexes, so one code is enough here.
    bool isUniqueViolation(const DbError& error) const override { return error.nativeCode() == QLatin1String("23505"); }
};

} // namespace

std::unique_ptr<SqlDialect> SqlDialect::forEngine(Dialect engine)
{
    if (engine == Dialect::SQLite)
        return std::make_unique<SQLiteDialect>();
    // Whatever is not SQLite ends here, so a further Dialect value would need its own branch
    // above.
    return std::make_unique<PostgresDialect>();
}

} // namespace ostrel
