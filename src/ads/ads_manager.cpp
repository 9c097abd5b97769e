// The ads facade (placeholder until the ad controllers are built).

#include "ads/ads_manager.h"

namespace sr {

void AdsManager::ShowBanner() {}
void AdsManager::HideBanner() {}
void AdsManager::ShowAds() {}
void AdsManager::staticAd() {}
void AdsManager::MediationAd() {}
void AdsManager::ShowRewardedAd(std::function<void()>, std::function<void()> OnFail) {
    if (OnFail) OnFail();
}

}  // namespace sr
