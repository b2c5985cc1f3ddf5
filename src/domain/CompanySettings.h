#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The company record in force: the first 销货单位 row in 中文简称 order (the row
// key breaking ties). Numbering, printing, the main window and every other reader
// take it from here, read afresh for every operation.
struct CompanySettings {
    qint64 key = 0;                      // rid of the row in force; 0 when there is none
    QString companyName;                 // 中文名称
    QString numberingRule;               // 月天格式
    QString customPrefix;                // 自定格式
    QString defaultFormat;               // 默认格式
    bool typedNumbers = false;           // 是否生成单号: numbers typed by hand
    bool addNewProducts = false;         // 是否追加
    bool addNewPurchaseProducts = false; // 是否追加进货商品: a purchase adds the products sp lacks
    bool clearListAfterSave = false;     // 是否删除
    bool hidePurchasePrices = false;     // 不显示单价
    bool standardLook = false;           // 标准主题
    bool showCustomerDetails = true;     // 是否显示客户
    bool printBalance = false;           // 打印欠款: notes print what the customer owed before and after
    // 小数位数: decimals of unit prices, on the printed note and on screen alike;
    // a value outside 1…8 leaves the usual two.
    int priceDecimals = 2;

    static CompanySettings load(const Database& db);
    // Every field of the row in force (logo included), for the layouts' company objects.
    static QVariantMap record(const Database& db);
    // Writes one field of the row in force.
    static void write(Database& db, const QString& field, const QVariant& value);
    // The fields the settings window edits: every field of the row but its key and
    // 中文简称, which picks the row in force and is never changed here.
    static QStringList editableFields();
    // Writes the given fields of the row in force in one statement; fields not given
    // keep what is stored (another window may have written them meanwhile).
    static void writeFields(Database& db, const QVariantMap& values);
};

} // namespace ostrel
