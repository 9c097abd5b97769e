#pragma once
// The mobile-analytics SDK stand-in: named events with a parameter map whose
// values are texts or further maps of the same kind. Its instance may be
// absent (platform settings "mobileAnalytics": {"present": false}); the game
// asks Platform::mobileAnalytics() and skips it when null.
//
//     if (auto* sdk = Platform::Get().mobileAnalytics())
//         sdk->LogEvent("Game Data", {{"LVL_3", "Start"}});

#include <nlohmann/json.hpp>
#include <string>

namespace sr {

class Platform;

// String keys to texts or nested parameter maps.
using EventParams = nlohmann::json;

class MobileAnalyticsSdk {
public:
    explicit MobileAnalyticsSdk(Platform& platform) : platform_(platform) {}

    // Throws std::invalid_argument when `params` is not a map of texts and maps:
    // that is a mistake in the calling code, not in the player's data.
    void LogEvent(const std::string& name, const EventParams& params);

private:
    Platform& platform_;
};

// Whether `params` is a map whose values are texts or maps of the same kind.
bool IsEventParams(const nlohmann::json& params);

}  // namespace sr
