// Temporary: bodies until the platform stand-ins land.
#include "ads/ad_platform.h"

namespace sr {
namespace AdPlatform {
bool IsReachable() {
    return true;
}
void Toast(const std::string&) {}
std::string PingTarget() {
    return "8.8.8.8";
}
bool RemoteSwitch(const std::string&, bool def) {
    return def;
}
bool RemoteConfigsReady() {
    return true;
}
std::string RemoteConfigValue(const std::string&, const std::string& def) {
    return def;
}
void GameAnalyticsAdEvent(AdAction, AdType, const std::string&, const std::string&) {}
}  // namespace AdPlatform

struct AdPing::Impl {};
AdPing::AdPing(const std::string& ip) : ip_(ip), impl_(std::make_unique<Impl>()) {}
AdPing::~AdPing() = default;
AdPing::AdPing(AdPing&&) noexcept = default;
AdPing& AdPing::operator=(AdPing&&) noexcept = default;
bool AdPing::isDone() const {
    return true;
}
int AdPing::time() const {
    return 10;
}

namespace MediationSdk {
void SetSdkInitializedCallback(std::function<void()>) {}
void SetHasUserConsent(bool) {}
void SetSdkKey(const std::string&) {}
void InitializeSdk() {}
bool IsInitialized() {
    return false;
}
void SetInterstitialCallbacks(MediationInterstitialCallbacks) {}
void SetRewardedCallbacks(MediationRewardedCallbacks) {}
void LoadInterstitial(const std::string&) {}
bool IsInterstitialReady(const std::string&) {
    return false;
}
void ShowInterstitial(const std::string&) {}
void LoadRewardedAd(const std::string&) {}
bool IsRewardedAdReady(const std::string&) {
    return false;
}
void ShowRewardedAd(const std::string&) {}
void CreateBannerTopCenter(const std::string&) {}
void SetBannerBackgroundColorBlack(const std::string&) {}
void ShowBanner(const std::string&) {}
void HideBanner(const std::string&) {}
void DestroyBanner(const std::string&) {}
std::string NetworkName() {
    return "Mediation";
}
std::string NetworkShortName() {
    return "MD";
}
}  // namespace MediationSdk

namespace FallbackNetwork {
void Start(const std::string&, FallbackNetworkCallbacks) {}
bool IsStarted() {
    return false;
}
void LoadBanner(const std::string&) {}
void ShowBannerView() {}
void HideBannerView() {}
void DestroyBannerView() {}
void LoadInterstitial(const std::string&) {}
bool IsInterstitialReady() {
    return false;
}
void ShowInterstitial() {}
void LoadRewarded(const std::string&) {}
bool IsRewardedReady() {
    return false;
}
void ShowRewarded() {}
void LoadAppOpen(const std::string&) {}
bool IsAppOpenReady() {
    return false;
}
void ShowAppOpen() {}
}  // namespace FallbackNetwork
}  // namespace sr
