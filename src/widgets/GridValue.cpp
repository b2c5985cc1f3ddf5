/*
 * Classifies cell values and formats numbers, leaving number recognition and formatting to the
 * helpers in NumberText.
 */
#include "widgets/GridValue.h"

#include "core/NumberText.h"

namespace ostrel::GridValue {

bool isNumeric(const QVariant& value)
{
    return isNumberValue(value);
}

bool isInteger(const QVariant& value)
{
    // Goes by the stored type, not the value: a double holding 3.0 is not an integer here.
    return isNumeric(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

QString formatNumber(double value, int decimals, bool groupDigits)
{
    return fixedDecimal(value, decimals, groupDigits);
}

QString groupDigits(const QString& number)
{
    return withThousands(number);
}

bool isTicked(const QVariant& value)
{
    if (value.isNull())
        return false;
    // Strings are handled apart because QVariant::toBool() would take "no" or a padded " 0 " as
    // true.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        return !(s.isEmpty() || s == u"0" || s == u"false" || s == u"no");
    }
    return value.toBool();
}

} // namespace ostrel::GridValue
