/*
 * Turns a value into display text by a format that is either a % number format or a date pattern.
 * applyDisplayFormat decides by the first character, then falls back to the unformatted value
 * whenever value and format do not fit, so it reports no errors. Number and text conversion come
 * from toNumber and valueToText, which the expression code shares.
 */
#include "report/DisplayFormat.h"

#include "core/NumberText.h"
#include "report/Expression.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace ostrel::report {

namespace {

struct NumberFormat {
    char kind = 0;
    int decimals = 0;
}; // 'n', 'f' or 'g'

std::optional<NumberFormat> parseNumberFormat(const QString& format)
{
    static const QRegularExpression re(QStringLiteral("^%(?:\\d+)?(?:\\.(\\d))?([nfgNFG])$"));
    const auto m = re.match(format.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    NumberFormat nf;
    nf.kind = m.captured(2).toLower().at(0).toLatin1();
    // The width before the point is accepted but not used, so "%3n" still gets the default of 2
    // decimals, and "%.0f" gets 0.
    nf.decimals = m.captured(1).isEmpty() ? (nf.kind == 'g' ? 0 : 2) : m.captured(1).toInt();
    if (nf.decimals > 8)
        return std::nullopt;
    return nf;
}

// Delphi-style patterns write the month as "mm"; with no hours in the pattern "m" can only
// mean month, so map it to Qt's "M".
QString qtDatePattern(const QString& pattern)
{
    // With an hour in the pattern it goes to Qt unchanged, where "mm" means minutes and the month
    // must be written "MM".
    if (pattern.contains(QLatin1Char('h'), Qt::CaseInsensitive))
        return pattern;
    QString p = pattern;
    p.replace(QLatin1Char('m'), QLatin1Char('M'));
    p.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    p.replace(QLatin1String("DD"), QLatin1String("dd"));
    return p;
}

} // namespace

QString formatDecimal(double v, int decimals, bool thousandsSeparators)
{
    return fixedDecimal(v, decimals, thousandsSeparators);
}

bool isValidDisplayFormat(const QString& format)
{
    if (format.isEmpty())
        return true;
    if (format.startsWith(QLatin1Char('%')))
        return parseNumberFormat(format).has_value();
    // This searches rather than matching the whole text, so literals such as 年 may surround the
    // date part. A pattern of hours alone, "hh", is refused.
    static const QRegularExpression datePart(QStringLiteral("yy|[mM]{1,4}|[dD]{1,4}"));
    return datePart.match(format).hasMatch();
}

QString applyDisplayFormat(const QVariant& value, const QString& format)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (format.isEmpty())
        return valueToText(value);
    if (format.startsWith(QLatin1Char('%'))) {
        const auto nf = parseNumberFormat(format);
        // Text holding a plain number is formatted too: "12.5" under %.2f gives "12.50".
        const auto num = toNumber(value);
        if (!nf || !num)
            return valueToText(value);
        switch (nf->kind) {
        case 'n':
            return formatDecimal(*num, nf->decimals, true);
        case 'f':
            return formatDecimal(*num, nf->decimals, false);
        // Passing the number instead of the original value means text such as "007" loses its
        // leading zeros.
        default:
            return valueToText(*num);
        }
    }
    const QString pattern = qtDatePattern(format);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(pattern);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(pattern);
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (dt.isValid())
            return dt.toString(pattern);
        // Catches text that starts with an ISO date but goes on with something that is no ISO
        // time: "2024-03-05 late" still prints its date.
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (d.isValid())
            return d.toString(pattern);
        return value.toString();
    }
    default:
        return valueToText(value);
    }
}

} // namespace ostrel::report
