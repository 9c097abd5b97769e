// The ads facade.
//
// - "RemoveAds" switches banners and facade interstitials off; rewarded
//   videos do not look at it.
// - Interstitials wait for the pacing (AdPacing): levels completed, and the
//   cooldowns after an interstitial and after a rewarded video.
// - Every operation but MediationAd swallows errors: a missing or failing ad
//   controller never stops the game.
// - A rewarded request that cannot be served at all ends in its failure
//   callback and "Sorry,No Video Available".

#include "ads/ads_manager.h"

#include "ads/ad_guard.h"
#include "ads/ad_networks.h"
#include "ads/ad_pacing.h"
#include "ads/ad_platform.h"
#include "ads/check_internet_connectivity.h"
#include "ads/fallback_ads_controller.h"
#include "ads/watch_rewarded_video_ad.h"
#include "analytics/analytics.h"
#include "engine/log.h"
#include "game/data/game_data.h"

namespace sr {

void AdsManager::ShowBanner() {
    GuardAdCall([] {
        if (GameData::RemoveAds() != 0) return;
        if (FallbackAdsController::bannerView)
            FallbackAdsController::bannerView->Show();
        else if (FallbackAdsController* fallback = FallbackAdsController::instance.get())
            fallback->RequestBanner();
    });
}

void AdsManager::HideBanner() {
    GuardAdCall([] {
        if (FallbackAdsController::bannerView)
            FallbackAdsController::bannerView->Hide();
        else if (FallbackAdsController* fallback = FallbackAdsController::instance.get())
            fallback->HideBanner();
    });
}

void AdsManager::ShowAds() {
    GuardAdCall([] {
        if (GameData::RemoveAds() != 0) return;
        if (!AdPlatform::InterstitialsAllowed()) return;
        if (const std::string why = AdPacing::WhyNot(); !why.empty()) {
            Debug::Log("No interstitial: " + why);
            return;
        }
        if (!AdPlatform::IsReachable()) return;
        CheckInternetConnectivity* check = CheckInternetConnectivity::_instance.get();
        if (!check) return;
        check->CheckInternetConnection(&AdsManager::MediationAd, &AdsManager::staticAd, [] {
            EventReporting::ReportAdEvent(AdAction::Request, AdType::Interstitial, "null", "null");
        });
    });
}

void AdsManager::staticAd() {
    GuardAdCall([] {
        for (const AdNetwork& network : AdNetworks())
            if (!network.primary && network.interstitialReady()) {
                network.showInterstitial();
                return;
            }
    });
}

void AdsManager::MediationAd() {
    for (const AdNetwork& network : AdNetworks())
        if (network.interstitialReady()) {
            network.showInterstitial();
            return;
        }
}

void AdsManager::ShowRewardedAd(std::function<void()> onRewarded, std::function<void()> OnFail) {
    GuardAdCall([&] {
        WatchRewardedVideoAd* watch = WatchRewardedVideoAd::instance.get();
        if (!watch) {
            if (OnFail) OnFail();
            AdPlatform::Toast("Sorry,No Video Available");
            return;
        }
        watch->Korvin_blender_reroute(std::move(onRewarded), std::move(OnFail));
        watch->CallRewardedAd();
    });
}

}  // namespace sr
