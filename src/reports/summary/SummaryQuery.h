#pragma once
#include "data/Keyset.h"
#include "reports/summary/SummaryKind.h"
#include "widgets/DateRange.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The texts of the summary window's filter boxes; an empty box sets no condition.
// The name boxes are `like` patterns used as typed: without "%" or "_" a text
// must match the whole field (letter case aside).
struct SummaryFilters {
    QString dateFrom;    // fedit
    QString dateTo;      // tedit
    QString customer;    // khedit
    QString plate;       // cpEdit
    QString salesperson; // ywEdit
    QString product;     // hpedit
    QString spec;        // ggedit
};

// One statement of the summary window. A summary is one query read at once;
// the statement is read a page at a time, so it comes in pieces. Every user
// text is a bound parameter.
struct SummaryStatement {
    SummaryKind kind = SummaryKind::Statement;
    QString sql; // a summary: the whole query
    // The statement: "SELECT …", "FROM … WHERE …" (conditions included), its order
    // (expressions of shd and shdsp, the note's key last, so it is total) and a query
    // of the sums of 数量 and 金额 over every row.
    QString select;
    QString from;
    Keyset order;
    QString totals;
    QVariantMap params;
    QString error;   // why nothing is listed (an unreadable date, a start after the end)
    DateRange dates; // the date boxes as read, with the box(es) the error is about

    bool failed() const { return !error.isEmpty(); }
};

// Builds the query of every kind of the summary window (RunSummaryQuery): the
// delivery notes and their lines, void notes never counted, the date range where
// the kind uses one and one condition per filled box.
//
// Summaries total 数量 and 金额 per name (customer, plate, salesperson or product),
// per name and month, or per month; a month is its year and month ("2026-01"),
// so the same month of two years gives two rows. Rows come in the order of what
// they are grouped by. The statement lists every line of the notes, a note
// without lines as one row, by note number and line order.
namespace SummaryQuery {
SummaryStatement build(const Database& db, SummaryKind kind, const SummaryFilters& filters);

// The fields a result row may carry: the summary grid's columns in order, then
// the line order of the statement.
QStringList fields();
} // namespace SummaryQuery

} // namespace ostrel
