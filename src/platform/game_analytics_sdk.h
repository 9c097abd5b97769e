#pragma once
// The game-analytics SDK stand-in: design, progression and ad events, and the
// remote configuration it fetches after it starts.
//
// - Every event is recorded in the event log (sdk "gameanalytics"); events
//   sent before Initialize are still recorded, marked "initialized": false.
// - Remote configuration becomes ready the configured delay (unscaled
//   seconds) after Initialize; until then every lookup answers its default.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sr {

class Platform;

enum class GAProgressionStatus { Start, Complete, Fail };
enum class GAAdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class GAAdType { RewardedVideo, Interstitial, Banner, AppOpen };
const char* GAProgressionStatusName(GAProgressionStatus s);  // "Start", ...
const char* GAAdActionName(GAAdAction a);                    // "Clicked", ...
const char* GAAdTypeName(GAAdType t);                        // "RewardedVideo", ...

class GameAnalyticsSdk {
public:
    explicit GameAnalyticsSdk(Platform& platform) : platform_(platform) {}

    void Initialize();
    bool IsInitialized() const { return initializedAt_.has_value(); }

    void NewDesignEvent(const std::string& eventId);
    void NewProgressionEvent(GAProgressionStatus status, const std::string& progression);
    void NewAdEvent(GAAdAction action, GAAdType type, const std::string& sdkName,
                    const std::string& placement);

    // The remote value of `key` as text, or `defaultValue` while the remote
    // configuration is not ready or has no such key.
    std::string GetRemoteConfigsValueAsString(const std::string& key,
                                              const std::string& defaultValue);
    // Polled every frame by the start-up scene: logged only when the answer changes.
    bool IsRemoteConfigsReady();

private:
    bool Ready() const;
    void RecordEvent(const char* kind, nlohmann::json fields);

    Platform& platform_;
    std::optional<double> initializedAt_;
    std::optional<bool> lastReadyAnswer_;
};

}  // namespace sr
