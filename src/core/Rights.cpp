/*
 * Decides whether a stored right opens a gate; a gate value outside the three cases is refused.
 */
#include "core/Rights.h"

namespace ostrel {

bool gatePasses(Gate gate, const QString& right)
{
    switch (gate) {
    case Gate::None:
        return true;
    case Gate::Manage:
        return right == Right::Manage;
    case Gate::ManageOrFinance:
        return right == Right::Manage || right == Right::Finance;
    }
    return false;
}

} // namespace ostrel
