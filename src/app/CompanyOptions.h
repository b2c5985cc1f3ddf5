#pragma once
#include <QString>

namespace ostrel {

class Database;

// The options of the company record that the main window applies at start.
// The record in force is the first in 中文简称 order.
struct CompanyOptions {
    QString companyName;            // 中文名称
    bool typedNumbers = false;      // 是否生成单号: numbers are typed by hand
    bool hidePurchasePrices = false; // 不显示单价
    bool standardLook = false;      // 标准主题
    bool showCustomerDetails = true; // 是否显示客户

    static CompanyOptions load(const Database& db);
};

} // namespace ostrel
