#pragma once
#include <QString>
#include <QVariant>

namespace ostrel {

// How the grid reads the values in its cells; shared by its editors, footer and ticks.
namespace GridValue {

bool isNumeric(const QVariant& value);
bool isInteger(const QVariant& value);
// Fixed decimals, optionally with thousands separators; never "-0.00".
QString formatNumber(double value, int decimals, bool groupDigits);
// Thousands separators added to a number text.
QString groupDigits(const QString& number);
// A tick cell's value: null, 0, false, "", "0", "false" and "no" are unticked.
bool isTicked(const QVariant& value);

} // namespace GridValue

} // namespace ostrel
