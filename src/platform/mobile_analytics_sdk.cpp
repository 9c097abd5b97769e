// The mobile-analytics SDK stand-in (see mobile_analytics_sdk.h), recorded
// under sdk "mobileanalytics".

#include "platform/mobile_analytics_sdk.h"

#include <stdexcept>

#include "platform/platform.h"

namespace sr {

// Accepts an event only if its parameters are texts or nested maps, then records it. The check
// comes first, so rejected parameters throw without leaving a record.
bool IsEventParams(const nlohmann::json& params) {
    if (!params.is_object()) return false;
    // Iterating a JSON object visits its values. {"a": {"b": "x"}} passes, {"a": 3} fails, and an
    // empty map passes.
    for (const auto& v : params)
        if (!v.is_string() && !IsEventParams(v)) return false;
    return true;
}

void MobileAnalyticsSdk::LogEvent(const std::string& name, const EventParams& params) {
    if (!IsEventParams(params))
        throw std::invalid_argument("mobile analytics event \"" + name +
                                    "\": parameters must map texts to texts or maps, got " +
                                    params.dump());
    platform_.events().Record("mobileanalytics", "event", {{"name", name}, {"params", params}});
}

}  // namespace sr
