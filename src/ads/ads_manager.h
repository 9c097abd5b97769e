#pragma once
// The ads facade: the only way game code shows ads.

#include <functional>

namespace sr {

class AdsManager {
public:
    static void ShowBanner();
    static void HideBanner();
    static void ShowAds();
    static void staticAd();
    static void MediationAd();
    static void ShowRewardedAd(std::function<void()> onRewarded, std::function<void()> OnFail);
};

}  // namespace sr
