#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace ostrel {

// The report kinds of the summary window: the customer statement and eight
// summaries of the delivery notes. The window holds the kind as its text.
enum class SummaryKind {
    Statement,        // 送货对账单
    CustomerMonth,    // 送货统计报表(客户、月份)
    Customer,         // 送货统计报表(客户)
    PlateMonth,       // 送货统计报表(车牌、月份)
    Plate,            // 送货统计报表(车牌)
    SalespersonMonth, // 送货统计报表(业务员、月份)
    Salesperson,      // 送货统计报表(业务员)
    Month,            // 送货统计报表(月份)
    Product,          // 送货统计报表(产品)
};

namespace SummaryKinds {
QString text(SummaryKind kind);
std::optional<SummaryKind> fromText(const QString& text);
QList<SummaryKind> all();
// The kinds in the order of the "选择报表&R" menu, with the menu's captions.
QList<SummaryKind> menuOrder();
QString menuCaption(SummaryKind kind);

bool isStatement(SummaryKind kind);
// Totals per year and month (the month column is shown, the chart is drawn by month).
bool hasMonth(SummaryKind kind);
// Whether the date boxes restrict the notes counted.
bool usesDateRange(SummaryKind kind);
// The title of the grid's name column (客户名称 field), empty when the kind hides it.
QString nameTitle(SummaryKind kind);
} // namespace SummaryKinds

} // namespace ostrel
