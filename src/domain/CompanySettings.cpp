/*
 * Reads and updates a single row of 销货单位, with load() giving typed settings, record() the raw row
 * and writeFields() the update. All of them append the same InForce clause, so what is written
 * lands on the row that the next read picks. Nothing is cached between calls; only the list of
 * writable names is kept.
 */
#include "domain/CompanySettings.h"

#include "data/Database.h"

namespace ostrel {

namespace {
// The row in force, once: every reader and the writer pick it the same way.
const QString InForce = QStringLiteral(" FROM 销货单位 ORDER BY 中文简称, rid LIMIT 1");
// The options only: the row also carries the company logo, which the numbering
// and saving paths must not read on every note.
const QString Options = QStringLiteral(
    "SELECT rid, 中文名称, 月天格式, 自定格式, 默认格式, 是否生成单号, 是否追加, 是否追加进货商品, 是否删除, "
    "不显示单价, 标准主题, 是否显示客户, 小数位数, 打印欠款");
} // namespace

QVariantMap CompanySettings::record(const Database& db)
{
    // value(0) gives an empty map when the table has no row.
    return db.rows(QStringLiteral("SELECT *") + InForce).value(0);
}

CompanySettings CompanySettings::load(const Database& db)
{
    // Without a row the struct's own defaults are returned: key 0, two decimals, customer details
    // shown. With a row each flag is taken from it, and a null reads as false.
    CompanySettings s;
    const auto rows = db.rows(Options + InForce);
    if (rows.isEmpty())
        return s;
    const QVariantMap& r = rows.first();
    s.key = r.value(QStringLiteral("rid")).toLongLong();
    s.companyName = r.value(QStringLiteral("中文名称")).toString();
    s.numberingRule = r.value(QStringLiteral("月天格式")).toString();
    s.customPrefix = r.value(QStringLiteral("自定格式")).toString();
    s.defaultFormat = r.value(QStringLiteral("默认格式")).toString();
    s.typedNumbers = r.value(QStringLiteral("是否生成单号")).toBool();
    s.addNewProducts = r.value(QStringLiteral("是否追加")).toBool();
    s.addNewPurchaseProducts = r.value(QStringLiteral("是否追加进货商品")).toBool();
    s.clearListAfterSave = r.value(QStringLiteral("是否删除")).toBool();
    s.hidePurchasePrices = r.value(QStringLiteral("不显示单价")).toBool();
    s.standardLook = r.value(QStringLiteral("标准主题")).toBool();
    s.showCustomerDetails = r.value(QStringLiteral("是否显示客户")).toBool();
    s.printBalance = r.value(QStringLiteral("打印欠款")).toBool();
    bool ok = false;
    // Parsed as text so that blanks and non-numbers can be told from a number: " 3 " gives 3,
    // while "", "abc", "0" and "9" keep the default of 2.
    const int decimals = r.value(QStringLiteral("小数位数")).toString().trimmed().toInt(&ok);
    if (ok && decimals >= 1 && decimals <= 8)
        s.priceDecimals = decimals;
    return s;
}

void CompanySettings::write(Database& db, const QString& field, const QVariant& value)
{
    writeFields(db, {{field, value}});
}

QStringList CompanySettings::editableFields()
{
    // Also the whitelist of writeFields(): a column added here becomes writable, and the name must
    // match the column exactly because it is copied into the statement.
    return {QStringLiteral("中文名称"),     QStringLiteral("英文名称"),   QStringLiteral("公司地址"),
            QStringLiteral("公司电话"),     QStringLiteral("公司传真"),   QStringLiteral("公司网址"),
            QStringLiteral("公司邮箱"),     QStringLiteral("手机"),       QStringLiteral("联系人"),
            QStringLiteral("qq"),           QStringLiteral("公司图标"),   QStringLiteral("是否打印标志"),
            QStringLiteral("默认格式"),     QStringLiteral("月天格式"),   QStringLiteral("自定格式"),
            QStringLiteral("是否生成单号"), QStringLiteral("是否删除"),   QStringLiteral("打印用户名"),
            QStringLiteral("不显示单价"),   QStringLiteral("标准主题"),   QStringLiteral("是否追加进货商品"),
            QStringLiteral("是否追加"),     QStringLiteral("小数位数"),   QStringLiteral("开单人"),
            QStringLiteral("送货人"),       QStringLiteral("送货单备注"), QStringLiteral("是否显示客户"),
            QStringLiteral("打印欠款")};
}

void CompanySettings::writeFields(Database& db, const QVariantMap& values)
{
    // An empty map would leave SET without an assignment, which is not valid SQL.
    if (values.isEmpty())
        return;
    static const QStringList writable = editableFields();
    QStringList sets;
    QVariantMap params;
    int n = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++n) {
        // Field names reach the statement text, so only known ones are taken.
        if (!writable.contains(it.key()))
            throw DbError(QStringLiteral("公司资料没有可写的字段“%1”。").arg(it.key()));
        // Only the name enters the text, while the value is bound. Two fields, 小数位数 and 手机, give
        // "小数位数 = :v0, 手机 = :v1", with n keeping each placeholder and its parameter in step.
        sets << QStringLiteral("%1 = :v%2").arg(it.key()).arg(n);
        params.insert(QStringLiteral("v%1").arg(n), it.value());
    }
    // Reached only after every name has passed, so one unknown field means that none is written.
    // The subquery is null when the table has no row, and the update then changes nothing.
    db.execute(QStringLiteral("UPDATE 销货单位 SET %1 WHERE rid = (SELECT rid%2)")
                   .arg(sets.join(QStringLiteral(", ")), InForce),
               params);
}

} // namespace ostrel
