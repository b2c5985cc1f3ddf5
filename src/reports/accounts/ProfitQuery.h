#pragma once
#include "data/Keyset.h"
#include "widgets/DateRange.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The filter boxes of the profit window; an empty box sets no condition.
struct ProfitFilters {
    QString dateFrom;    // Fqedit
    QString dateTo;      // TqEdit
    QString customer;    // khedit
    QString plate;       // cpedit
    QString status;      // ztedit
    QString salesperson; // ywedit
};

// The profit list: every line of the printed (and later) notes, with the
// quantity returned of it on posted return documents and the purchase price of
// the product:
//     利润 = (数量 − 退货数量) × (售价 × 折扣 ÷ 100 − 进价)
// where 进价 is the unit cost the line left stock at (shdsp.成本价), or for a line counted
// out before costs were kept the product's purchase price, marked 估算;
// an empty 折扣 charging in full, no return counting 0, and no purchase price
// leaving the profit empty (and out of the sums).
//
// A return line names the note and the product, not the line of the note, so what
// came back of a product is shared once across the note's lines of it: each line in
// line order takes what is left, up to its own quantity, and the last line takes
// whatever remains. A delivery line is listed once however many return lines name
// its product, and the sums are those of the rows.
struct ProfitStatement {
    QString select; // the list, fixed text with named parameters; key columns after the fields
    Keyset order;   // by note number and line, total (the note's row key last)
    QVariantMap params;
    QString error;   // why nothing is listed (an unreadable date, a start after the end)
    DateRange dates; // the date boxes as read, with the box(es) the error is about
    bool failed() const { return !error.isEmpty(); }
};

struct ProfitTotals {
    double quantity = 0; // 数量
    double returned = 0; // 退货数量
    double profit = 0;   // 利润 of the lines that have one
};

namespace ProfitQuery {
// What the 估算 column shows on a line whose cost is the product's purchase price of today
// (counted out before lines kept the cost they left at), so its profit is an estimate.
inline const QString EstimateMark = QStringLiteral("估算");
// The columns of the list, in order.
QStringList fields();
ProfitStatement build(const Database& db, const ProfitFilters& filters);
// Sums over every line of the statement, not only those read so far.
ProfitTotals totals(const Database& db, const ProfitFilters& filters);

// The drop-downs of the filter boxes.
QStringList customers(const Database& db);
QStringList plates(const Database& db);
QStringList statuses(const Database& db);
QStringList salespeople(const Database& db);
} // namespace ProfitQuery

} // namespace ostrel
