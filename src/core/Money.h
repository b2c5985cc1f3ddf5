#pragma once
#include <cmath>

namespace ostrel {

// Money rounding: scale, round to the nearest integer with halves to even,
// scale back. The scaled value is what double arithmetic gives, so 0.135
// (13.500000000000002 cents) rounds up while 0.125 (exactly 12.5) rounds down.
inline double roundTo(double value, double scale)
{
    return std::nearbyint(value * scale) / scale; // the default rounding mode is to nearest, ties to even
}
inline double round2(double value)
{
    return roundTo(value, 100.0);
}
inline double round4(double value)
{
    return roundTo(value, 10000.0);
}

} // namespace ostrel
