#pragma once
// The two reporting front ends every part of the game uses.
//
// SendAnalatics(Level, state): mobile-analytics event "Game Data" with
// {Level: state} and the design event "GameData:Level:state".
// ReportAdEvent: mobile-analytics "Ads" {type: action} (when that SDK exists)
// plus the game-analytics ad event. ReportAdOutcome: mobile-analytics "Ads"
// {"MaxAdsThroughRemote": {type: text}} only.

#include <string>

#include "engine/types.h"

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

}  // namespace sr
