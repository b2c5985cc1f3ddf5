#pragma once
#include <QString>

namespace ostrel {

// An amount of 0 or more in Chinese capital numerals: 1005 → 壹仟零伍圆整,
// 12345.67 → 壹万贰仟叁佰肆拾伍圆陆角柒分. Cents round half up. Negative
// amounts have no capitals text and give an empty string.
QString chineseCapitals(double amount);

// The text stored with a note and shown under the lines: "人民币" + capitals.
inline QString amountInWords(double amount) { return QStringLiteral("人民币") + chineseCapitals(amount); }

} // namespace ostrel
