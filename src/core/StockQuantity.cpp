/*
 * Folds a line's whole and loose counts into one stock figure, and separately tests whether either
 * is non-zero.
 */
#include "core/StockQuantity.h"

#include "core/Money.h"

namespace ostrel {

std::optional<double> lineStockQuantity(std::optional<double> quantity, std::optional<double> loose,
                                        std::optional<double> piecesPerUnit)
{
    if (!quantity && !loose)
        return std::nullopt;
    double pieces = 0;
    // 2 units plus 7 loose at 12 per unit: 7/12 rounds to 0.58, giving 2.58.
    if (loose && piecesPerUnit && *piecesPerUnit != 0)
        pieces = round2(*loose / *piecesPerUnit);
    return quantity.value_or(0) + pieces;
}

bool lineHasQuantity(std::optional<double> quantity, std::optional<double> loose)
{
    // Tested separately, so 1 unit with -12 loose still counts though they may cancel out.
    return (quantity && *quantity != 0) || (loose && *loose != 0);
}

} // namespace ostrel
