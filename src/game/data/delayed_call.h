#pragma once
// A call made once after a wait of game time, for any floor of the game:
// StartRoutine(DelayedCall(cb, t)) on the behaviour that should own the wait
// (the wait ends with its owner).

#include <functional>

#include "engine/engine.h"

namespace sr {

Routine DelayedCall(std::function<void()> callback, float seconds);

}  // namespace sr
