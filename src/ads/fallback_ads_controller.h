#pragma once
// The second ad network's controller: the game's banner, an interstitial and
// a rewarded video beside the mediation SDK's, and the app-open ad shown when
// the game comes back to the foreground.
//
// - A banner asked for before the network has started is loaded once it has.
// - The banner tries the designer's banner ids in order; when every one has
//   failed, the mediation banner is created instead, and the round is tried
//   again with the same growing delays as the other formats; the second
//   network's banner takes over again once it loads.
// - Interstitial, rewarded and app-open units are kept loaded: loaded when
//   the network has started, reloaded after every show, retried after a
//   failed load (2, 4, 8 ... s, at most 64 s).
// - A rewarded video that pays ends in "VideoWatches", one that cannot be
//   shown in "RewardedVideoFailed" of the rewarded flow; one closed before
//   the reward in neither.
// - IsFromAd, shared with the mediation controller, is false while a
//   full-screen ad is up; the app-open ad is shown only while it is true.

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_platform.h"
#include "engine/engine.h"

namespace sr {

// The second network's banner view.
class FallbackBannerView {
public:
    explicit FallbackBannerView(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
    void Show();
    void Hide();
    bool isShowing() const { return showing_; }
    const std::string& adUnitId() const { return adUnitId_; }

private:
    std::string adUnitId_;
    bool showing_ = false;
};

class FallbackAdsController : public Behaviour {
public:
    static inline WorldLocal<Ref<FallbackAdsController>> instance;
    // Exists once a banner has been requested and has not failed for good.
    static inline WorldLocal<std::shared_ptr<FallbackBannerView>> bannerView;
    static inline WorldLocal<bool> IsFromAd{true};

    std::vector<std::string> BannerIds;
    std::string InterstitialId;
    std::string RewardedId;
    std::string AppOpenId;

    static void Describe(TypeInfo<FallbackAdsController>& t);

    void StartNetwork();
    void RequestBanner();
    void HideBanner();
    bool IsInterstitialReady() const;
    void ShowInterstitial();
    bool IsRewardedReady() const;
    void ShowRewarded();
    bool IsAppOpenReady() const;
    // The game came back to the foreground (paused = false) or left it.
    void OnApplicationPause(bool paused);

    // The instance's answers, false when there is no instance.
    static bool InterstitialReady();
    static bool RewardedReady();
    // Sets IsFromAd after 0.5 s of real time (at once without an instance).
    static void SetIsFromAdLater();

    static float RetryDelay(int attempt);
    // Tries the banner ids again after a round in which every one failed.
    void RetryBanner();

    void LoadInterstitial();
    void LoadRewarded();
    void LoadAppOpen();

protected:
    void Awake() override;

private:
    Routine IsFromAdAfterDelay();
    void BannerFailed(const std::string& error);
    void BannerLoaded();
    // Loads the banner ids in order from the first.
    void LoadBannerRound();

    // Where the banner is: not asked for, asked for before the network had
    // started, loading an id, loaded, or waiting to try the ids again.
    enum class Banner { None, WaitingForNetwork, Loading, Loaded, WaitingToRetry };
    Banner banner_ = Banner::None;
    bool bannerHidden_ = false;     // the game hid it: a late load stays hidden
    bool mediationBanner_ = false;  // the mediation banner stands in
    int bannerRetry_ = 0;
    bool networkReady_ = false;
    size_t bannerIndex_ = 0;
    int interstitialRetry_ = 0;
    int rewardedRetry_ = 0;
    int appOpenRetry_ = 0;
    bool started_ = false;
};

}  // namespace sr
