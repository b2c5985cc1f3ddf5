/*
 * Asks the session about a gate and shows the refusal when it fails.
 */
#include "app/RightsGate.h"

#include "widgets/Prompter.h"

namespace ostrel {

bool passGate(const Session& session, Gate gate, const QString& refusal)
{
    if (session.passes(gate))
        return true;
    Prompter::current().refuse(refusal);
    return false;
}

} // namespace ostrel
