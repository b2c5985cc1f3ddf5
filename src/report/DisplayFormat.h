#pragma once

// Display formats of layout objects:
//   %2.Nn  number with thousands separators and N decimals (N = 0..8)
//   %2.Nf  number with N decimals, no separators
//   %g     shortest number text (up to 15 significant digits)
//   anything else: a date pattern (yyyy, MM or mm for month, dd; "yyyy年mm月dd日")
// Rounding is half away from zero on the decimal value as written (2.675 -> 2.68), never on the
// binary double, so what is printed matches what the user typed and summed.

#include <QString>
#include <QVariant>

namespace ostrel::report {

// Fixed decimals, half away from zero on the shortest decimal text of `v`.
QString formatDecimal(double v, int decimals, bool thousandsSeparators);

// Applies a display format to a value; values the format does not fit show unformatted
// (text that is not a number under %2.2n, for instance). An empty format shows valueToText.
QString applyDisplayFormat(const QVariant& value, const QString& format);

// True for formats this engine understands (the designer checks input with it).
bool isValidDisplayFormat(const QString& format);

} // namespace ostrel::report
