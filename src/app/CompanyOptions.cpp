/*
 * Reads the start-up options from one row of 销货单位 into a plain struct; with no row, the struct's
 * defaults stand.
 */
#include "app/CompanyOptions.h"

#include "data/Database.h"

namespace ostrel {

CompanyOptions CompanyOptions::load(const Database& db)
{
    CompanyOptions o;
    const auto rows = db.rows(QStringLiteral("SELECT 中文名称, 是否生成单号, 不显示单价, 标准主题, 是否显示客户 "
                                             "FROM 销货单位 ORDER BY 中文简称")
                              + Database::limit(1));
    if (rows.isEmpty())
        return o;
    // A null value converts to false, so a null 是否显示客户 turns showCustomerDetails off although its
    // default is true.
    const QVariantMap& r = rows.first();
    o.companyName = r.value(QStringLiteral("中文名称")).toString();
    o.typedNumbers = r.value(QStringLiteral("是否生成单号")).toBool();
    o.hidePurchasePrices = r.value(QStringLiteral("不显示单价")).toBool();
    o.standardLook = r.value(QStringLiteral("标准主题")).toBool();
    o.showCustomerDetails = r.value(QStringLiteral("是否显示客户")).toBool();
    return o;
}

} // namespace ostrel
