#include "widgets/GridValue.h"

namespace ostrel::GridValue {

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant& value)
{
    return isNumeric(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

QString formatNumber(double value, int decimals, bool groupDigits)
{
    QString text = QString::number(value, 'f', decimals);
    // A sum that rounds to zero is zero, not "-0.00".
    if (text.startsWith(u'-') && text.mid(1).count(u'0') + text.count(u'.') == text.size() - 1)
        text.remove(0, 1);
    if (groupDigits) {
        const bool negative = text.startsWith(u'-');
        const qsizetype start = negative ? 1 : 0;
        qsizetype end = text.indexOf(u'.');
        if (end < 0)
            end = text.size();
        for (qsizetype i = end - 3; i > start; i -= 3)
            text.insert(i, u',');
    }
    return text;
}

bool isTicked(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        return !(s.isEmpty() || s == u"0" || s == u"false" || s == u"no");
    }
    return value.toBool();
}

} // namespace ostrel::GridValue
