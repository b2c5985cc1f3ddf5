#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace ostrel {

// An amount of 0 or more in Chinese capital numerals: 1005 → 壹仟零伍圆整,
// 12345.67 → 壹万贰仟叁佰肆拾伍圆陆角柒分. Cents round half up. A negative
// amount (a credit note, goods taken back) reads 负 + the capitals of its size:
// −50 → 负伍拾圆整; one that rounds to nothing reads 零圆整. Not-a-number gives "".
QString chineseCapitals(double amount);

// The text stored with a note and shown under the lines: "人民币" + capitals.
inline QString amountInWords(double amount)
{
    return QStringLiteral("人民币") + chineseCapitals(amount);
}

// The layouts' function LTU(Value): the capitals of a value; nothing for a null one.
// Printing registers it with every delivery-note layout under the name "LTU".
inline QVariant layoutCapitals(const QVariantList& args)
{
    if (args.isEmpty() || args.first().isNull())
        return {};
    return chineseCapitals(args.first().toDouble());
}

} // namespace ostrel
