// The ad-mediation SDK stand-in (see mediation_sdk.h): thin named calls over
// the shared ad machinery, recorded under sdk "mediation".

#include "platform/mediation_sdk.h"

#include "platform/platform.h"

namespace sr {

MediationSdk::MediationSdk(Platform& platform)
    : platform_(platform),
      core_(platform, "mediation", "Mediation", &PlatformSettings::mediation) {}

void MediationSdk::SetSdkKey(const std::string& key) {
    sdkKey_ = key;
    platform_.events().Record("mediation", "sdkKey", {{"key", key}});
}

void MediationSdk::SetHasUserConsent(bool consent) {
    consent_ = consent;
    platform_.events().Record("mediation", "consent", {{"consent", consent}});
}

void MediationSdk::Initialize(std::function<void()> onInitialized) {
    core_.Initialize(std::move(onInitialized),
                     {{"sdkKey", sdkKey_}, {"consent", consent_}, {"hasKey", !sdkKey_.empty()}});
}

void MediationSdk::LoadInterstitial(const std::string& unitId) {
    core_.Load(AdKind::Interstitial, unitId);
}
bool MediationSdk::IsInterstitialReady(const std::string& unitId) {
    return core_.IsReady(AdKind::Interstitial, unitId);
}
void MediationSdk::ShowInterstitial(const std::string& unitId, const std::string& placement,
                                    const std::string&) {
    core_.Show(AdKind::Interstitial, unitId, placement);
}

void MediationSdk::LoadRewardedAd(const std::string& unitId) {
    core_.Load(AdKind::Rewarded, unitId);
}
bool MediationSdk::IsRewardedAdReady(const std::string& unitId) {
    return core_.IsReady(AdKind::Rewarded, unitId);
}
void MediationSdk::ShowRewardedAd(const std::string& unitId, const std::string& placement,
                                  const std::string&) {
    core_.Show(AdKind::Rewarded, unitId, placement);
}

void MediationSdk::CreateBanner(const std::string& unitId, BannerPosition position) {
    core_.CreateBanner(unitId, position);
}
void MediationSdk::SetBannerBackgroundColor(const std::string& unitId, const Color& color) {
    core_.SetBannerBackground(unitId, color);
}
void MediationSdk::ShowBanner(const std::string& unitId) {
    core_.ShowBanner(unitId);
}
void MediationSdk::HideBanner(const std::string& unitId) {
    core_.HideBanner(unitId);
}
void MediationSdk::DestroyBanner(const std::string& unitId) {
    core_.DestroyBanner(unitId);
}

// ---- callbacks -----------------------------------------------------------------------

CallbackId MediationSdk::Listen(AdKind kind, AdEventType type, AdCallback cb) {
    return core_.Listen(kind, type,
                        [cb = std::move(cb)](const AdEvent& e) { cb(e.info.unitId, e.info); });
}

CallbackId MediationSdk::ListenFailed(AdKind kind, AdEventType type, LoadFailedCallback cb) {
    return core_.Listen(kind, type,
                        [cb = std::move(cb)](const AdEvent& e) { cb(e.info.unitId, e.error); });
}

CallbackId MediationSdk::ListenDisplayFailed(AdKind kind, DisplayFailedCallback cb) {
    return core_.Listen(kind, AdEventType::DisplayFailed, [cb = std::move(cb)](const AdEvent& e) {
        cb(e.info.unitId, e.error, e.info);
    });
}

CallbackId MediationSdk::OnInterstitialLoaded(AdCallback cb) {
    return Listen(AdKind::Interstitial, AdEventType::Loaded, std::move(cb));
}
CallbackId MediationSdk::OnInterstitialLoadFailed(LoadFailedCallback cb) {
    return ListenFailed(AdKind::Interstitial, AdEventType::LoadFailed, std::move(cb));
}
CallbackId MediationSdk::OnInterstitialDisplayed(AdCallback cb) {
    return Listen(AdKind::Interstitial, AdEventType::Displayed, std::move(cb));
}
CallbackId MediationSdk::OnInterstitialDisplayFailed(DisplayFailedCallback cb) {
    return ListenDisplayFailed(AdKind::Interstitial, std::move(cb));
}
CallbackId MediationSdk::OnInterstitialClicked(AdCallback cb) {
    return Listen(AdKind::Interstitial, AdEventType::Clicked, std::move(cb));
}
CallbackId MediationSdk::OnInterstitialHidden(AdCallback cb) {
    return Listen(AdKind::Interstitial, AdEventType::Hidden, std::move(cb));
}

CallbackId MediationSdk::OnRewardedAdLoaded(AdCallback cb) {
    return Listen(AdKind::Rewarded, AdEventType::Loaded, std::move(cb));
}
CallbackId MediationSdk::OnRewardedAdLoadFailed(LoadFailedCallback cb) {
    return ListenFailed(AdKind::Rewarded, AdEventType::LoadFailed, std::move(cb));
}
CallbackId MediationSdk::OnRewardedAdDisplayFailed(DisplayFailedCallback cb) {
    return ListenDisplayFailed(AdKind::Rewarded, std::move(cb));
}
CallbackId MediationSdk::OnRewardedAdDisplayed(AdCallback cb) {
    return Listen(AdKind::Rewarded, AdEventType::Displayed, std::move(cb));
}
CallbackId MediationSdk::OnRewardedAdClicked(AdCallback cb) {
    return Listen(AdKind::Rewarded, AdEventType::Clicked, std::move(cb));
}
CallbackId MediationSdk::OnRewardedAdHidden(AdCallback cb) {
    return Listen(AdKind::Rewarded, AdEventType::Hidden, std::move(cb));
}
CallbackId MediationSdk::OnRewardedAdReceivedReward(RewardCallback cb) {
    return core_.Listen(
        AdKind::Rewarded, AdEventType::RewardReceived,
        [cb = std::move(cb)](const AdEvent& e) { cb(e.info.unitId, e.reward, e.info); });
}

CallbackId MediationSdk::OnBannerLoaded(AdCallback cb) {
    return Listen(AdKind::Banner, AdEventType::Loaded, std::move(cb));
}
CallbackId MediationSdk::OnBannerLoadFailed(LoadFailedCallback cb) {
    return ListenFailed(AdKind::Banner, AdEventType::LoadFailed, std::move(cb));
}

}  // namespace sr
