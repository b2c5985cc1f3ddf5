#pragma once
#include "data/ConnectionSettings.h"

#include <QString>
#include <memory>

namespace ostrel {

class DbError;

// Everything that differs between the two engines, asked of one object the
// database owns (Database::sql()). Feature code asks for the piece of SQL or the
// road it needs; it never asks which engine it runs on.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    static std::unique_ptr<SqlDialect> forEngine(Dialect engine);

    // "column LIKE :param" ignoring ASCII letter case.
    virtual QString likeIgnoringCase(const QString& column, const QString& param) const = 0;
    // "column contains :param" (a LIKE pattern) in the form this engine's text
    // indexes answer; the same rows as likeIgnoringCase.
    virtual QString containsIndexed(const QString& column, const QString& param) const = 0;
    // "column = :param" comparing letter case too (text columns ignore it otherwise).
    virtual QString exactEquals(const QString& column, const QString& param) const = 0;
    // A text column as a sort key: the column's own order (letter case ignored), in the
    // form this engine sorts quickest when no index gives the order.
    virtual QString textSortKey(const QString& column) const = 0;
    virtual QString boolLiteral(bool value) const = 0;
    virtual QString monthOf(const QString& dateExpression) const = 0;
    virtual QString yearOf(const QString& dateExpression) const = 0;
    // The year and month of a date as text, "2026-01" (NULL for no date).
    virtual QString yearMonthOf(const QString& dateExpression) const = 0;

    // Appended to a SELECT whose rows the transaction is about to change, so a
    // second workstation waits instead of reading the row as it was. (SQLite's
    // write transaction already holds the whole file.)
    virtual QString forUpdate() const = 0;

    // The text search road: whether full-text trigram tables (sp_search,
    // shd_search, shdsp_search) stand beside the searched tables and answer MATCH.
    virtual bool trigramTables() const = 0;
    // Whether the table shdhj beside shdsp keeps each note's line totals (数量,
    // 金额), so a summary over many notes need not read their lines.
    virtual bool keepsNoteTotals() const = 0;
    // Whether rows inserted by one INSERT … SELECT … ORDER BY get ascending row
    // numbers in that order by themselves (no explicit numbering needed).
    virtual bool numbersRowsInInsertOrder() const = 0;
    // Whether the data is one file this program copies for its own backups.
    virtual bool backsUpAsFile() const = 0;

    // Whether a failed statement broke a unique index (a number taken meanwhile).
    virtual bool isUniqueViolation(const DbError& error) const = 0;
};

} // namespace ostrel
