#pragma once
#include <QString>
#include <optional>

namespace ostrel {

// How much of a line moves in or out of stock, the same on the way out and on the
// way back: 数量 plus the loose pieces as a fraction of a unit, to the cent. An
// empty 数量 counts as 0; loose pieces without a usable 单位数量 (empty or 0) add
// nothing. A line with neither 数量 nor 散数 moves nothing (nullopt).
std::optional<double> lineStockQuantity(std::optional<double> quantity, std::optional<double> loose,
                                        std::optional<double> piecesPerUnit);

// A line belongs to a note when it has a quantity or loose pieces: 数量 or 散数 not zero. A
// negative one is goods taken back: it prints, is saved, comes back into stock and counts in
// every sum like any other line.
bool lineHasQuantity(std::optional<double> quantity, std::optional<double> loose);

} // namespace ostrel
