#pragma once
// The error guard of the ad code.
//
// - Every guarded ad operation catches what it throws and hands the message,
//   with the context text "function not set", to the exception-report hook.
// - The hook only keeps the last report (tests read it); nothing else
//   happens, so a failing ad call never stops the game.

#include <exception>
#include <string>
#include <utility>

#include "engine/world.h"

namespace sr {

class AdExceptionReport {
public:
    static void Report(const std::string& message, const std::string& context);
    static int count() { return count_; }
    static const std::string& lastMessage() { return lastMessage_; }
    static const std::string& lastContext() { return lastContext_; }
    static void Reset();

private:
    static inline WorldLocal<int> count_{0};
    static inline WorldLocal<std::string> lastMessage_;
    static inline WorldLocal<std::string> lastContext_;
};

// Runs `body`; an error it throws goes to the report hook.
template <class F>
void GuardAdCall(F&& body) {
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        AdExceptionReport::Report(e.what(), "function not set");
    } catch (...) {
        AdExceptionReport::Report("unknown error", "function not set");
    }
}

}  // namespace sr
