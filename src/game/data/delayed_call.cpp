/*
 * Waits, then runs the callback, held by value across the wait.
 */
#include "game/data/delayed_call.h"

namespace sr {

Routine DelayedCall(std::function<void()> callback, float seconds) {
    co_await WaitForSeconds(seconds);
    if (callback) callback();
}

}  // namespace sr
