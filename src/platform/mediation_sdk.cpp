// The ad-mediation SDK stand-in (see mediation_sdk.h): thin named calls over
// the shared ad machinery, recorded under sdk "mediation".

#include "platform/mediation_sdk.h"

#include "platform/platform.h"

namespace sr {

// Gives the game named calls for interstitial, rewarded and banner ads and passes them to one
// shared ad core, which is bound here to its log name and its part of the platform settings.
// Loading, readiness and showing go straight through with the matching ad kind. Callbacks take the
// other direction: each is wrapped in a listener that unpacks the core's event into the arguments
// its signature expects. Only the key and the consent flag are kept here, and they should be set
// before Initialize, which reads both.
AdMediationSdk::AdMediationSdk(Platform& platform)
    : platform_(platform),
      core_(platform, "mediation", "Mediation", &PlatformSettings::mediation) {}

void AdMediationSdk::SetSdkKey(const std::string& key) {
    sdkKey_ = key;
    // The key is a secret: the log says only that one was given, and its length.
    platform_.events().Record("mediation", "sdkKey", {{"keyLength", key.size()}});
}

void AdMediationSdk::SetHasUserConsent(bool consent) {
    // Starts as false and is stored for the next Initialize. Changing it afterwards adds a record
    // but does not alter the consent value already handed to the core.
    consent_ = consent;
    platform_.events().Record("mediation", "consent", {{"consent", consent}});
}

void AdMediationSdk::Initialize(std::function<void()> onInitialized) {
    // Both fields are worked out at the moment of this call, so a key or consent set later is not
    // reflected in them. An empty key counts as having none, and the key itself is not passed on.
    core_.Initialize(std::move(onInitialized),
                     {{"consent", consent_}, {"hasKey", !sdkKey_.empty()}});
}

void AdMediationSdk::LoadInterstitial(const std::string& unitId) {
    core_.Load(AdKind::Interstitial, unitId);
}
bool AdMediationSdk::IsInterstitialReady(const std::string& unitId) {
    return core_.IsReady(AdKind::Interstitial, unitId);
}
void AdMediationSdk::ShowInterstitial(const std::string& unitId, const std::string& placement,
                                      const std::string&) {
    // The third argument, customData in the header, is unnamed and dropped: it reaches neither the
    // core nor a record made here.
    core_.Show(AdKind::Interstitial, unitId, placement);
}

void AdMediationSdk::LoadRewardedAd(const std::string& unitId) {
    core_.Load(AdKind::Rewarded, unitId);
}
bool AdMediationSdk::IsRewardedAdReady(const std::string& unitId) {
    return core_.IsReady(AdKind::Rewarded, unitId);
}
void AdMediationSdk::ShowRewardedAd(const std::string& unitId, const std::string& placement,
                                    const std::string&) {
    // As with interstitials, the custom data is ignored. The reward does not come back from this
    // call but through a listener added with OnRewardedAdReceivedReward.
    core_.Show(AdKind::Rewarded, unitId, placement);
}

void AdMediationSdk::CreateBanner(const std::string& unitId, BannerPosition position) {
    // Banner calls name no ad kind, since the core has separate methods for them; the unit id
    // alone says which banner is meant.
    core_.CreateBanner(unitId, position);
}
void AdMediationSdk::SetBannerBackgroundColor(const std::string& unitId, const Color& color) {
    core_.SetBannerBackground(unitId, color);
}
void AdMediationSdk::ShowBanner(const std::string& unitId) {
    core_.ShowBanner(unitId);
}
void AdMediationSdk::HideBanner(const std::string& unitId) {
    core_.HideBanner(unitId);
}
void AdMediationSdk::DestroyBanner(const std::string& unitId) {
    core_.DestroyBanner(unitId);
}

// ---- callbacks -----------------------------------------------------------------------

CallbackId AdMediationSdk::Listen(AdKind kind, AdEventType type, AdCallback cb) {
    // The callback is moved into the wrapper, which lives as long as the core keeps the listener.
    // The unit id is passed on its own although it is also inside the info. An empty callback is
    // not noticed here: the wrapper itself is not empty, so the call throws std::bad_function_call
    // when the event arrives.
    return core_.Listen(kind, type,
                        [cb = std::move(cb)](const AdEvent& e) { cb(e.info.unitId, e.info); });
}

CallbackId AdMediationSdk::ListenFailed(AdKind kind, AdEventType type, LoadFailedCallback cb) {
    // Load failures hand over the unit id and the error only; the rest of the event's info is not
    // passed on. The event type comes from the caller and must be one for which the error is
    // meaningful.
    return core_.Listen(kind, type,
                        [cb = std::move(cb)](const AdEvent& e) { cb(e.info.unitId, e.error); });
}

CallbackId AdMediationSdk::ListenDisplayFailed(AdKind kind, DisplayFailedCallback cb) {
    // The event type is fixed here because this signature, with both error and info, serves
    // display failures alone.
    return core_.Listen(kind, AdEventType::DisplayFailed, [cb = std::move(cb)](const AdEvent& e) {
        cb(e.info.unitId, e.error, e.info);
    });
}

CallbackId AdMediationSdk::OnInterstitialLoaded(AdCallback cb) {
    // The returned id is what RemoveCallback needs to drop this listener, so a caller with a
    // shorter life than the SDK must keep it. The same holds for the other registrations below.
    return Listen(AdKind::Interstitial, AdEventType::Loaded, std::move(cb));
}
CallbackId AdMediationSdk::OnInterstitialLoadFailed(LoadFailedCallback cb) {
    return ListenFailed(AdKind::Interstitial, AdEventType::LoadFailed, std::move(cb));
}
CallbackId AdMediationSdk::OnInterstitialDisplayed(AdCallback cb) {
    return Listen(AdKind::Interstitial, AdEventType::Displayed, std::move(cb));
}
CallbackId AdMediationSdk::OnInterstitialDisplayFailed(DisplayFailedCallback cb) {
    return ListenDisplayFailed(AdKind::Interstitial, std::move(cb));
}
CallbackId AdMediationSdk::OnInterstitialClicked(AdCallback cb) {
    return Listen(AdKind::Interstitial, AdEventType::Clicked, std::move(cb));
}
CallbackId AdMediationSdk::OnInterstitialHidden(AdCallback cb) {
    return Listen(AdKind::Interstitial, AdEventType::Hidden, std::move(cb));
}

CallbackId AdMediationSdk::OnRewardedAdLoaded(AdCallback cb) {
    // Differs from the interstitial registration only in the ad kind, which must match the kind
    // used by LoadRewardedAd.
    return Listen(AdKind::Rewarded, AdEventType::Loaded, std::move(cb));
}
CallbackId AdMediationSdk::OnRewardedAdLoadFailed(LoadFailedCallback cb) {
    return ListenFailed(AdKind::Rewarded, AdEventType::LoadFailed, std::move(cb));
}
CallbackId AdMediationSdk::OnRewardedAdDisplayFailed(DisplayFailedCallback cb) {
    return ListenDisplayFailed(AdKind::Rewarded, std::move(cb));
}
CallbackId AdMediationSdk::OnRewardedAdDisplayed(AdCallback cb) {
    return Listen(AdKind::Rewarded, AdEventType::Displayed, std::move(cb));
}
CallbackId AdMediationSdk::OnRewardedAdClicked(AdCallback cb) {
    return Listen(AdKind::Rewarded, AdEventType::Clicked, std::move(cb));
}
CallbackId AdMediationSdk::OnRewardedAdHidden(AdCallback cb) {
    return Listen(AdKind::Rewarded, AdEventType::Hidden, std::move(cb));
}
CallbackId AdMediationSdk::OnRewardedAdReceivedReward(RewardCallback cb) {
    // Registers with the core directly because the shared helpers have no signature that carries a
    // reward.
    return core_.Listen(
        AdKind::Rewarded, AdEventType::RewardReceived,
        [cb = std::move(cb)](const AdEvent& e) { cb(e.info.unitId, e.reward, e.info); });
}

CallbackId AdMediationSdk::OnBannerLoaded(AdCallback cb) {
    return Listen(AdKind::Banner, AdEventType::Loaded, std::move(cb));
}
CallbackId AdMediationSdk::OnBannerLoadFailed(LoadFailedCallback cb) {
    return ListenFailed(AdKind::Banner, AdEventType::LoadFailed, std::move(cb));
}

}  // namespace sr
