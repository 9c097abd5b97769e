// In-game ad triggers.
//
// ShowAd_InGame's routine, repeated while its object is active:
//   1. read "adAfter"; hide the countdown panel;
//   2. wait (interval - CountBefore) s of game time, frame by frame;
//   3. no mediation interstitial ready, or the pacing says no (too early in
//      the game, too soon after another full-screen ad, or too little of the
//      run left for the countdown and a few seconds more): start over at 1;
//   4. countdown panel on; each frame: t += frame time, label "0" followed by
//      (CountBefore - whole seconds of t);
//   5. show the interstitial, panel off, report "Ad" / "InGameAd_Showed".
//   A bet on, or one the runner would reach before the countdown and its ad
//   are over, holds step 4 back until he has run on from it; then 3 again.
// Each round waits at least one frame, so an interval of 0 (a remote value
// that does not parse) never stalls the game.

#include "ads/ad_triggers.h"

#include <cctype>
#include <charconv>

#include "ads/ad_guard.h"
#include "ads/ad_pacing.h"
#include "ads/ad_platform.h"
#include "ads/ads_manager.h"
#include "ads/mediation_ads_controller.h"
#include "analytics/analytics.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace sr {

// ---- ShowAds ----------------------------------------------------------------

void ShowAds::Describe(TypeInfo<ShowAds>& t) {
    t.method("showAd", &ShowAds::showAd);
}

void ShowAds::showAd() {
    AdsManager::ShowAds();
}

void ShowAds::OnEnable() {
    if (Button* button = GetComponent<Button>()) {
        Ref<ShowAds> self(this);
        button->onClick.AddListener([self] {
            if (ShowAds* s = self.get()) s->showAd();
        });
    } else {
        AdsManager::ShowAds();
    }
}

// ---- ShowRewardedAd ---------------------------------------------------------

void ShowRewardedAd::Describe(TypeInfo<ShowRewardedAd>& t) {
    t.field("OnRewarded", &ShowRewardedAd::OnRewarded)
        .field("OnFail", &ShowRewardedAd::OnFail)
        .method("ShowRewarded", &ShowRewardedAd::ShowRewarded);
}

void ShowRewardedAd::Start() {
    if (Button* button = GetComponent<Button>()) {
        Ref<ShowRewardedAd> self(this);
        button->onClick.AddListener([self] {
            if (ShowRewardedAd* s = self.get()) s->ShowRewarded();
        });
    }
}

void ShowRewardedAd::ShowRewarded() {
    // The callbacks may run long after this press (when the video ends), by
    // which time this button may be gone.
    Ref<ShowRewardedAd> self(this);
    AdsManager::ShowRewardedAd(
        [self] {
            if (ShowRewardedAd* s = self.get()) s->OnRewarded.Invoke();
        },
        [self] {
            if (ShowRewardedAd* s = self.get()) s->OnFail.Invoke();
        });
}

// ---- ShowAd_InGame ----------------------------------------------------------

void ShowAd_InGame::Describe(TypeInfo<ShowAd_InGame>& t) {
    t.field("adTimer", &ShowAd_InGame::adTimer)
        .field("Timer", &ShowAd_InGame::Timer)
        .field("adAfterEach", &ShowAd_InGame::adAfterEach)
        .field("CountBefore", &ShowAd_InGame::CountBefore)
        .method("UpdateRemoteValue", &ShowAd_InGame::UpdateRemoteValue);
}

int ShowAd_InGame::ParseAdAfter(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (begin < end && text[begin] == '+') ++begin;
    int value = 0;
    auto [stop, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (begin == end || ec != std::errc() || stop != text.data() + end) return 0;
    return value;
}

void ShowAd_InGame::UpdateRemoteValue() {
    adAfterEach = ParseAdAfter(AdPlatform::RemoteConfigValue("adAfter", "40"));
}

void ShowAd_InGame::OnEnable() {
    // The play screen comes fresh with every level's scene: without this
    // read the remote interval would never reach a running routine.
    if (AdPlatform::RemoteConfigsReady()) UpdateRemoteValue();
    StartRoutine(adAfter(adAfterEach), "adAfter");
}

void ShowAd_InGame::StopForEnding() {
    StopRoutine("adAfter");
    if (adTimer) adTimer->SetActive(false);
}

Routine ShowAd_InGame::adAfter(int delay) {
    for (;;) {
        bool waited = false;
        UpdateRemoteValue();
        if (adTimer) adTimer->SetActive(false);

        float t = 0;
        while (t < static_cast<float>(delay - CountBefore)) {
            t += Time::deltaTime();
            waited = true;
            co_await NextFrame();
        }

        auto readyNow = [this] {
            bool ready = false;
            GuardAdCall([&] {
                MediationAdsController* mediation = MediationAdsController::instance.get();
                ready = AdPlatform::InterstitialsAllowed() && mediation &&
                        mediation->HasInterstitalAd();
            });
            return ready && AdPacing::InPlayCountdownAllowed(float(CountBefore));
        };
        bool ready = readyNow();
        // No countdown over a bet, nor an interstitial in the middle of one:
        // held back until the runner has run on from it, then asked again.
        if (ready && AdPacing::BetInTheWay(float(CountBefore))) {
            while (AdPacing::BetInTheWay(float(CountBefore))) {
                waited = true;
                co_await NextFrame();
            }
            ready = readyNow();
        }
        if (ready) {
            t = 0;
            if (adTimer) adTimer->SetActive(true);
            while (t < static_cast<float>(CountBefore)) {
                t += Time::deltaTime();
                if (Timer) Timer->text = "0" + std::to_string(CountBefore - static_cast<int>(t));
                waited = true;
                co_await NextFrame();
            }
            if (MediationAdsController* m = MediationAdsController::instance.get())
                m->ShowInterstitialAd(nullptr);
            if (adTimer) adTimer->SetActive(false);
            GuardAdCall([] { AnalyticsManager::SendAnalatics("Ad", "InGameAd_Showed"); });
        }
        if (!waited) co_await NextFrame();
    }
}

SR_COMPONENT(ShowAds);
SR_COMPONENT(ShowRewardedAd);
SR_COMPONENT(ShowAd_InGame);

}  // namespace sr
