#pragma once
// The phone's SDKs and device services, one set per world.
//
//     Platform& platform = Platform::Get();
//     platform.mediation().LoadInterstitial(unitId);
//     if (platform.connectivity().IsReachable()) ...
//
// - Created with every World, so each test world starts fresh with default
//   settings; Configure and LoadSettingsFile change them (docs/platform.md).
// - Every timer here (ad loads, ad length, pings, remote configuration,
//   toasts, vibration) runs on the world's unscaled clock, which is virtual in
//   headless runs and tests: the same frames give the same results.
// - Callbacks are queued and delivered on the main thread from the per-frame
//   pump at the start of each frame (the input step), never inside the call
//   that caused them. Callbacks queued while the pump delivers wait for the
//   next frame. An exception thrown by a callback is logged and the pump goes on.
// - Every SDK call and every ad shown or closed is recorded in events().

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"
#include "platform/ads.h"
#include "platform/browser_opener.h"
#include "platform/connectivity.h"
#include "platform/device_details.h"
#include "platform/event_log.h"
#include "platform/game_analytics_sdk.h"
#include "platform/mediation_sdk.h"
#include "platform/mobile_analytics_sdk.h"
#include "platform/platform_settings.h"
#include "platform/remote_settings.h"
#include "platform/second_ad_network.h"
#include "platform/social_sdk.h"
#include "platform/spreadsheet_client.h"
#include "platform/toast.h"
#include "platform/vibrator.h"

namespace sr {

class Platform : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Platform;
    Platform();  // for World::Current()
    ~Platform() override;

    // The current world's platform.
    static Platform& Get();

    // Settings -----------------------------------------------------------------
    const PlatformSettings& settings() const { return settings_; }
    // Applies a settings document over the current settings; throws ContentError
    // naming `source` and the JSON path, and changes nothing, on a mistake.
    void Configure(const nlohmann::json& doc, const std::string& source = "platform settings");
    // The same for JSON text (a syntax error names the source too).
    void Configure(std::string_view jsonText, const std::string& source = "platform settings");
    void LoadSettingsFile(const std::filesystem::path& file);

    // Services -----------------------------------------------------------------
    EventLog& events() { return events_; }
    AdMediationSdk& mediation() { return mediation_; }
    SecondAdNetwork& secondNetwork() { return secondNetwork_; }
    GameAnalyticsSdk& gameAnalytics() { return gameAnalytics_; }
    // Null when the settings say the SDK's instance does not exist.
    MobileAnalyticsSdk* mobileAnalytics();
    SocialSdk& social() { return social_; }
    RemoteSettings& remoteSettings() { return remoteSettings_; }
    Vibrator& vibrator() { return vibrator_; }
    Toast& toast() { return toast_; }
    Connectivity& connectivity() { return connectivity_; }
    DeviceDetails& deviceDetails() { return deviceDetails_; }
    SpreadsheetClient& spreadsheets() { return spreadsheets_; }
    BrowserOpener& browser() { return browser_; }

    // What the window draws --------------------------------------------------------
    std::optional<FullScreenAdView> currentFullScreenAd() const;
    // The player's close button (or a test): ends the full-screen ad now; a
    // rewarded ad closed before its end pays nothing.
    void CloseFullScreenAd();
    // The player taps the ad.
    void ClickFullScreenAd();
    // Banners of both networks that are loaded and shown.
    std::vector<BannerView> visibleBanners() const;

    // The app's life on the phone ---------------------------------------------------
    // The app goes to the background (true) or comes back (false): the window
    // reports losing and regaining focus; tests call it directly. Listeners hear
    // of it on a later frame. Showing a full-screen ad does not pause the app.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    CallbackId OnApplicationPause(std::function<void(bool paused)> callback);
    void RemoveApplicationPauseCallback(CallbackId id);

    // The main-thread queue ----------------------------------------------------------
    void Post(std::function<void()> callback);
    size_t pendingCallbacks() const { return queue_.size(); }
    // Seconds on the unscaled clock.
    double now() const;
    World& world() { return world_; }

    // Ad machinery use -----------------------------------------------------------
    // While one shows, the game is suspended: its clock stands still and the
    // finger is let go (the ad has the screen); it resumes when the ad closes.
    bool fullScreenAdShowing() const { return fullScreen_.has_value(); }
    void BeginFullScreenAd(detail::AdNetworkCore& owner, const AdInfo& info,
                           const AdBehaviour& behaviour);

    // The per-frame pump.
    void BeginFrame() override;
    void EndFrame() override;

private:
    struct FullScreen {
        detail::AdNetworkCore* owner;
        AdInfo info;
        double startedAt;
        double length;
        double endsAt;     // when the player (as set) or the ad itself ends it
        bool rewardAtEnd;  // a rewarded ad watched to its end
    };
    void ApplyDeviceSettings();
    void EndFullScreenAd(bool early);
    // A full-screen ad over the game stops its clock and lets go of the finger.
    void SuspendGame(bool suspended);

    World& world_;
    PlatformSettings settings_;
    EventLog events_;
    AdMediationSdk mediation_;
    SecondAdNetwork secondNetwork_;
    GameAnalyticsSdk gameAnalytics_;
    MobileAnalyticsSdk mobileAnalytics_;
    SocialSdk social_;
    RemoteSettings remoteSettings_;
    Vibrator vibrator_;
    Toast toast_;
    Connectivity connectivity_;
    DeviceDetails deviceDetails_;
    SpreadsheetClient spreadsheets_;
    BrowserOpener browser_;
    std::optional<FullScreen> fullScreen_;
    std::vector<std::function<void()>> queue_;
    bool paused_ = false;
    std::vector<std::pair<CallbackId, std::function<void(bool)>>> pauseListeners_;
    CallbackId nextPauseId_ = 1;
};

}  // namespace sr
