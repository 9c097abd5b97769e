// The reporting front ends and the SDK start-up components.
//
// - SendAnalatics reports to both analytics SDKs: the mobile-analytics event
//   "Game Data" with a one-pair map, and the design event "GameData:" + the
//   texts joined by ':'.
// - A missing mobile-analytics instance skips that half only.
// - Ad events: mobile-analytics "Ads" {type: action} plus the game-analytics
//   ad event; ad outcomes go to mobile analytics alone.

#include "analytics/analytics.h"

#include <stdexcept>

#include "engine/log.h"
#include "platform/platform.h"

namespace sr {

SR_COMPONENT(StartAnalytics);
SR_COMPONENT(InitializeSocialSdk);
SR_COMPONENT(LoadScreenWithNativeAd);

namespace {
// Without a default case the compiler can warn when a status is added. Fail leaves the switch and
// shares the final return, so a value outside the enum is also sent as Fail.
GAProgressionStatus ToSdk(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return GAProgressionStatus::Start;
        case ProgressionStatus::Complete:
            return GAProgressionStatus::Complete;
        case ProgressionStatus::Fail:
            break;
    }
    return GAProgressionStatus::Fail;
}
GAAdAction ToSdk(AdAction a) {
    // The cast carries the number over, not the name: Show is 1 here and becomes whatever the SDK
    // enum has at 1. Adding or moving an entry on one side alone would silently mislabel events.
    return static_cast<GAAdAction>(static_cast<int>(a));  // same order, same names
}
GAAdType ToSdk(AdType t) {
    return static_cast<GAAdType>(static_cast<int>(t));
}
void LogMobile(const std::string& name, const EventParams& params) {
    // Without the SDK the event is dropped, not queued for later.
    if (MobileAnalyticsSdk* sdk = Platform::Get().mobileAnalytics()) sdk->LogEvent(name, params);
}
}  // namespace

void AnalyticsManager::SendAnalatics(const std::string& Level, const std::string& state) {
    // The level text is the key, not a value: ("Level 3", "Win") gives {"Level 3": "Win"} and
    // "GameData:Level 3:Win". A ':' inside either text would add a further part to the design
    // event.
    LogMobile("Game Data", EventParams{{Level, state}});
    Platform::Get().gameAnalytics().NewDesignEvent("GameData:" + Level + ":" + state);
}

void AnalyticsManager::SendAnalatics(const std::string& Level, const std::string& state,
                                     const std::string& state2) {
    // The third text nests one map deeper, giving {Level: {state: state2}}, while the design event
    // stays flat with one more part.
    LogMobile("Game Data", EventParams{{Level, EventParams{{state, state2}}}});
    Platform::Get().gameAnalytics().NewDesignEvent("GameData:" + Level + ":" + state + ":" +
                                                   state2);
}

void AnalyticsManager::Progression(ProgressionStatus status, const std::string& name) {
    Platform::Get().gameAnalytics().NewProgressionEvent(ToSdk(status), name);
}

void EventReporting::ReportAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                   const std::string& placement) {
    // One map serves both the event and the log line, for example {"Interstitial": "Show"}.
    // Network and placement go to game analytics only.
    const EventParams params{{EnumName(type), EnumName(action)}};
    LogMobile("Ads", params);
    Platform::Get().gameAnalytics().NewAdEvent(ToSdk(action), ToSdk(type), sdkName, placement);
    Debug::Log("Ads : " + params.dump());
}

// Shares the event name "Ads" with ReportAdEvent; the fixed outer key tells the two apart, as in
// {"MaxAdsThroughRemote": {"RewardedVideo": "MaxRewardedShow"}}.
void EventReporting::ReportAdOutcome(AdType type, const std::string& failOrSHow) {
    LogMobile("Ads",
              EventParams{{"MaxAdsThroughRemote", EventParams{{EnumName(type), failOrSHow}}}});
}

// ---- start-up components ------------------------------------------------------------

void StartAnalytics::Start() {
    Platform::Get().gameAnalytics().Initialize();
}

void InitializeSocialSdk::Describe(TypeInfo<InitializeSocialSdk>& t) {
    t.method("CheckInternetThenCall", &InitializeSocialSdk::CheckInternetThenCall)
        .method("InitializeHere", &InitializeSocialSdk::InitializeHere);
}

void InitializeSocialSdk::Start() {
    CheckInternetThenCall();
}

void InitializeSocialSdk::CheckInternetThenCall() {
    if (Platform::Get().connectivity().IsReachable())
        InitializeHere();
    else
        StartRoutine(CallAfterDelay());
}

Routine InitializeSocialSdk::CallAfterDelay() {
    // Real time, so a paused or slowed game does not stretch the wait. The routine ends after the
    // check below, which starts a new one if still offline, so a chain of checks has one wait
    // pending at a time.
    co_await WaitForSecondsRealtime(60);
    CheckInternetThenCall();
}

void InitializeSocialSdk::InitializeHere() {
    try {
        SocialSdk& social = Platform::Get().social();
        // Activation needs an initialized SDK, so it runs now or from the Init callback. That
        // callback captures nothing and fetches the SDK again, so it does not depend on this
        // component still existing.
        if (social.IsInitialized())
            social.ActivateApp();
        else
            social.Init([] { Platform::Get().social().ActivateApp(); });
    } catch (const std::exception& e) {
        Debug::LogError(std::string("social SDK: ") + e.what());
    }
}

void LoadScreenWithNativeAd::Start() {
    gameObject().SetActive(false);
}

}  // namespace sr
