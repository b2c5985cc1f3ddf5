#pragma once
// The signed-in user lives in core so that every subsystem can take it.
#include "core/Session.h"
