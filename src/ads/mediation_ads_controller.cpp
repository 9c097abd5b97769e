// The mediation ads controller.
//
// - Units are kept loaded: loaded at set-up, the interstitial reloaded after
//   every dismissal, the rewarded video after every display; a failed load is
//   retried by a delayed call after 2^n s (n = consecutive failures, reset by
//   a successful load; each failure adds one more delayed call).
// - IsFromAd goes false when a full-screen ad starts and true again when it
//   ends: at once, or 0.5 s of real time later.
// - Ad events go out with the network name and placement "null".

#include "ads/mediation_ads_controller.h"

#include <cmath>

#include "ads/ad_guard.h"
#include "ads/ad_pacing.h"
#include "ads/ads_initilizer.h"
#include "ads/assign_ad_ids.h"
#include "ads/fallback_ads_controller.h"
#include "ads/watch_rewarded_video_ad.h"
#include "analytics/analytics.h"
#include "engine/log.h"
#include "game/data/game_data.h"

namespace sr {

namespace {
void Report(AdAction action, AdType type) {
    EventReporting::ReportAdEvent(action, type, "null", "null");
}

std::string InfoText(const MediationAdInfo& info) {
    return " (ad unit " + info.adUnitId + ", network " + info.networkName + ")";
}

// Runs `fn` on the controller if it still exists, inside the error guard.
template <class F>
auto Guarded(Ref<MediationAdsController> self, F fn) {
    // Takes a pointer to a member function and holds the controller by Ref, so an SDK event that
    // outlives the controller is dropped instead of reaching a destroyed object.
    return [self, fn](auto&&... args) {
        if (MediationAdsController* c = self.get()) GuardAdCall([&] { (c->*fn)(args...); });
    };
}
// Makes the same existence check as Guarded but adds no error guard: an error thrown by the
// handler passes on to whoever invoked the callback.
template <class F>
auto Unguarded(Ref<MediationAdsController> self, F fn) {
    return [self, fn](auto&&... args) {
        if (MediationAdsController* c = self.get()) (c->*fn)(args...);
    };
}
}  // namespace

void MediationAdsController::Describe(TypeInfo<MediationAdsController>& t) {
    // LoadInterstitialAd and LoadRewardedAd are also called by name through Invoke after failed
    // loads, so these strings and the ones in the failure handlers have to stay the same.
    t.method("CallAds", &MediationAdsController::CallAds)
        .method("LoadInterstitialAd", &MediationAdsController::LoadInterstitialAd)
        .method("LoadRewardedAd", &MediationAdsController::LoadRewardedAd)
        .method("InitializeBannerAds", &MediationAdsController::InitializeBannerAds)
        .method("ShowBanner", &MediationAdsController::ShowBanner)
        .method("HideBanner", &MediationAdsController::HideBanner)
        .method("DestroyBanner", &MediationAdsController::DestroyBanner)
        .method("ToggleBannerVisibility", &MediationAdsController::ToggleBannerVisibility);
}

void MediationAdsController::Awake() {
    // The latest controller to wake takes over here, whereas FallbackAdsController keeps the
    // first.
    instance = this;
    isEarly = false;
    IsInitialized = false;
}

// The delay doubles with each failure in a row and has no upper limit, unlike the second
// network's: attempt 1 waits 2 s, attempt 6 waits 64 s and attempt 10 waits 1024 s, about 17
// minutes.
float MediationAdsController::RetryDelay(int attempt) {
    return std::ldexp(1.0f, attempt);
}

// ---- start-up ---------------------------------------------------------------

void MediationAdsController::CallAds() {
    GuardAdCall([&] {
        Ref<MediationAdsController> self(this);
        // The callback, the consent and the key are all handed over before InitializeSdk, so the
        // SDK starts with them in place and its completion event finds a receiver.
        MediationNetwork::SetSdkInitializedCallback([self] {
            if (MediationAdsController* c = self.get()) GuardAdCall([&] { c->OnSdkInitialized(); });
        });
        // CallAdsNow sets PersonlizedAds to false before it starts the wait, so a start that comes
        // that way passes false here unless other code changes the value in between.
        MediationNetwork::SetHasUserConsent(AdsInitilizer::PersonlizedAds);
        // AssignAdIds::Awake fills in this key, so CallAds has to run after it. A key that arrives
        // with the remote values is stored for the next start and does not change this one.
        MediationNetwork::SetSdkKey(AssignAdIds::MediationSdkKey);
        MediationNetwork::InitializeSdk();
    });
}

// Full-screen formats are set up here, but no banner is made: FallbackAdsController asks for one
// through InitializeBannerAds when its own banner ids have failed.
void MediationAdsController::OnSdkInitialized() {
    Debug::Log("Mediation SDK initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void MediationAdsController::InitializeInterstitialAds() {
    GuardAdCall([&] {
        using C = MediationAdsController;
        Ref<C> self(this);
        MediationInterstitialCallbacks cb;
        cb.loaded = Guarded(self, &C::OnInterstitialLoadedEvent);
        cb.loadFailed = Guarded(self, &C::OnInterstitialFailedEvent);
        cb.hidden = Guarded(self, &C::OnInterstitialDismissedEvent);
        cb.clicked = Guarded(self, &C::OnInterstitialClickedEvent);
        cb.displayed = Unguarded(self, &C::OnInterstitialDisplayedEvent);
        // Registered before the first load, so the result of that load reaches the handlers and a
        // failure can start the retries.
        MediationNetwork::SetInterstitialCallbacks(std::move(cb));
        LoadInterstitialAd();
    });
}

void MediationAdsController::InitializeRewardedAds() {
    GuardAdCall([&] {
        using C = MediationAdsController;
        Ref<C> self(this);
        MediationRewardedCallbacks cb;
        cb.loaded = Guarded(self, &C::OnRewardedAdLoadedEvent);
        cb.loadFailed = Guarded(self, &C::OnRewardedAdFailedEvent);
        cb.displayFailed = Guarded(self, &C::OnRewardedAdFailedToDisplayEvent);
        cb.displayed = Guarded(self, &C::OnRewardedAdDisplayedEvent);
        cb.clicked = Unguarded(self, &C::OnRewardedAdClickedEvent);
        cb.hidden = Guarded(self, &C::OnRewardedAdDismissedEvent);
        cb.rewardReceived = Guarded(self, &C::OnRewardedAdReceivedRewardEvent);
        // As with interstitials, the handlers go in before the first request, or its outcome could
        // be missed.
        MediationNetwork::SetRewardedCallbacks(std::move(cb));
        LoadRewardedAd();
    });
}

// ---- interstitial -----------------------------------------------------------

bool MediationAdsController::HasInterstitalAd() {
    return MediationNetwork::IsInterstitialReady(AssignAdIds::interstitialId());
}

// Shows an interstitial if one is loaded. Otherwise it just writes a log line and returns, so a
// caller that needs to know has to ask HasInterstitalAd first.
void MediationAdsController::ShowInterstitialAd(GameObject* obj) {
    GuardAdCall([&] {
        if (HasInterstitalAd()) {
            InterstitialCallBackObj = obj;
            // Lowered before the show call, so a pause event set off by the opening ad finds it
            // false and no app-open ad follows.
            FallbackAdsController::IsFromAd = false;
            MediationNetwork::ShowInterstitial(AssignAdIds::interstitialId());
        } else {
            Debug::Log("Ad not ready");
        }
    });
}

void MediationAdsController::LoadInterstitialAd() {
    // The guard is needed here even though the event handlers have their own, because a retry
    // arrives through Invoke and not through a guarded callback.
    GuardAdCall([&] { MediationNetwork::LoadInterstitial(AssignAdIds::interstitialId()); });
}

void MediationAdsController::OnInterstitialLoadedEvent(const std::string&, const MediationAdInfo&) {
    Debug::Log("Interstitial loaded");
    // Ends the run of failures, so the next failed load waits 2 s again instead of carrying on
    // from the last long delay.
    interstitialRetryAttempt = 0;
    Report(AdAction::Loaded, AdType::Interstitial);
}

void MediationAdsController::OnInterstitialFailedEvent(const std::string& adUnitId,
                                                       const MediationError& error) {
    Debug::Log(adUnitId + "InterstitialAdUnitId");
    Debug::Log("Interstitial failed to load with error code: " + error.name);
    // Counted before the delay is computed: the first failure gives 2^1 = 2 s, the third 2^3 = 8
    // s.
    ++interstitialRetryAttempt;
    Invoke("LoadInterstitialAd", RetryDelay(interstitialRetryAttempt));
}

void MediationAdsController::OnInterstitialDisplayedEvent(const std::string&,
                                                          const MediationAdInfo&) {
    // ShowInterstitialAd has already lowered the flag. Repeating it here keeps it false for a
    // displayed interstitial whichever call started it.
    FallbackAdsController::IsFromAd = false;
    AdPacing::InterstitialShown();
    Report(AdAction::Show, AdType::Interstitial);
}

void MediationAdsController::OnInterstitialClickedEvent(const std::string&,
                                                        const MediationAdInfo&) {
    Debug::Log("Ad clicked");
    Report(AdAction::Clicked, AdType::Interstitial);
}

void MediationAdsController::OnInterstitialDismissedEvent(const std::string&,
                                                          const MediationAdInfo& info) {
    // This service is told about the show when the ad closes, not when it opens, and with the real
    // network name, while the events sent through Report carry "null".
    AdPlatform::GameAnalyticsAdEvent(AdAction::Show, AdType::Interstitial, info.networkName,
                                     MediationNetwork::NetworkShortName(info.networkName));
    Debug::Log("Interstitial dismissed");
    AdPacing::InterstitialClosed();
    if (InterstitialCallBackObj) Debug::Log("InterstitialCallBackObj is not null");
    LoadInterstitialAd();
    // With the switch on, a return to the foreground right after the ad can already show an
    // app-open ad. With it off, which is the default, the half-second delay keeps that first
    // return free of one.
    if (AdPlatform::RemoteSwitch("OpenAppads", false))
        FallbackAdsController::IsFromAd = true;
    else
        FallbackAdsController::SetIsFromAdLater();
}

void MediationAdsController::OnInterstitialFailedToDisplayEvent(const std::string&,
                                                                const MediationError& error) {
    Debug::Log("Interstitial failed to display with error code: " + error.name);
    LoadInterstitialAd();
    Report(AdAction::FailedShow, AdType::Interstitial);
}

// ---- rewarded ---------------------------------------------------------------

bool MediationAdsController::HasRewardedAd() {
    return MediationNetwork::IsRewardedAdReady(AssignAdIds::rewardedId());
}

// Like ShowInterstitialAd, this reports an unready video in the log alone, so a caller waiting for
// an outcome has to check HasRewardedAd beforehand.
void MediationAdsController::ShowRewardedAd(GameObject* currentObject) {
    GuardAdCall([&] {
        if (HasRewardedAd()) {
            RewardedCallBackObj = currentObject;
            FallbackAdsController::IsFromAd = false;
            MediationNetwork::ShowRewardedAd(AssignAdIds::rewardedId());
        } else {
            Debug::Log("Ad not ready");
        }
    });
}

void MediationAdsController::LoadRewardedAd() {
    GuardAdCall([&] { MediationNetwork::LoadRewardedAd(AssignAdIds::rewardedId()); });
}

void MediationAdsController::OnRewardedAdLoadedEvent(const std::string&, const MediationAdInfo&) {
    Debug::Log("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
    Report(AdAction::Loaded, AdType::RewardedVideo);
}

void MediationAdsController::OnRewardedAdFailedEvent(const std::string&,
                                                     const MediationError& error) {
    Debug::Log("Rewarded ad failed to load with error code: " + error.name);
    // Rewarded failures have their own counter, so trouble with one format does not lengthen the
    // waits of the other.
    ++rewardedRetryAttempt;
    Invoke("LoadRewardedAd", RetryDelay(rewardedRetryAttempt));
}

void MediationAdsController::OnRewardedAdFailedToDisplayEvent(const std::string&,
                                                              const MediationError& error,
                                                              const MediationAdInfo&) {
    Debug::Log("Rewarded ad failed to display with error code: " + error.name);
    // A failed display is not a failed load: the next video is requested at once and
    // rewardedRetryAttempt is left alone.
    LoadRewardedAd();
    Report(AdAction::FailedShow, AdType::RewardedVideo);
}

void MediationAdsController::OnRewardedAdDisplayedEvent(const std::string&,
                                                        const MediationAdInfo&) {
    // The next video is requested while this one is still on screen, which gives it the playing
    // time to load. The dismissal handler asks once more.
    LoadRewardedAd();
    FallbackAdsController::IsFromAd = false;
    AdPacing::RewardedShown();
    Debug::Log("Rewarded ad displayed");
    Report(AdAction::Show, AdType::RewardedVideo);
}

void MediationAdsController::OnRewardedAdClickedEvent(const std::string&,
                                                      const MediationAdInfo& info) {
    Debug::Log("Rewarded ad clicked" + InfoText(info));
    Report(AdAction::Clicked, AdType::RewardedVideo);
}

void MediationAdsController::OnRewardedAdDismissedEvent(const std::string&,
                                                        const MediationAdInfo&) {
    Debug::Log("Rewarded ad dismissed");
    // Tells the pacing that the video has ended, whether or not a reward was earned; the reward
    // has its own event.
    AdPacing::RewardedClosed();
    LoadRewardedAd();
}

void MediationAdsController::OnRewardedAdReceivedRewardEvent(const std::string&,
                                                             const MediationAdInfo&) {
    Debug::Log("Rewarded ad received reward");
    // The message goes to the object registered with the rewarded flow, not to the one passed to
    // ShowRewardedAd. If that object is gone the message is skipped, but the reward is still
    // reported to analytics.
    if (GameObject* target = WatchRewardedVideoAd::callBackObject.get())
        target->SendMessage("VideoWatches");
    Report(AdAction::RewardReceived, AdType::RewardedVideo);
    FallbackAdsController::SetIsFromAdLater();
}

// ---- banner -----------------------------------------------------------------

void MediationAdsController::InitializeBannerAds() {
    GuardAdCall([&] {
        // A nonzero RemoveAds stops the banner from being created at all; ShowBanner makes the
        // same check again, since the value may change after creation.
        if (GameData::RemoveAds() != 0) return;
        if (!MediationNetwork::IsSdkInitialized()) {
            // A banner made now would fail with NotInitialized on every round.
            Debug::Log("Mediation banner not made: the SDK has not started");
            return;
        }
        // Creates the banner without showing it. The caller follows with ShowBanner, as
        // FallbackAdsController does unless the game has hidden its banner. The background call
        // comes second because it refers to the banner just made.
        MediationNetwork::CreateBannerTopCenter(AssignAdIds::bannerId());
        MediationNetwork::SetBannerBackgroundColorBlack(AssignAdIds::bannerId());
    });
}

void MediationAdsController::ShowBanner() {
    GuardAdCall([&] {
        if (GameData::RemoveAds() == 0) MediationNetwork::ShowBanner(AssignAdIds::bannerId());
    });
}

void MediationAdsController::HideBanner() {
    // RemoveAds is not consulted for hiding, so a banner that is up when ads are switched off can
    // still be taken down.
    GuardAdCall([&] { MediationNetwork::HideBanner(AssignAdIds::bannerId()); });
}

void MediationAdsController::DestroyBanner() {
    GuardAdCall([&] { MediationNetwork::DestroyBanner(AssignAdIds::bannerId()); });
}

void MediationAdsController::ToggleBannerVisibility() {
    GuardAdCall([&] {
        if (isBannerShowing)
            MediationNetwork::HideBanner(AssignAdIds::bannerId());
        else
            MediationNetwork::ShowBanner(AssignAdIds::bannerId());
        // Flipped after the SDK call, so if that call throws, the guard ends the block and the
        // flag keeps its old value.
        isBannerShowing = !isBannerShowing;
    });
}

SR_COMPONENT(MediationAdsController);

}  // namespace sr
