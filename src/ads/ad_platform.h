#pragma once
// What the ad code needs of the phone, in the ad code's own terms: network
// reachability, the ping, the toast, the remote values, the game-analytics ad
// event, and the two ad networks. Everything here forwards to the platform
// stand-ins of the current world; every callback arrives on the main thread.

#include <functional>
#include <memory>
#include <string>

#include "analytics/analytics.h"

namespace sr {

namespace AdPlatform {
// False only when the platform reports no network reachability at all.
bool IsReachable();
// The host the connectivity check pings (an IPv4 address in dotted form).
std::string PingTarget();
// The platform's short on-screen message, long duration.
void Toast(const std::string& text);
// The engine's remote settings (a boolean by key with a default).
bool RemoteSwitch(const std::string& key, bool def);
// The game-analytics SDK's remote configuration.
bool RemoteConfigsReady();
std::string RemoteConfigValue(const std::string& key, const std::string& def);
// The platform setting "interstitials": false keeps every interstitial away.
bool InterstitialsAllowed();
// The game-analytics SDK's own ad event.
void GameAnalyticsAdEvent(AdAction action, AdType type, const std::string& network,
                          const std::string& placement);
}  // namespace AdPlatform

// One ping to an IPv4 address, polled by the connectivity check.
class AdPing {
public:
    explicit AdPing(const std::string& ip);
    ~AdPing();
    AdPing(AdPing&&) noexcept;
    AdPing& operator=(AdPing&&) noexcept;
    bool isDone() const;
    // Reply time in milliseconds; -1 while not done or when unanswered.
    int time() const;
    const std::string& ip() const { return ip_; }

private:
    struct Impl;
    std::string ip_;
    std::unique_ptr<Impl> impl_;
};

// ---- the ad-mediation SDK ---------------------------------------------------

struct MediationAdInfo {
    std::string adUnitId;
    std::string networkName;
};
struct MediationError {
    int code = 0;
    std::string name;  // the error code's name ("NoFill")
};

struct MediationInterstitialCallbacks {
    std::function<void(const std::string&, const MediationAdInfo&)> loaded;
    std::function<void(const std::string&, const MediationError&)> loadFailed;
    std::function<void(const std::string&, const MediationAdInfo&)> hidden;
    std::function<void(const std::string&, const MediationAdInfo&)> clicked;
    std::function<void(const std::string&, const MediationAdInfo&)> displayed;
};
struct MediationRewardedCallbacks {
    std::function<void(const std::string&, const MediationAdInfo&)> loaded;
    std::function<void(const std::string&, const MediationError&)> loadFailed;
    std::function<void(const std::string&, const MediationError&, const MediationAdInfo&)>
        displayFailed;
    std::function<void(const std::string&, const MediationAdInfo&)> displayed;
    std::function<void(const std::string&, const MediationAdInfo&)> clicked;
    std::function<void(const std::string&, const MediationAdInfo&)> hidden;
    std::function<void(const std::string&, const MediationAdInfo&)> rewardReceived;
};

namespace MediationNetwork {
void SetSdkInitializedCallback(std::function<void()> fn);
void SetHasUserConsent(bool consent);
void SetSdkKey(const std::string& key);
void InitializeSdk();
// Whether the SDK has reported that it started (false on a low-end device, where it never does).
bool IsSdkInitialized();
void SetInterstitialCallbacks(MediationInterstitialCallbacks callbacks);
void SetRewardedCallbacks(MediationRewardedCallbacks callbacks);
void LoadInterstitial(const std::string& adUnitId);
bool IsInterstitialReady(const std::string& adUnitId);
void ShowInterstitial(const std::string& adUnitId);
void LoadRewardedAd(const std::string& adUnitId);
bool IsRewardedAdReady(const std::string& adUnitId);
void ShowRewardedAd(const std::string& adUnitId);
void CreateBannerTopCenter(const std::string& adUnitId);
void SetBannerBackgroundColorBlack(const std::string& adUnitId);
void ShowBanner(const std::string& adUnitId);
void HideBanner(const std::string& adUnitId);
void DestroyBanner(const std::string& adUnitId);
// The two-letter form of a network's name, for the dismissal event.
std::string NetworkShortName(const std::string& networkName);
}  // namespace MediationNetwork

// ---- the second ad network --------------------------------------------------

// The second network reports every kind of ad through the same callbacks;
// these are its callbacks split by kind.
struct FallbackNetworkCallbacks {
    std::function<void()> initialized;
    std::function<void()> bannerLoaded;
    std::function<void(const std::string&)> bannerFailed;
    std::function<void()> interstitialLoaded;
    std::function<void(const std::string&)> interstitialFailed;
    std::function<void()> interstitialShown;
    std::function<void()> interstitialClosed;
    std::function<void()> rewardedLoaded;
    std::function<void(const std::string&)> rewardedFailed;
    std::function<void()> rewardedShown;
    std::function<void(const std::string&)> rewardedShowFailed;
    std::function<void()> rewardedEarned;
    std::function<void()> rewardedClosed;
    std::function<void()> appOpenLoaded;
    std::function<void(const std::string&)> appOpenFailed;
    std::function<void()> appOpenClosed;
};

namespace FallbackNetwork {
void Start(FallbackNetworkCallbacks callbacks);
// Creates the banner view (at the bottom centre) and loads it.
void LoadBanner(const std::string& bannerId);
void ShowBannerView();
void HideBannerView();
void DestroyBannerView();
void LoadInterstitial(const std::string& id);
bool IsInterstitialReady();
void ShowInterstitial();
void LoadRewarded(const std::string& id);
bool IsRewardedReady();
void ShowRewarded();
void LoadAppOpen(const std::string& id);
bool IsAppOpenReady();
void ShowAppOpen();
}  // namespace FallbackNetwork

}  // namespace sr
