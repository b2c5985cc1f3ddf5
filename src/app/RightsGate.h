#pragma once
#include "core/Session.h"

namespace ostrel {

// Passes, or shows the caller's refusal (title "信息", warning icon) and does nothing else.
bool passGate(const Session& session, Gate gate, const QString& refusal);

} // namespace ostrel
