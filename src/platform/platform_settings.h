#pragma once
// How the phone's services behave in this process: network, ping, remote
// values, device, and how each ad network fills and plays its ads.
//
// - One JSON document sets them (docs/platform.md); a document is applied over
//   the current settings, so a partial document changes only what it names.
// - A document with a mistake (unknown key, wrong type, bad address) changes
//   nothing and throws ContentError naming the source and the JSON path.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sr {

enum class Reachability { None, Wifi, Cellular };
const char* ReachabilityName(Reachability r);

enum class AdKind { Interstitial, Rewarded, Banner, AppOpen };
const char* AdKindName(AdKind kind);  // "interstitial", "rewarded", "banner", "appOpen"

enum class RewardedOutcome { Complete, CloseEarly };

// Error codes the ad stand-ins report in their failure callbacks.
namespace AdErrorCode {
constexpr int Unspecified = -1;
constexpr int NotInitialized = -5;
constexpr int AlreadyShowing = -23;
constexpr int NotReady = -24;
constexpr int NoNetwork = -1009;
constexpr int DisplayFailed = -4205;
constexpr int NoFill = 204;
}  // namespace AdErrorCode
// "NoFill", "NoNetwork", ...; "Error <code>" for a code without a name.
std::string AdErrorName(int code);

// How one ad unit behaves once every settings layer is applied.
struct AdBehaviour {
    bool fill = true;                     // a load succeeds
    int failFirst = 0;                    // this many loads of the unit fail before `fill` applies
    double loadDelay = 1.0;               // seconds from the load call to its callback
    int errorCode = AdErrorCode::NoFill;  // reported by a failed load
    bool displayFails = false;            // a show reports display failed instead
    int displayErrorCode = AdErrorCode::DisplayFailed;
    RewardedOutcome rewardedOutcome = RewardedOutcome::Complete;
    double length = 5.0;     // seconds a full-screen ad stays on screen
    double closeAfter = -1;  // closeEarly: seconds until the player closes it; < 0: half the length
    bool clicks = false;     // the player taps the ad right after it appears

    double EarlyCloseTime() const { return closeAfter < 0 ? length / 2 : closeAfter; }
};

// One settings layer; unset fields fall through to the layer below.
struct AdBehaviourPatch {
    std::optional<bool> fill;
    std::optional<int> failFirst;
    std::optional<double> loadDelay;
    std::optional<int> errorCode;
    std::optional<bool> displayFails;
    std::optional<int> displayErrorCode;
    std::optional<RewardedOutcome> rewardedOutcome;
    std::optional<double> length;
    std::optional<double> closeAfter;
    std::optional<bool> clicks;

    void ApplyTo(AdBehaviour& b) const;
};

struct AdNetworkSettings {
    double initDelay = 0.5;  // seconds from initialise to the initialised callback
    AdBehaviourPatch all;    // every unit of the network
    std::map<AdKind, AdBehaviourPatch> kinds;
    std::map<std::string, AdBehaviourPatch> units;  // by ad unit id

    // Built-in defaults, then `all`, then the kind's layer, then the unit's.
    AdBehaviour Resolve(AdKind kind, const std::string& unitId) const;
};

struct CalendarDate {
    int year = 2026, month = 1, day = 1;
    bool operator==(const CalendarDate&) const = default;
};

struct PlatformSettings {
    Reachability reachability = Reachability::Wifi;

    std::string pingTarget = "8.8.8.8";
    int pingReplyMs = 40;
    bool pingAnswers = true;
    bool realPing = false;  // spawn /bin/ping instead of simulating the answer

    double remoteConfigReadyAfter = 0.5;  // seconds after the game-analytics SDK starts
    std::map<std::string, std::string> remoteConfig;
    std::map<std::string, bool> remoteSettings;  // the engine's remote switches

    // Device values given by a document; the engine's device info keeps the rest.
    std::optional<int> deviceMemoryMB;
    std::optional<std::string> deviceModel;
    std::optional<int> refreshRate;
    std::string culture = "en-US";
    std::optional<CalendarDate> date;  // fixed "today"; none: the machine's local date

    bool mobileAnalyticsPresent = true;
    double socialInitDelay = 0.2;

    AdNetworkSettings mediation;
    AdNetworkSettings secondNetwork;

    // false: the game asks for no interstitial at all (between levels, in
    // play); banners and rewarded videos go on. For runs that want the
    // screens without an ad over them.
    bool interstitials = true;
};

// Applies `doc` over `settings`; on a mistake throws ContentError naming
// `source` and the JSON path, leaving `settings` unchanged.
void ApplyPlatformSettings(PlatformSettings& settings, const nlohmann::json& doc,
                           const std::string& source);

// Dotted-quad IPv4 address: four decimal parts 0-255 without leading zeros.
bool IsValidIPv4(std::string_view text);

// Cultures whose short date the device can show ("en-US" writes 12/23/2026).
bool IsKnownCulture(std::string_view culture);
std::string FormatShortDate(const CalendarDate& date, std::string_view culture);

}  // namespace sr
