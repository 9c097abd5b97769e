// The second ad network's controller.

#include "ads/fallback_ads_controller.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_guard.h"
#include "ads/ad_pacing.h"
#include "ads/mediation_ads_controller.h"
#include "ads/watch_rewarded_video_ad.h"
#include "engine/log.h"

namespace sr {

namespace {
constexpr float kFromAdDelaySeconds = 0.5f;
constexpr int kMaxRetryExponent = 6;  // 64 s

// Runs `fn` on the controller if it still exists, inside the error guard.
template <class F>
auto OnController(Ref<FallbackAdsController> self, F fn) {
    // The callback holds a Ref instead of a bare pointer, so a network event that arrives after
    // the controller is gone does nothing. The argument pack lets one wrapper serve events with
    // and without an error text.
    return [self, fn](auto&&... args) {
        if (FallbackAdsController* c = self.get()) GuardAdCall([&] { fn(*c, args...); });
    };
}
}  // namespace

// The network calls name no ad unit. They act on the network's current banner view, and showing_
// records the last request made through this object.
void FallbackBannerView::Show() {
    FallbackNetwork::ShowBannerView();
    showing_ = true;
}

void FallbackBannerView::Hide() {
    FallbackNetwork::HideBannerView();
    showing_ = false;
}

void FallbackAdsController::Describe(TypeInfo<FallbackAdsController>& t) {
    // The names passed to Invoke in this file (LoadInterstitial, LoadRewarded, LoadAppOpen,
    // RetryBanner) match entries here, so a renamed method has to change in both places.
    t.field("BannerIds", &FallbackAdsController::BannerIds)
        .field("InterstitialId", &FallbackAdsController::InterstitialId)
        .field("RewardedId", &FallbackAdsController::RewardedId)
        .field("AppOpenId", &FallbackAdsController::AppOpenId)
        .method("StartNetwork", &FallbackAdsController::StartNetwork)
        .method("RequestBanner", &FallbackAdsController::RequestBanner)
        .method("HideBanner", &FallbackAdsController::HideBanner)
        .method("ShowInterstitial", &FallbackAdsController::ShowInterstitial)
        .method("ShowRewarded", &FallbackAdsController::ShowRewarded)
        .method("LoadInterstitial", &FallbackAdsController::LoadInterstitial)
        .method("LoadRewarded", &FallbackAdsController::LoadRewarded)
        .method("LoadAppOpen", &FallbackAdsController::LoadAppOpen)
        .method("RetryBanner", &FallbackAdsController::RetryBanner)
        .method("OnApplicationPause", &FallbackAdsController::OnApplicationPause);
}

void FallbackAdsController::Awake() {
    if (!instance) instance = this;
}

// Gives 2^attempt seconds with the exponent held between 1 and 6: attempt 0 or 1 waits 2 s,
// attempt 3 waits 8 s, and attempt 9 still waits 64 s, so a long outage does not push the next try
// further and further away.
float FallbackAdsController::RetryDelay(int attempt) {
    return std::ldexp(1.0f, std::clamp(attempt, 1, kMaxRetryExponent));
}

bool FallbackAdsController::InterstitialReady() {
    return instance && instance->IsInterstitialReady();
}

bool FallbackAdsController::RewardedReady() {
    return instance && instance->IsRewardedReady();
}

// The delay keeps IsFromAd false for a moment after an ad closes, so a return to the foreground
// reported in that time shows no app-open ad. An inactive controller takes the direct path,
// because its routine would not run and the flag would stay false.
void FallbackAdsController::SetIsFromAdLater() {
    if (FallbackAdsController* c = instance.get(); c && c->gameObject().activeInHierarchy())
        c->StartRoutine(c->IsFromAdAfterDelay(), "IsFromAdAfterDelay");
    else
        IsFromAd = true;
}

Routine FallbackAdsController::IsFromAdAfterDelay() {
    co_await WaitForSecondsRealtime(kFromAdDelaySeconds);
    IsFromAd = true;
}

// ---- start-up ---------------------------------------------------------------

void FallbackAdsController::StartNetwork() {
    if (started_) return;
    // Set before the network is touched, so a repeated call cannot register a second set of
    // callbacks.
    started_ = true;
    using C = FallbackAdsController;
    Ref<C> self(this);
    FallbackNetworkCallbacks cb;
    cb.initialized = OnController(self, [](C& c) {
        Debug::Log("Second ad network started");
        // Raised before the loads: from here on RequestBanner starts a round itself instead of
        // parking the request.
        c.networkReady_ = true;
        c.LoadInterstitial();
        c.LoadRewarded();
        c.LoadAppOpen();
        // Picks up a banner that RequestBanner parked while the network was still starting.
        if (c.banner_ == Banner::WaitingForNetwork) c.LoadBannerRound();
    });
    cb.bannerLoaded = OnController(self, [](C& c) { c.BannerLoaded(); });
    cb.bannerFailed = OnController(self, [](C& c, const std::string& e) { c.BannerFailed(e); });
    cb.interstitialLoaded = OnController(self, [](C& c) { c.interstitialRetry_ = 0; });
    cb.interstitialFailed = OnController(self, [](C& c, const std::string& e) {
        Debug::Log("Second network interstitial failed to load: " + e);
        // The counter goes up before the delay is worked out, so the first failure in a row waits
        // 2 s and the second 4 s. A successful load sets it back to 0.
        c.Invoke("LoadInterstitial", RetryDelay(++c.interstitialRetry_));
    });
    cb.interstitialShown = OnController(self, [](C&) {
        IsFromAd = false;
        AdPacing::InterstitialShown();
    });
    cb.interstitialClosed = OnController(self, [](C& c) {
        AdPacing::InterstitialClosed();
        c.LoadInterstitial();
        SetIsFromAdLater();
    });
    cb.rewardedLoaded = OnController(self, [](C& c) { c.rewardedRetry_ = 0; });
    cb.rewardedFailed = OnController(self, [](C& c, const std::string& e) {
        Debug::Log("Second network rewarded video failed to load: " + e);
        c.Invoke("LoadRewarded", RetryDelay(++c.rewardedRetry_));
    });
    cb.rewardedShown = OnController(self, [](C&) {
        IsFromAd = false;
        AdPacing::RewardedShown();
    });
    // Nothing was shown, so no closing event is relied on here: the failure is passed to the
    // rewarded flow, a fresh video is requested and IsFromAd returns at once instead of after the
    // delay.
    cb.rewardedShowFailed = OnController(self, [](C& c, const std::string& e) {
        Debug::Log("Second network rewarded video failed to show: " + e);
        WatchRewardedVideoAd::SendFailure();
        c.LoadRewarded();
        IsFromAd = true;
    });
    cb.rewardedEarned = OnController(self, [](C&) {
        // The receiver is looked up when the reward arrives, not when the video starts, and a
        // receiver that no longer exists is skipped.
        if (GameObject* target = WatchRewardedVideoAd::callBackObject.get())
            target->SendMessage("VideoWatches");
    });
    cb.rewardedClosed = OnController(self, [](C& c) {
        AdPacing::RewardedClosed();
        c.LoadRewarded();
        SetIsFromAdLater();
    });
    cb.appOpenLoaded = OnController(self, [](C& c) { c.appOpenRetry_ = 0; });
    cb.appOpenFailed = OnController(self, [](C& c, const std::string& e) {
        Debug::Log("Second network app-open ad failed to load: " + e);
        c.Invoke("LoadAppOpen", RetryDelay(++c.appOpenRetry_));
    });
    // There is no AdPacing call here, so an app-open ad leaves the cooldowns of the other formats
    // as they were.
    cb.appOpenClosed = OnController(self, [](C& c) {
        c.LoadAppOpen();
        SetIsFromAdLater();
    });
    FallbackNetwork::Start(std::move(cb));
}

void FallbackAdsController::LoadInterstitial() {
    GuardAdCall([&] {
        // An empty id switches the format off: nothing is requested, so no failure comes back to
        // start a chain of retries. The rewarded and app-open loads follow the same rule.
        if (!InterstitialId.empty()) FallbackNetwork::LoadInterstitial(InterstitialId);
    });
}

void FallbackAdsController::LoadRewarded() {
    GuardAdCall([&] {
        if (!RewardedId.empty()) FallbackNetwork::LoadRewarded(RewardedId);
    });
}

void FallbackAdsController::LoadAppOpen() {
    GuardAdCall([&] {
        if (!AppOpenId.empty()) FallbackNetwork::LoadAppOpen(AppOpenId);
    });
}

// ---- banner -----------------------------------------------------------------

void FallbackAdsController::RequestBanner() {
    GuardAdCall([&] {
        // Cleared before the state is examined, so a load already on its way shows its banner when
        // it completes, even though this call returns early.
        bannerHidden_ = false;
        switch (banner_) {
            case Banner::WaitingForNetwork:
            case Banner::Loading:
            case Banner::WaitingToRetry:
                // On its way: it shows when it loads (the mediation banner
                // stands in meanwhile, if it is up).
                if (mediationBanner_)
                    if (MediationAdsController* m = MediationAdsController::instance.get())
                        m->ShowBanner();
                return;
            case Banner::Loaded:
                if (bannerView) {
                    bannerView->Show();
                    return;
                }
                // Marked as loaded but without a view to show: falls through to a new round.
                break;
            case Banner::None:
                break;
        }
        // The mediation banner is hidden whatever mediationBanner_ says, so one put up by another
        // caller also makes room for the new round.
        if (MediationAdsController* mediation = MediationAdsController::instance.get())
            mediation->HideBanner();
        mediationBanner_ = false;
        if (!networkReady_) {
            // A load now would fail with NotInitialized, and nothing would try again.
            banner_ = Banner::WaitingForNetwork;
            return;
        }
        LoadBannerRound();
    });
}

void FallbackAdsController::LoadBannerRound() {
    bannerIndex_ = 0;
    // Must come before BannerFailed and LoadBanner, because both result handlers ignore events in
    // a state other than Loading.
    banner_ = Banner::Loading;
    // With no ids the round counts as failed straight away. BannerFailed then finds 0 + 1 < 0
    // false, turns to the mediation banner and schedules the next round.
    if (BannerIds.empty()) {
        BannerFailed("no banner ids");
        return;
    }
    bannerView = std::make_shared<FallbackBannerView>(BannerIds[0]);
    FallbackNetwork::LoadBanner(BannerIds[0]);
}

void FallbackAdsController::RetryBanner() {
    GuardAdCall([&] {
        // The state check keeps a stray call from restarting a round that is loading or replacing
        // a banner that has loaded.
        if (banner_ == Banner::WaitingToRetry) LoadBannerRound();
    });
}

void FallbackAdsController::BannerLoaded() {
    if (banner_ != Banner::Loading) return;
    banner_ = Banner::Loaded;
    bannerRetry_ = 0;
    if (mediationBanner_) {
        if (MediationAdsController* m = MediationAdsController::instance.get()) m->HideBanner();
        mediationBanner_ = false;
    }
    if (bannerView && !bannerHidden_) bannerView->Show();
}

void FallbackAdsController::BannerFailed(const std::string& error) {
    if (banner_ != Banner::Loading) return;
    Debug::Log("Second network banner failed to load: " + error);
    // With three ids, a failure at index 0 moves on to 1, one at index 1 moves on to 2, and one at
    // index 2 ends the round since 3 < 3 is false. Adding 1 on the left, instead of subtracting
    // from the unsigned size, keeps the test right for an empty list.
    if (bannerIndex_ + 1 < BannerIds.size()) {
        ++bannerIndex_;
        bannerView = std::make_shared<FallbackBannerView>(BannerIds[bannerIndex_]);
        FallbackNetwork::LoadBanner(BannerIds[bannerIndex_]);
        return;
    }
    // Every banner id has failed: the mediation banner takes the place, and
    // the round is tried again later. Only a started mediation SDK is asked
    // (a low-end device never starts it; one still starting is asked on a
    // later round).
    bannerView = nullptr;
    FallbackNetwork::DestroyBannerView();
    MediationAdsController* mediation = MediationAdsController::instance.get();
    if (mediation && !mediationBanner_ && MediationNetwork::IsSdkInitialized()) {
        // Stays set through later failed rounds, so the mediation banner is not created again each
        // time. BannerLoaded clears it.
        mediationBanner_ = true;
        mediation->InitializeBannerAds();
        if (!bannerHidden_) mediation->ShowBanner();
    }
    // RetryBanner acts in this state alone, so it has to be set for the delayed call to have an
    // effect. bannerRetry_ counts whole rounds, not single ids: the first failed round waits 2 s,
    // the second 4 s.
    banner_ = Banner::WaitingToRetry;
    Invoke("RetryBanner", RetryDelay(++bannerRetry_));
}

void FallbackAdsController::HideBanner() {
    GuardAdCall([&] {
        // Hiding does not stop loading or retrying. The flag makes BannerLoaded and BannerFailed
        // leave their banners unshown when a result comes in later.
        bannerHidden_ = true;
        if (bannerView) bannerView->Hide();
        if (mediationBanner_)
            if (MediationAdsController* m = MediationAdsController::instance.get()) m->HideBanner();
    });
}

// ---- full-screen ads --------------------------------------------------------

bool FallbackAdsController::IsInterstitialReady() const {
    return FallbackNetwork::IsInterstitialReady();
}

void FallbackAdsController::ShowInterstitial() {
    GuardAdCall([&] {
        if (!IsInterstitialReady()) return;
        // Lowered before the ad opens, so that a pause and return caused by the ad itself does not
        // bring up an app-open ad on top.
        IsFromAd = false;
        FallbackNetwork::ShowInterstitial();
    });
}

bool FallbackAdsController::IsRewardedReady() const {
    return FallbackNetwork::IsRewardedReady();
}

void FallbackAdsController::ShowRewarded() {
    GuardAdCall([&] {
        // Unlike an interstitial, a rewarded video has a requester waiting for an outcome, so
        // being unready is reported instead of ignored.
        if (!IsRewardedReady()) {
            WatchRewardedVideoAd::SendFailure();
            return;
        }
        IsFromAd = false;
        FallbackNetwork::ShowRewarded();
    });
}

bool FallbackAdsController::IsAppOpenReady() const {
    return FallbackNetwork::IsAppOpenReady();
}

void FallbackAdsController::OnApplicationPause(bool paused) {
    GuardAdCall([&] {
        if (paused || !IsFromAd || !IsAppOpenReady()) return;
        // Blocks a second app-open ad when the game resumes from this one. The appOpenClosed
        // callback raises the flag again after the delay.
        IsFromAd = false;
        FallbackNetwork::ShowAppOpen();
    });
}

SR_COMPONENT(FallbackAdsController);

}  // namespace sr
