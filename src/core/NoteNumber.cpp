/*
 * Builds the text parts of a note number, prefix and padded sequence, and the delivery-date text.
 */
#include "core/NoteNumber.h"

namespace ostrel {

bool isAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // QChar::isDigit() would also accept digits of other scripts, such as full-width ones.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString pad4(qint64 n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

QString numberPrefix(const QString& rule, const QDate& today, const QString& customPrefix)
{
    // Both rules share the month prefix; they part in ruleRestarts(), which is false for
    // Continuous.
    if (rule == NumberingRule::Monthly || rule == NumberingRule::Continuous)
        return today.toString(QStringLiteral("yyyyMM"));
    if (rule == NumberingRule::Daily)
        return today.toString(QStringLiteral("yyyyMMdd"));
    if (rule == NumberingRule::CustomPrefix)
        return customPrefix;
    // An unknown rule gets no prefix.
    return {};
}

bool ruleRestarts(const QString& rule)
{
    return rule == NumberingRule::Monthly || rule == NumberingRule::Daily;
}

QString deliveryDateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日"));
}

} // namespace ostrel
