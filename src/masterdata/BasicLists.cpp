/*
 * Reads the entries of a choice list by its name, joining zllb to zlmc on the list's id, and names
 * the lists the program uses.
 */
#include "masterdata/BasicLists.h"

#include "data/Database.h"

namespace ostrel {

QStringList BasicLists::entries(const QString& listName) const
{
    // Lists that share a name give one merged result without duplicates.
    return m_db.texts(QStringLiteral("SELECT DISTINCT zlmc.名称 FROM zllb INNER JOIN zlmc ON zllb.zid = zlmc.ZID "
                                     "WHERE zllb.资料类别 = :name AND zlmc.名称 IS NOT NULL ORDER BY zlmc.名称"),
                      {{QStringLiteral("name"), listName}});
}

QStringList BasicLists::listNames()
{
    return {QStringLiteral("仓库"),     QStringLiteral("送货车牌"), QStringLiteral("开票方式"),
            QStringLiteral("发货方式"), QStringLiteral("付款方式"), QStringLiteral("业务员"),
            QStringLiteral("单位"),     QStringLiteral("颜色")};
}

} // namespace ostrel
