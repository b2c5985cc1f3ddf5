#pragma once
#include <QString>

namespace ostrel {

class Database;

// The company options the delivery-note entry works by (the first company
// record in 中文简称 order), read afresh for every operation.
struct EntryOptions {
    QString numberingRule;      // 月天格式
    QString customPrefix;       // 自定格式
    bool typedNumbers = false;  // 是否生成单号: numbers typed by hand
    bool addNewProducts = false; // 是否追加
    bool clearListAfterSave = false; // 是否删除

    static EntryOptions load(const Database& db);
};

} // namespace ostrel
