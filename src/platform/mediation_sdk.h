#pragma once
// The ad-mediation SDK stand-in: an interstitial and a rewarded unit that load,
// report ready and show, a banner, and the callbacks the game's mediation
// controller registers. Behaviour comes from the "mediation" platform settings
// (see ads.h for the rules every ad network here follows).
//
//     auto& sdk = Platform::Get().mediation();
//     sdk.OnInterstitialLoaded([](const std::string& unit, const AdInfo&) { ... });
//     sdk.SetSdkKey(key);
//     sdk.SetHasUserConsent(false);
//     sdk.Initialize([] { ... });   // called back on a later frame

#include <functional>
#include <string>

#include "platform/ads.h"

namespace sr {

class AdMediationSdk {
public:
    using AdCallback = std::function<void(const std::string& unitId, const AdInfo& info)>;
    using LoadFailedCallback = std::function<void(const std::string& unitId, const AdError& error)>;
    using DisplayFailedCallback =
        std::function<void(const std::string& unitId, const AdError& error, const AdInfo& info)>;
    using RewardCallback =
        std::function<void(const std::string& unitId, const AdReward& reward, const AdInfo& info)>;

    explicit AdMediationSdk(Platform& platform);

    void SetSdkKey(const std::string& key);
    const std::string& sdkKey() const { return sdkKey_; }
    void SetHasUserConsent(bool consent);
    bool hasUserConsent() const { return consent_; }
    // `onInitialized` runs on a later frame, after the network's init delay.
    void Initialize(std::function<void()> onInitialized);
    bool IsInitialized() const { return core_.initialized(); }

    void LoadInterstitial(const std::string& unitId);
    bool IsInterstitialReady(const std::string& unitId);
    void ShowInterstitial(const std::string& unitId, const std::string& placement = "",
                          const std::string& customData = "");

    void LoadRewardedAd(const std::string& unitId);
    bool IsRewardedAdReady(const std::string& unitId);
    void ShowRewardedAd(const std::string& unitId, const std::string& placement = "",
                        const std::string& customData = "");

    // Creating a banner starts its load; it is drawn once loaded and shown.
    void CreateBanner(const std::string& unitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& unitId, const Color& color);
    void ShowBanner(const std::string& unitId);
    void HideBanner(const std::string& unitId);
    void DestroyBanner(const std::string& unitId);
    const BannerView* banner(const std::string& unitId) const { return core_.banner(unitId); }

    // Callbacks. Each registration adds one more listener; RemoveCallback drops it.
    CallbackId OnInterstitialLoaded(AdCallback cb);
    CallbackId OnInterstitialLoadFailed(LoadFailedCallback cb);
    CallbackId OnInterstitialDisplayed(AdCallback cb);
    CallbackId OnInterstitialDisplayFailed(DisplayFailedCallback cb);
    CallbackId OnInterstitialClicked(AdCallback cb);
    CallbackId OnInterstitialHidden(AdCallback cb);

    CallbackId OnRewardedAdLoaded(AdCallback cb);
    CallbackId OnRewardedAdLoadFailed(LoadFailedCallback cb);
    CallbackId OnRewardedAdDisplayFailed(DisplayFailedCallback cb);
    CallbackId OnRewardedAdDisplayed(AdCallback cb);
    CallbackId OnRewardedAdClicked(AdCallback cb);
    CallbackId OnRewardedAdHidden(AdCallback cb);
    CallbackId OnRewardedAdReceivedReward(RewardCallback cb);

    CallbackId OnBannerLoaded(AdCallback cb);
    CallbackId OnBannerLoadFailed(LoadFailedCallback cb);

    void RemoveCallback(CallbackId id) { core_.Unlisten(id); }

    detail::AdNetworkCore& core() { return core_; }
    const detail::AdNetworkCore& core() const { return core_; }

private:
    CallbackId Listen(AdKind kind, AdEventType type, AdCallback cb);
    CallbackId ListenFailed(AdKind kind, AdEventType type, LoadFailedCallback cb);
    CallbackId ListenDisplayFailed(AdKind kind, DisplayFailedCallback cb);

    Platform& platform_;
    detail::AdNetworkCore core_;
    std::string sdkKey_;
    bool consent_ = false;
};

}  // namespace sr
