/*
 * Keeps a delivery line's price, tax and amount in step: both change handlers settle the price
 * first and then end in recompute().
 */
#include "core/LineMath.h"

#include "core/Money.h"

namespace ostrel::LineMath {

void recompute(LineNumbers& line)
{
    const double q = line.quantity.value_or(0);
    const double p = line.price.value_or(0);
    const double s = line.loose.value_or(0);
    const double sp = line.loosePrice.value_or(0);
    const double r = line.taxRate.value_or(0);
    double x;
    if (line.discount) {
        const double d = *line.discount;
        x = p * q * d / 100 + sp * s * d / 100;
    } else {
        x = p * q + sp * s;
    }
    // Without a rate a tax already present stays; taxRateChanged() clears it beforehand.
    if (line.taxRate)
        line.tax = round2(x * r / 100);
    // Built from the unrounded x: 4 × 0.251 at 40 % gives tax 0.40 and amount 1.41, not 1.00 +
    // 0.40.
    line.amount = line.tax ? round2(x + x * r / 100) : round2(x);
}

void taxRateChanged(LineNumbers& line)
{
    if (line.taxInclusive && line.taxRate)
        line.price = round2(*line.taxInclusive / (*line.taxRate / 100 + 1));
    if (!line.taxRate)
        line.tax.reset();
    recompute(line);
}

void taxInclusiveChanged(LineNumbers& line)
{
    // 10 at 13 % gives 8.8496 here, but 8.85 in taxRateChanged().
    if (line.taxInclusive && line.taxRate)
        line.price = round4(*line.taxInclusive / (*line.taxRate / 100 + 1));
    recompute(line);
}

std::optional<double> loosePiecePrice(std::optional<double> price, std::optional<double> piecesPerUnit)
{
    if (!piecesPerUnit || *piecesPerUnit == 0)
        return std::nullopt;
    return round2(price.value_or(0) / *piecesPerUnit);
}

} // namespace ostrel::LineMath
