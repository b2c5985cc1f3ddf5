/*
 * Brings order states in line with what is left to deliver, through two updates built on one
 * condition: negated it completes open orders, as it stands it reopens completed ones.
 */
#include "trading/OrderCompletion.h"

#include "data/Database.h"
#include "domain/OrderFilters.h"

namespace ostrel {

int OrderCompletion::run()
{
    const SqlCondition left = OrderFilters::withRemaining(QStringLiteral("ddm"));
    QVariantMap params = left.params;
    params.insert(QStringLiteral("done"), completedStatus());
    const int completed =
        m_db.execute(QStringLiteral("UPDATE ddm SET 状态 = :done WHERE COALESCE(状态, '') = '' "
                                    "AND EXISTS (SELECT 1 FROM ddd o WHERE o.单据编号 = ddm.单据编号 AND o.数量 > 0) "
                                    "AND NOT %1")
                         .arg(left.text),
                     params);
    // An order completed just above failed this condition, so it is not reopened and counted
    // twice.
    const int reopened =
        m_db.execute(QStringLiteral("UPDATE ddm SET 状态 = NULL WHERE 状态 = :done AND %1").arg(left.text), params);
    return completed + reopened;
}

} // namespace ostrel
