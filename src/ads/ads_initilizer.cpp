/*
 * Turns a request for ads into one delayed start of both networks. CallAdsNow, which Start runs
 * when CallOnStart is set, raises the shared requested flag and starts a routine; the routine
 * waits for a reachable device and then hands over to InitlizeAdNetworks. The flag outlives a
 * finished wait, so later requests are dropped, while OnDisable lowers it when it cuts a wait
 * short.
 */
#include "ads/ads_initilizer.h"

#include "ads/ad_guard.h"
#include "ads/ad_platform.h"
#include "ads/assign_ad_ids.h"
#include "ads/fallback_ads_controller.h"
#include "ads/mediation_ads_controller.h"

namespace sr {

namespace {
constexpr float kFirstWaitSeconds = 1;
constexpr float kOfflineRetrySeconds = 30;
}  // namespace

void AdsInitilizer::Describe(TypeInfo<AdsInitilizer>& t) {
    t.field("CallOnStart", &AdsInitilizer::CallOnStart)
        .method("CallAdsNow", &AdsInitilizer::CallAdsNow)
        .method("InitlizeAdNetworks", &AdsInitilizer::InitlizeAdNetworks);
}

void AdsInitilizer::Awake() {
    if (!instance) instance = this;
}

void AdsInitilizer::Start() {
    if (CallOnStart) CallAdsNow();
}

void AdsInitilizer::CallAdsNow() {
    PersonlizedAds = false;
    if (requested) return;
    requested = true;
    waiting_ = StartRoutine(WaitForNetwork(), "WaitForNetwork");
}

void AdsInitilizer::OnDisable() {
    // The wait stops with the object; a later request may start it again.
    if (waiting_.running()) requested = false;
}

Routine AdsInitilizer::WaitForNetwork() {
    co_await WaitForSecondsRealtime(kFirstWaitSeconds);
    while (!AdPlatform::IsReachable()) co_await WaitForSecondsRealtime(kOfflineRetrySeconds);
    InitlizeAdNetworks();
}

void AdsInitilizer::InitlizeAdNetworks() {
    GuardAdCall([] {
        if (FallbackAdsController* fallback = FallbackAdsController::instance.get())
            fallback->StartNetwork();
        // lowEndDevices() also answers true when no AssignAdIds instance exists, so without the ad
        // settings the mediation SDK is not started.
        if (AssignAdIds::lowEndDevices()) return;
        if (MediationAdsController* mediation = MediationAdsController::instance.get())
            mediation->CallAds();
    });
}

SR_COMPONENT(AdsInitilizer);

}  // namespace sr
