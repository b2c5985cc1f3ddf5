#pragma once
#include <optional>

namespace ostrel {

// How a trading document's line turns quantity and price into 金额.
enum class AmountRule {
    // Purchases and returns: 数量 × price, plus 散数 × 散数单价 for loose pieces
    // (returns), × 折扣/100 when a discount is set (an empty 折扣 charges in full,
    // 0 charges nothing), as a delivery line's goods value; empty numbers count as 0.
    Discounted,
    // Customer orders: 数量 × 售价 to the cent, halves to the even cent, once both
    // are present; the discount is not part of an order's amount.
    WholeCents,
};

// The line's 金额 after 数量, price, 折扣 or the loose pieces changed; nullopt leaves the amount as it is.
std::optional<double> documentLineAmount(AmountRule rule, std::optional<double> quantity, std::optional<double> price,
                                         std::optional<double> discount, std::optional<double> loose = std::nullopt,
                                         std::optional<double> loosePrice = std::nullopt);

} // namespace ostrel
