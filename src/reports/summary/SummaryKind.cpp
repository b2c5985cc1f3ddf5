/*
 * Maps each report kind to its texts and to the rules that shape its query and columns. text()
 * doubles as the key: fromText() goes through all() and compares texts, so a new kind has to be
 * added to both to be found again. The predicates build on each other, with usesDateRange()
 * relying on hasMonth().
 */
#include "reports/summary/SummaryKind.h"

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

QString SummaryKinds::text(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Statement:
        return u("送货对账单");
    case SummaryKind::CustomerMonth:
        return u("送货统计报表(客户、月份)");
    case SummaryKind::Customer:
        return u("送货统计报表(客户)");
    case SummaryKind::PlateMonth:
        return u("送货统计报表(车牌、月份)");
    case SummaryKind::Plate:
        return u("送货统计报表(车牌)");
    case SummaryKind::SalespersonMonth:
        return u("送货统计报表(业务员、月份)");
    case SummaryKind::Salesperson:
        return u("送货统计报表(业务员)");
    case SummaryKind::Month:
        return u("送货统计报表(月份)");
    case SummaryKind::Product:
        return u("送货统计报表(产品)");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a kind left out.
    return {};
}

QList<SummaryKind> SummaryKinds::all()
{
    return {SummaryKind::Statement,   SummaryKind::CustomerMonth, SummaryKind::Customer,
            SummaryKind::PlateMonth,  SummaryKind::Plate,         SummaryKind::SalespersonMonth,
            SummaryKind::Salesperson, SummaryKind::Month,         SummaryKind::Product};
}

// The match is exact and against text(), not the menu caption: "客户对账单" gives nullopt, while
// "送货对账单" gives the statement.
std::optional<SummaryKind> SummaryKinds::fromText(const QString& text)
{
    for (SummaryKind k : all()) {
        if (SummaryKinds::text(k) == text)
            return k;
    }
    return std::nullopt;
}

// Holds the same kinds as all(), but lists a plain summary before its monthly one.
QList<SummaryKind> SummaryKinds::menuOrder()
{
    return {SummaryKind::Statement,  SummaryKind::Customer,    SummaryKind::CustomerMonth,    SummaryKind::Plate,
            SummaryKind::PlateMonth, SummaryKind::Salesperson, SummaryKind::SalespersonMonth, SummaryKind::Month,
            SummaryKind::Product};
}

QString SummaryKinds::menuCaption(SummaryKind kind)
{
    return kind == SummaryKind::Statement ? u("客户对账单") : text(kind);
}

bool SummaryKinds::isStatement(SummaryKind kind)
{
    return kind == SummaryKind::Statement;
}

bool SummaryKinds::hasMonth(SummaryKind kind)
{
    return kind == SummaryKind::CustomerMonth || kind == SummaryKind::PlateMonth
           || kind == SummaryKind::SalespersonMonth || kind == SummaryKind::Month;
}

// The statement takes dates although it has no month totals. The plain customer, plate,
// salesperson and product summaries ignore them and cover every date.
bool SummaryKinds::usesDateRange(SummaryKind kind)
{
    return kind == SummaryKind::Statement || hasMonth(kind);
}

QString SummaryKinds::nameTitle(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Statement:
    case SummaryKind::CustomerMonth:
    case SummaryKind::Customer:
        return u("客户名称");
    case SummaryKind::PlateMonth:
    case SummaryKind::Plate:
        return u("送货车牌");
    case SummaryKind::SalespersonMonth:
    case SummaryKind::Salesperson:
        return u("业务员");
    case SummaryKind::Product:
        return u("产品名称");
    // Rows grouped by month alone have no name to show, so the title is empty.
    case SummaryKind::Month:
        return {};
    }
    return {};
}

} // namespace ostrel
