#pragma once
#include <QString>
#include <QVariant>

namespace ostrel {

// How numbers are written for people: on screen, in footers, exports and printed
// layouts. Never in exponent form ("1.23457e+07" means nothing to a shop owner).

// True for a value that holds a number (any integer or floating type), null or not.
bool isNumberValue(const QVariant& value);

// Fixed decimals (0..8), rounded half away from zero on the decimal value as
// written, never on the binary double: 2.675 → "2.68", as the user would round
// it on paper. Optional thousands separators; never "-0.00".
QString fixedDecimal(double value, int decimals, bool thousandsSeparators = false);

// The shortest plain decimal that a person would have typed: up to fifteen
// significant digits (all a double holds reliably, so calculated values lose
// their binary noise: 0.1 + 0.2 → "0.3"), at most `maxDecimals` decimals,
// trailing zeros dropped. 12345678.9 → "12345678.9", 0.000001 → "0.000001",
// 5 → "5". Not-a-number and infinities give "".
QString plainNumber(double value, int maxDecimals = 8);

// Thousands separators in the whole part of a number text: "-1234567.5" → "-1,234,567.5".
QString withThousands(const QString& number);

} // namespace ostrel
