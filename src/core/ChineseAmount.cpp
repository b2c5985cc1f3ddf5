/*
 * Spells an amount by cutting the whole yuan into four groups of four digits, sixteen digits in
 * all, and having groupText() spell each one before its group word (万, 亿, 万, 圆) is added. The
 * cents follow as 角 and 分, or 整 closes the text. Zeros are the delicate part: within a group
 * groupText() places them, between groups chineseCapitals() does.
 */
#include "core/ChineseAmount.h"

#include <cmath>

namespace ostrel {

namespace {

const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

QChar capital(int d)
{
    return Digits.at(d);
}

// One group of four digits; `startsWithZero` tells whether its thousands digit is 0.
QString groupText(int g, bool& startsWithZero)
{
    static const QString units[4] = {QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"), QString()};
    const int digits[4] = {g / 1000 % 10, g / 100 % 10, g / 10 % 10, g % 10};
    startsWithZero = digits[0] == 0;
    QString text;
    bool pendingZero = false;
    bool written = false;
    for (int i = 0; i < 4; ++i) {
        if (digits[i] == 0) {
            // A zero waits until a later digit needs it: 1005 gives one 零 for two zeros, and 1200
            // ends at 佰 with none. Leading zeros are left to the caller through startsWithZero.
            if (written)
                pendingZero = true;
            continue;
        }
        if (pendingZero)
            text += capital(0);
        pendingZero = false;
        text += capital(digits[i]) + units[i];
        written = true;
    }
    return text;
}

} // namespace

QString chineseCapitals(double amount)
{
    if (!std::isfinite(amount))
        return {};
    if (amount < 0) {
        // The sign is added after rounding, so −0.001 reads 零圆整 without 负.
        const QString size = chineseCapitals(-amount);
        return size == QStringLiteral("零圆整") ? size : QStringLiteral("负") + size;
    }
    const double whole = std::trunc(amount);
    long long integer = static_cast<long long>(whole);
    int cents = static_cast<int>(std::trunc((amount - whole) * 100 + 0.5));
    if (cents >= 100) { // 2.995 rounds up to 3 whole yuan, not to "ten jiao"
        integer += 1;
        cents -= 100;
    }

    const long long groups[4] = {integer / 1000000000000LL % 10000, integer / 100000000LL % 10000,
                                 integer / 10000LL % 10000, integer % 10000};
    static const QString words[4] = {QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万"),
                                     QStringLiteral("圆")};
    if (groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 && cents == 0)
        return QStringLiteral("零圆整");

    QString text;
    bool anyWritten = false;
    for (int i = 0; i < 4; ++i) {
        const int g = int(groups[i]);
        if (g > 0) {
            bool startsWithZero = false;
            const QString part = groupText(g, startsWithZero);
            // 100050000 splits into 0, 1, 5, 0. The 5 is really 0005, so 零 goes between: 壹亿零伍万圆整.
            if (anyWritten && startsWithZero)
                text += capital(0);
            text += part + words[i];
            anyWritten = true;
        } else if (anyWritten && (i == 1 || i == 3)) {
            // An empty 亿 or 圆 group still writes its word once something stands before it: 10000
            // gives 壹万圆整, and a 1 with twelve zeros gives 壹万亿圆整. An empty 万 group writes nothing.
            text += words[i];
        }
    }

    const int jiao = cents / 10;
    const int fen = cents % 10;
    // 0.5 gives 伍角整. Fen alone takes a 零 only after whole yuan: 5.05 gives 伍圆零伍分, 0.05 just 伍分.
    QString centsText;
    if (jiao > 0 && fen > 0)
        centsText = capital(jiao) + QStringLiteral("角") + capital(fen) + QStringLiteral("分");
    else if (jiao > 0)
        centsText = capital(jiao) + QStringLiteral("角整");
    else if (fen > 0)
        centsText = (anyWritten ? QString(capital(0)) : QString()) + capital(fen) + QStringLiteral("分");
    return text + (centsText.isEmpty() ? QStringLiteral("整") : centsText);
}

} // namespace ostrel
