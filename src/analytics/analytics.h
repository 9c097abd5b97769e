#pragma once
// The two reporting front ends every part of the game uses.
//
// SendAnalatics(Level, state): mobile-analytics event "Game Data" with
// {Level: state} and the design event "GameData:Level:state".
// ReportAdEvent: mobile-analytics "Ads" {type: action} (when that SDK exists)
// plus the game-analytics ad event. ReportAdOutcome: mobile-analytics "Ads"
// {"MaxAdsThroughRemote": {type: text}} only.

#include <string>

#include "engine/engine.h"

namespace sr {

enum class AdAction : int { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
SR_ENUM_NAMES(AdAction, "Clicked", "Show", "FailedShow", "RewardReceived", "Request", "Loaded");

enum class AdType : int { RewardedVideo, Interstitial, Banner };
SR_ENUM_NAMES(AdType, "RewardedVideo", "Interstitial", "Banner");

enum class ProgressionStatus : int { Start, Complete, Fail };
SR_ENUM_NAMES(ProgressionStatus, "Start", "Complete", "Fail");

class AnalyticsManager {
public:
    static void SendAnalatics(const std::string& Level, const std::string& state);
    static void SendAnalatics(const std::string& Level, const std::string& state,
                              const std::string& state2);
    // The game-analytics progression event.
    static void Progression(ProgressionStatus status, const std::string& name);
};

class EventReporting {
public:
    static void ReportAdEvent(AdAction action, AdType type, const std::string& sdkName,
                              const std::string& placement);
    static void ReportAdOutcome(AdType type, const std::string& failOrSHow);
};

// Starts the game-analytics SDK before its first frame.
class StartAnalytics : public Behaviour {
public:
    static void Describe(TypeInfo<StartAnalytics>&) {}

protected:
    void Start() override;
};

// Starts the social SDK and reports the app's activation; offline, it checks
// again every 60 s of real time until the network is there.
class InitializeSocialSdk : public Behaviour {
public:
    void CheckInternetThenCall();
    void InitializeHere();
    static void Describe(TypeInfo<InitializeSocialSdk>& t);

protected:
    void Start() override;

private:
    Routine CallAfterDelay();
};

// A loading-screen placeholder: hides its own object before its first frame.
class LoadScreenWithNativeAd : public Behaviour {
public:
    static void Describe(TypeInfo<LoadScreenWithNativeAd>&) {}

protected:
    void Start() override;
    void Update() override {}
};

}  // namespace sr
