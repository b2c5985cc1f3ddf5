/*
 * Builds WHERE pieces that find what is still to deliver; the header test wraps the line test in
 * an EXISTS and hands on its parameters.
 */
#include "domain/OrderFilters.h"

namespace ostrel::OrderFilters {

SqlCondition lineHasRemaining(const QString& lineAlias)
{
    return {QStringLiteral("(%1.数量 - COALESCE(%1.送货数量, 0) > :ddrest)").arg(lineAlias),
            {{QStringLiteral("ddrest"), RemainingTolerance}}};
}

SqlCondition withRemaining(const QString& headerAlias)
{
    // A separate alias keeps this ddd apart from one in the outer statement.
    const SqlCondition line = lineHasRemaining(QStringLiteral("ddrl"));
    return {QStringLiteral("EXISTS (SELECT 1 FROM ddd ddrl WHERE ddrl.单据编号 = %1.单据编号 AND %2)")
                .arg(headerAlias, line.text),
            line.params};
}

} // namespace ostrel::OrderFilters
