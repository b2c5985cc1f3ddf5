/*
 * Fetches a single 销货单位 row and copies its five columns by name into a fresh EntryOptions, which
 * is returned by value.
 */
#include "entry/EntryOptions.h"

#include "data/Database.h"

namespace ostrel {

EntryOptions EntryOptions::load(const Database& db)
{
    EntryOptions o;
    const auto rows = db.rows(QStringLiteral("SELECT 月天格式, 自定格式, 是否生成单号, 是否追加, 是否删除 FROM 销货单位 "
                                             "ORDER BY 中文简称")
                              + Database::limit(1));
    // With no company row the member defaults stand: both texts empty and all three switches off.
    if (rows.isEmpty())
        return o;
    const QVariantMap& r = rows.first();
    o.numberingRule = r.value(QStringLiteral("月天格式")).toString();
    o.customPrefix = r.value(QStringLiteral("自定格式")).toString();
    o.typedNumbers = r.value(QStringLiteral("是否生成单号")).toBool();
    o.addNewProducts = r.value(QStringLiteral("是否追加")).toBool();
    o.clearListAfterSave = r.value(QStringLiteral("是否删除")).toBool();
    return o;
}

} // namespace ostrel
