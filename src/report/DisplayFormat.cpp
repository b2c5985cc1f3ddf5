#include "report/DisplayFormat.h"

#include "report/Expression.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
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
    nf.decimals = m.captured(1).isEmpty() ? (nf.kind == 'g' ? 0 : 2) : m.captured(1).toInt();
    if (nf.decimals > 8)
        return std::nullopt;
    return nf;
}

QString groupThousands(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Delphi-style patterns write the month as "mm"; with no hours in the pattern "m" can only
// mean month, so map it to Qt's "M".
QString qtDatePattern(const QString& pattern)
{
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
    if (!std::isfinite(v))
        return QString();
    decimals = std::clamp(decimals, 0, 8);
    // Calculated values carry binary noise: 3 * 2.675 is 8.024999999999999. Fifteen
    // significant digits is all a double holds reliably, so cut there first (as spreadsheets
    // do); 8.025 is what the user wrote on paper.
    v = QByteArray::number(v, 'g', 15).toDouble();
    // Shortest fixed text that reads back as the same double: 2.675 stays "2.675", so the
    // rounding below works on the decimal value the user sees, not on 2.67499999...
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.erase(0, 1);
    }
    std::string intPart = s, frac;
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        intPart = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    bool roundUp = int(frac.size()) > decimals && frac[decimals] >= '5';
    frac.resize(decimals, '0');
    if (roundUp) {
        std::string all = intPart + frac;
        int i = int(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
        }
        if (i < 0)
            all.insert(all.begin(), '1');
        intPart = all.substr(0, all.size() - decimals);
        frac = all.substr(all.size() - decimals);
    }
    const bool isZero =
        intPart.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    QString out = QString::fromLatin1(intPart.c_str());
    if (thousandsSeparators)
        out = groupThousands(out);
    if (decimals > 0)
        out += QLatin1Char('.') + QString::fromLatin1(frac.c_str());
    if (negative && !isZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool isValidDisplayFormat(const QString& format)
{
    if (format.isEmpty())
        return true;
    if (format.startsWith(QLatin1Char('%')))
        return parseNumberFormat(format).has_value();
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
        const auto num = toNumber(value);
        if (!nf || !num)
            return valueToText(value);
        switch (nf->kind) {
        case 'n':
            return formatDecimal(*num, nf->decimals, true);
        case 'f':
            return formatDecimal(*num, nf->decimals, false);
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
