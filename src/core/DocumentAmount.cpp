#include "core/DocumentAmount.h"

#include "core/Money.h"

namespace ostrel {

std::optional<double> documentLineAmount(AmountRule rule, std::optional<double> quantity, std::optional<double> price,
                                         std::optional<double> discount, std::optional<double> loose,
                                         std::optional<double> loosePrice)
{
    switch (rule) {
    case AmountRule::Discounted: {
        const double full = quantity.value_or(0) * price.value_or(0) + loose.value_or(0) * loosePrice.value_or(0);
        return discount ? full * *discount / 100 : full;
    }
    case AmountRule::WholeCents:
        if (!quantity || !price)
            return std::nullopt;
        return round2(*quantity * *price);
    }
    return std::nullopt;
}

} // namespace ostrel
