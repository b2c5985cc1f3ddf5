#pragma once
#include <QString>
#include <QVariantMap>

namespace ostrel {

// A piece of a WHERE clause: fixed text from code and the values its named
// parameters take. Parameter names are prefixed so the piece can join any
// statement's own parameters.
struct SqlCondition {
    QString text;
    QVariantMap params;
};

// What is still to deliver on customer orders. An order line has something
// left while its 数量 exceeds its 送货数量 (an empty one counting as 0) by
// more than the tolerance below; the same rule decides the browse filter and
// the automatic completion, so an order never shows as both.
namespace OrderFilters {

// Differences below this are the float noise of summed deliveries (ten
// deliveries of 0.1 add up to 0.9999999999999999), not goods still owed.
inline constexpr double RemainingTolerance = 0.00005;

// The line alias's row has something left to deliver; binds :ddrest.
SqlCondition lineHasRemaining(const QString& lineAlias = QStringLiteral("ddd"));

// "只显示有剩余数量的订单": the header row (alias) has at least one line with
// something left. An EXISTS test, so it adds no duplicate rows and leaves the
// caller's ORDER BY, LIMIT and OFFSET paging as they are.
SqlCondition withRemaining(const QString& headerAlias = QStringLiteral("ddm"));

} // namespace OrderFilters

} // namespace ostrel
