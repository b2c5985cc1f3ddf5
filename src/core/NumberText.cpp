/*
 * Writes doubles as decimal text that rounds the way a reader of the number expects.
 * fixedDecimal() and plainNumber() both settle the number of decimals, let roundedDigits() round
 * on decimal characters instead of binary values, and put the sign on last. withThousands() works
 * on text that is already written.
 */
#include "core/NumberText.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace ostrel {

namespace {

QString groupThousands(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes where a multiple of three digits remains: for 1234567 before the 2 and the
        // 5.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// The integer and fraction digits of |v| rounded half away from zero to `decimals`.
void roundedDigits(double v, int decimals, std::string& intPart, std::string& frac)
{
    // Fifteen significant digits first (3 * 2.675 is 8.024999999999999, which the
    // user wrote as 8.025); then the shortest fixed text that reads back as that
    // double, so the rounding works on the decimal the user sees.
    v = QByteArray::number(std::fabs(v), 'g', 15).toDouble();
    // Fixed notation of a very large or very small double runs past 300 characters.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    const std::string s(buf, res.ptr);
    intPart = s;
    frac.clear();
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        intPart = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    // Looking at the first dropped digit is enough: 2.675 to two decimals sees the 5 and becomes
    // 2.68. This must come before resize(), which cuts that digit off or pads a short fraction
    // with zeros.
    const bool roundUp = int(frac.size()) > decimals && frac[size_t(decimals)] >= '5';
    frac.resize(size_t(decimals), '0');
    if (!roundUp)
        return;
    // Both parts are joined so a carry can cross the point: 9.995 to two decimals turns 999 into
    // 000, gains a leading 1 and splits into 10 and 00.
    std::string all = intPart + frac;
    int i = int(all.size()) - 1;
    for (; i >= 0; --i) {
        if (all[size_t(i)] == '9') {
            all[size_t(i)] = '0';
        } else {
            ++all[size_t(i)];
            break;
        }
    }
    if (i < 0)
        all.insert(all.begin(), '1');
    intPart = all.substr(0, all.size() - size_t(decimals));
    frac = all.substr(all.size() - size_t(decimals));
}

bool allZero(const std::string& s)
{
    return s.find_first_not_of('0') == std::string::npos;
}

} // namespace

bool isNumberValue(const QVariant& value)
{
    // Goes by the stored type, so a text such as "12" is not a number, and neither is a bool.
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

QString fixedDecimal(double value, int decimals, bool thousandsSeparators)
{
    if (!std::isfinite(value))
        return QString();
    // Must precede roundedDigits(), which uses the value as an index and a size; a negative one
    // would turn huge.
    decimals = std::clamp(decimals, 0, 8);
    std::string intPart, frac;
    roundedDigits(value, decimals, intPart, frac);
    QString out = QString::fromLatin1(intPart.c_str());
    if (thousandsSeparators)
        out = groupThousands(out);
    if (decimals > 0)
        out += QLatin1Char('.') + QString::fromLatin1(frac.c_str());
    // A value that rounds to nothing loses its sign: −0.004 to two decimals is 0.00.
    if (value < 0 && !(allZero(intPart) && allZero(frac)))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString plainNumber(double value, int maxDecimals)
{
    if (!std::isfinite(value))
        return QString();
    maxDecimals = std::clamp(maxDecimals, 0, 15);
    // Decimals beyond the fifteenth significant digit are noise.
    const double size = std::fabs(value);
    // 1234.5 has four integer digits, which leaves at most 11 decimals.
    const int intDigits = size >= 1 ? int(std::floor(std::log10(size))) + 1 : 0;
    int decimals = std::clamp(15 - intDigits, 0, maxDecimals);
    if (size > 0 && size < 1) // leading zeros after the point are not significant
        decimals = std::min(maxDecimals, 15 - int(std::floor(std::log10(size))) - 1);
    std::string intPart, frac;
    roundedDigits(value, decimals, intPart, frac);
    // 2.50 becomes 2.5, and 3.00 becomes 3 with no point.
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    QString out = QString::fromLatin1(intPart.c_str());
    if (!frac.empty())
        out += QLatin1Char('.') + QString::fromLatin1(frac.c_str());
    if (value < 0 && !(allZero(intPart) && allZero(frac)))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString withThousands(const QString& number)
{
    // The sign is kept out of the grouping, where it would count as a digit and turn -123 into
    // -,123. The fraction is passed through as it is: -1234567.5 gives -1,234,567.5.
    const bool negative = number.startsWith(QLatin1Char('-'));
    const qsizetype start = negative ? 1 : 0;
    qsizetype end = number.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = number.size();
    return number.left(start) + groupThousands(number.mid(start, end - start)) + number.mid(end);
}

} // namespace ostrel
