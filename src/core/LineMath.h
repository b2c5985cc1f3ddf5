#pragma once
#include <optional>

namespace ostrel {

// The numbers of one delivery line; an absent value is an empty field.
struct LineNumbers {
    std::optional<double> quantity;     // 数量
    std::optional<double> price;        // 售价
    std::optional<double> discount;     // 折扣 (percent to charge; empty = in full)
    std::optional<double> loose;        // 散数
    std::optional<double> loosePrice;   // 散数单价
    std::optional<double> taxRate;      // 税率 (percent)
    std::optional<double> taxInclusive; // 含税单价
    std::optional<double> tax;          // 税额
    std::optional<double> amount;       // 金额
};

namespace LineMath {
// After 数量, 售价, 折扣, 散数 or 散数单价 changed: 税额 and 金额.
void recompute(LineNumbers& line);
// After 税率 changed: the price from the tax-inclusive price (two decimals), then recompute.
void taxRateChanged(LineNumbers& line);
// After 含税单价 changed: the price from it (four decimals), then recompute.
void taxInclusiveChanged(LineNumbers& line);
// The loose-piece price of a product: 售价 / 单位数量 to the cent; none when the pieces are empty or 0.
std::optional<double> loosePiecePrice(std::optional<double> price, std::optional<double> piecesPerUnit);
} // namespace LineMath

} // namespace ostrel
