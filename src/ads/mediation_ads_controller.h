#pragma once
// The single owner of the ad-mediation SDK: starts it, keeps one interstitial
// and one rewarded video loaded, retries failed loads after 2, 4, 8 ... s,
// shows ads on request, reports every ad callback, and tells the rewarded
// flow when a reward was earned. Its banner is used only when the second
// network's banner cannot be loaded.
//
// - Every operation and callback body runs inside the ad error guard, except
//   the two is-ready queries, the interstitial displayed callback and the
//   rewarded clicked callback.
// - SDK callbacks arrive on the main thread; a callback that arrives after
//   the controller is gone does nothing.

#include <string>

#include "ads/ad_platform.h"
#include "engine/engine.h"

namespace sr {

class MediationAdsController : public Behaviour {
public:
    static inline WorldLocal<Ref<MediationAdsController>> instance;
    static inline WorldLocal<bool> isEarly{false};

    bool IsInitialized = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    Ref<GameObject> InterstitialCallBackObj;
    Ref<GameObject> RewardedCallBackObj;
    bool isBannerShowing = false;

    static void Describe(TypeInfo<MediationAdsController>& t);

    void CallAds();
    bool HasInterstitalAd();
    void ShowInterstitialAd(GameObject* obj);
    bool HasRewardedAd();
    void ShowRewardedAd(GameObject* currentObject);
    void LoadInterstitialAd();
    void LoadRewardedAd();
    void InitializeBannerAds();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ToggleBannerVisibility();

    // SDK callbacks.
    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const MediationError& error);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    // Not registered with the SDK: interstitials have no display-failed callback.
    void OnInterstitialFailedToDisplayEvent(const std::string& adUnitId,
                                            const MediationError& error);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const MediationError& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const MediationError& error,
                                          const MediationAdInfo& info);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const MediationAdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const MediationAdInfo& info);

    // The wait before the n-th consecutive failed load is retried: 2^n s.
    static float RetryDelay(int attempt);

protected:
    void Awake() override;
};

}  // namespace sr
