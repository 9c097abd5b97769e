#pragma once
// What the two ad-network stand-ins share: the records their callbacks carry,
// banners, the full-screen ad on screen, and the machinery that loads, fills
// and plays ads as the platform settings say.
//
// - A load finishes after its unit's load delay; a load while the unit is
//   loading or loaded is ignored. Loads fail while the device is offline.
// - Callbacks never run inside the call that caused them: they are queued and
//   delivered from the platform's per-frame pump, in the order they happened.
// - Showing consumes the loaded ad. One full-screen ad at a time, across both
//   networks; a second show reports display failed.
// - The full-screen ad is a timed state on the unscaled clock: it ends after
//   its length (a rewarded one with reward received, then hidden), or earlier
//   when the player closes it (hidden only, no reward).

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "platform/platform_settings.h"

namespace sr {

class Platform;

using CallbackId = uint64_t;

struct AdInfo {
    std::string network;  // the network that served the ad
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    std::string placement;
};

struct AdError {
    int code = 0;
    std::string name;  // AdErrorName(code)
    std::string message;
};

struct AdReward {
    std::string label = "reward";
    int amount = 1;
};

enum class AdEventType {
    Loaded,
    LoadFailed,
    Displayed,
    DisplayFailed,
    Clicked,
    Hidden,
    RewardReceived
};
const char* AdEventName(AdEventType type);  // "loaded", "loadFailed", ...

struct AdEvent {
    AdEventType type = AdEventType::Loaded;
    AdInfo info;
    AdError error;    // LoadFailed, DisplayFailed
    AdReward reward;  // RewardReceived
};

enum class BannerPosition {
    TopCenter,
    TopLeft,
    TopRight,
    Centered,
    BottomCenter,
    BottomLeft,
    BottomRight
};
const char* BannerPositionName(BannerPosition p);

struct BannerView {
    std::string network;
    std::string unitId;
    BannerPosition position = BannerPosition::BottomCenter;
    Color background{0, 0, 0, 0};
    bool loaded = false;
    bool visible = false;  // asked to show; drawn once loaded
};

// The full-screen ad on screen, as the window draws it.
struct FullScreenAdView {
    std::string network;
    std::string sdk;  // "mediation" or "secondnetwork"
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    double length = 0;       // seconds
    double secondsLeft = 0;  // of the length
};

namespace detail {

// One ad network's loads, ready units, banners and callbacks.
class AdNetworkCore {
public:
    AdNetworkCore(Platform& platform, std::string sdk, std::string network,
                  AdNetworkSettings PlatformSettings::*settings);

    const std::string& sdk() const { return sdk_; }
    const std::string& network() const { return network_; }

    void Initialize(std::function<void()> onInitialized, nlohmann::json fields);
    bool initialized() const { return initialized_; }

    void Load(AdKind kind, const std::string& unitId);
    bool IsReady(AdKind kind, const std::string& unitId);
    void Show(AdKind kind, const std::string& unitId, const std::string& placement);

    void CreateBanner(const std::string& unitId, BannerPosition position);
    void ShowBanner(const std::string& unitId);
    void HideBanner(const std::string& unitId);
    void DestroyBanner(const std::string& unitId);
    void SetBannerBackground(const std::string& unitId, const Color& color);
    const BannerView* banner(const std::string& unitId) const;
    std::vector<BannerView> banners() const;

    CallbackId Listen(std::optional<AdKind> kind, AdEventType type,
                      std::function<void(const AdEvent&)> callback);
    void Unlisten(CallbackId id);

    // Platform use ---------------------------------------------------------------
    // Finishes the initialisation and the loads that are due by `now`.
    void Advance(double now);
    // The full-screen ad of this network ended: reward (if earned), then hidden.
    void FullScreenEnded(const AdInfo& info, bool rewarded);
    void Clicked(const AdInfo& info);

private:
    struct Unit {
        bool ready = false;
        bool loading = false;
        double due = 0;
        uint64_t order = 0;  // load start order, so loads due together finish in call order
        int loadsFinished = 0;
        std::optional<bool> lastReadyAnswer;
    };
    struct Listener {
        CallbackId id;
        std::optional<AdKind> kind;
        AdEventType type;
        std::function<void(const AdEvent&)> callback;
    };
    struct Banner {
        BannerView view;
        bool loading = false;
        double due = 0;
        uint64_t order = 0;
    };

    const AdNetworkSettings& settings() const;
    AdInfo Info(AdKind kind, const std::string& unitId, const std::string& placement = "") const;
    void Emit(AdEvent event);
    void Deliver(const AdEvent& event);
    // Decides a finished load: true if it fills.
    bool Fills(const AdBehaviour& b, int& loadsFinished, int& errorCode) const;
    void Record(const char* kind, AdKind adKind, const std::string& unitId,
                nlohmann::json fields = nlohmann::json::object());

    Platform& platform_;
    std::string sdk_, network_;
    AdNetworkSettings PlatformSettings::*settings_;
    bool initialized_ = false;
    bool initializing_ = false;
    double initDue_ = 0;
    std::vector<std::function<void()>> initCallbacks_;
    std::map<std::pair<AdKind, std::string>, Unit> units_;
    std::map<std::string, Banner> banners_;
    std::vector<Listener> listeners_;
    CallbackId nextId_ = 1;
    uint64_t nextOrder_ = 1;
};

}  // namespace detail

}  // namespace sr
