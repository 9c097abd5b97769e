#pragma once
// The second ad network's stand-in: one banner, an interstitial, a rewarded
// ad and an app-open ad, each loaded from an ad unit id and shown without one
// (the network shows what it loaded last for that kind). Behaviour comes from
// the "secondNetwork" platform settings; see ads.h for the shared rules.

#include <functional>
#include <map>
#include <string>

#include "platform/ads.h"

namespace sr {

class SecondAdNetwork {
public:
    using Callback = std::function<void(const AdInfo& info)>;
    using ErrorCallback = std::function<void(const AdInfo& info, const AdError& error)>;
    using RewardCallback = std::function<void(const AdInfo& info, const AdReward& reward)>;

    explicit SecondAdNetwork(Platform& platform);

    void Initialize(std::function<void()> onInitialized);
    bool IsInitialized() const { return core_.initialized(); }

    // The banner: loading creates its view (replacing an earlier one).
    void LoadBanner(const std::string& unitId, BannerPosition position);
    bool HasBannerView() const;
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    const BannerView* bannerView() const;

    void LoadInterstitial(const std::string& unitId) { Load(AdKind::Interstitial, unitId); }
    bool IsInterstitialReady() { return IsReady(AdKind::Interstitial); }
    void ShowInterstitial() { Show(AdKind::Interstitial); }

    void LoadRewarded(const std::string& unitId) { Load(AdKind::Rewarded, unitId); }
    bool IsRewardedReady() { return IsReady(AdKind::Rewarded); }
    void ShowRewarded() { Show(AdKind::Rewarded); }

    void LoadAppOpen(const std::string& unitId) { Load(AdKind::AppOpen, unitId); }
    bool IsAppOpenReady() { return IsReady(AdKind::AppOpen); }
    void ShowAppOpen() { Show(AdKind::AppOpen); }

    // Callbacks for every kind; `info.kind` tells which ad it was.
    CallbackId OnAdLoaded(Callback cb) { return Listen(AdEventType::Loaded, std::move(cb)); }
    CallbackId OnAdFailedToLoad(ErrorCallback cb);
    CallbackId OnAdShown(Callback cb) { return Listen(AdEventType::Displayed, std::move(cb)); }
    CallbackId OnAdFailedToShow(ErrorCallback cb);
    CallbackId OnAdClicked(Callback cb) { return Listen(AdEventType::Clicked, std::move(cb)); }
    CallbackId OnAdClosed(Callback cb) { return Listen(AdEventType::Hidden, std::move(cb)); }
    CallbackId OnRewardEarned(RewardCallback cb);
    void RemoveCallback(CallbackId id) { core_.Unlisten(id); }

    detail::AdNetworkCore& core() { return core_; }
    const detail::AdNetworkCore& core() const { return core_; }

private:
    void Load(AdKind kind, const std::string& unitId);
    bool IsReady(AdKind kind);
    void Show(AdKind kind);
    CallbackId Listen(AdEventType type, Callback cb);

    detail::AdNetworkCore core_;
    std::map<AdKind, std::string> lastUnit_;
    std::string bannerUnit_;
};

}  // namespace sr
