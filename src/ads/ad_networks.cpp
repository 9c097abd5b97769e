/*
 * Wraps each network's controller in plain function pointers, so callers walk one table without
 * knowing the controller types.
 */
#include "ads/ad_networks.h"

#include "ads/fallback_ads_controller.h"
#include "ads/mediation_ads_controller.h"

namespace sr {

namespace {
// May be null: the ready entries test for that, so call a show entry only after its ready entry
// returned true.
MediationAdsController* Mediation() {
    return MediationAdsController::instance.get();
}
}  // namespace

const std::vector<AdNetwork>& AdNetworks() {
    // Built once, yet never stale: the entries look up the controller on each call.
    static const std::vector<AdNetwork> networks = {
        {"the mediation SDK", "Max", true,
         [] { return Mediation() && Mediation()->HasInterstitalAd(); },
         [] { Mediation()->ShowInterstitialAd(nullptr); },
         [] { return Mediation() && Mediation()->HasRewardedAd(); },
         [] { Mediation()->ShowRewardedAd(nullptr); }},
        {"the second network", "Novad", false, &FallbackAdsController::InterstitialReady,
         [] { FallbackAdsController::instance->ShowInterstitial(); },
         &FallbackAdsController::RewardedReady,
         [] { FallbackAdsController::instance->ShowRewarded(); }},
    };
    return networks;
}

}  // namespace sr
