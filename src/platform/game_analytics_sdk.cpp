// The game-analytics SDK stand-in (see game_analytics_sdk.h), recorded under
// sdk "gameanalytics".

#include "platform/game_analytics_sdk.h"

#include "platform/platform.h"

namespace sr {

// Turns analytics calls into event log records and answers remote configuration lookups from the
// platform settings. The name functions supply the texts for progression and ad records, and
// design, progression and ad events pass through one helper that marks those sent too early.
// Initialize stamps the time from which readiness is measured, so both configuration queries
// report not ready until it has run and the configured delay has passed.
const char* GAProgressionStatusName(GAProgressionStatus s) {
    switch (s) {
        case GAProgressionStatus::Start:
            return "Start";
        case GAProgressionStatus::Complete:
            return "Complete";
        case GAProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, so the caller still
    // gets a usable text.
    return "Start";
}

const char* GAAdActionName(GAAdAction a) {
    switch (a) {
        case GAAdAction::Clicked:
            return "Clicked";
        case GAAdAction::Show:
            return "Show";
        case GAAdAction::FailedShow:
            return "FailedShow";
        case GAAdAction::RewardReceived:
            return "RewardReceived";
        case GAAdAction::Request:
            return "Request";
        case GAAdAction::Loaded:
            return "Loaded";
    }
    return "Show";
}

const char* GAAdTypeName(GAAdType t) {
    switch (t) {
        case GAAdType::RewardedVideo:
            return "RewardedVideo";
        case GAAdType::Interstitial:
            return "Interstitial";
        case GAAdType::Banner:
            return "Banner";
        case GAAdType::AppOpen:
            return "AppOpen";
    }
    return "Interstitial";
}

void GameAnalyticsSdk::Initialize() {
    const bool again = initializedAt_.has_value();
    // Only the first call stamps the time. A repeated call is recorded with alreadyInitialized
    // true but does not restart the remote configuration delay.
    if (!again) initializedAt_ = platform_.now();
    platform_.events().Record("gameanalytics", "init", {{"alreadyInitialized", again}});
}

void GameAnalyticsSdk::RecordEvent(const char* kind, nlohmann::json fields) {
    // The field is added only when it is false, so a record without it was sent after Initialize.
    // The fields must be a JSON object here, since a string key cannot be set on an array or a
    // text.
    if (!IsInitialized()) fields["initialized"] = false;
    platform_.events().Record("gameanalytics", kind, std::move(fields));
}

void GameAnalyticsSdk::NewDesignEvent(const std::string& eventId) {
    RecordEvent("design", {{"eventId", eventId}});
}

void GameAnalyticsSdk::NewProgressionEvent(GAProgressionStatus status,
                                           const std::string& progression) {
    RecordEvent("progression",
                {{"status", GAProgressionStatusName(status)}, {"progression", progression}});
}

void GameAnalyticsSdk::NewAdEvent(GAAdAction action, GAAdType type, const std::string& sdkName,
                                  const std::string& placement) {
    RecordEvent("ad", {{"action", GAAdActionName(action)},
                       {"adType", GAAdTypeName(type)},
                       {"network", sdkName},
                       {"placement", placement}});
}

bool GameAnalyticsSdk::Ready() const {
    // The first test keeps the empty optional from being read before Initialize. The small
    // tolerance absorbs rounding: started at 10.0 with a delay of 2.0, the answer is true from
    // 12.0 even if the sum of frame times lands a hair below it.
    return initializedAt_ &&
           platform_.now() + 1e-9 >= *initializedAt_ + platform_.settings().remoteConfigReadyAfter;
}

std::string GameAnalyticsSdk::GetRemoteConfigsValueAsString(const std::string& key,
                                                            const std::string& defaultValue) {
    const bool ready = Ready();
    const auto& values = platform_.settings().remoteConfig;
    auto it = values.find(key);
    // A key present in the settings still counts as not found until the configuration is ready.
    // The record carries both flags, so a default given too early (ready false) can be told from
    // one given for a missing key (ready true, found false).
    const bool found = ready && it != values.end();
    std::string value = found ? it->second : defaultValue;
    platform_.events().Record("gameanalytics", "remoteConfig",
                              {{"key", key},
                               {"default", defaultValue},
                               {"value", value},
                               {"ready", ready},
                               {"found", found}});
    return value;
}

bool GameAnalyticsSdk::IsRemoteConfigsReady() {
    const bool ready = Ready();
    // An empty optional differs from both true and false, so the first poll is logged whatever its
    // answer. Polls answering false, false, true leave two records.
    if (lastReadyAnswer_ != ready) {
        lastReadyAnswer_ = ready;
        platform_.events().Record("gameanalytics", "remoteConfigReady", {{"ready", ready}});
    }
    return ready;
}

}  // namespace sr
