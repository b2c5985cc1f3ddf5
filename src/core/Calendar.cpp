/*
 * Turns a date into its Chinese weekday name or its eight-digit folder name; both are empty for an
 * invalid date.
 */
#include "core/Calendar.h"

namespace ostrel {

QString weekdayName(const QDate& date)
{
    // Qt numbers Monday = 1 … Sunday = 7.
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    if (!date.isValid())
        return {};
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

QString dayFolderName(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace ostrel
