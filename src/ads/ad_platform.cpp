// The ad code's calls into the platform stand-ins of the current world.
//
// - Callbacks registered here hold no pointer into the game: the controllers
//   pass functions that check their own Ref first.
// - Registering a set of callbacks again replaces the earlier set, so a
//   second start of an SDK never doubles them.

#include "ads/ad_platform.h"

#include <cctype>
#include <vector>

#include "engine/world.h"
#include "platform/platform.h"

namespace sr {

namespace {
// Adapts the ad code's own calls and types to the platform services of the current world, which
// P() looks up afresh on each call. Requests go straight through to the connectivity, settings,
// analytics, mediation or second-network service; results come back through registered callbacks,
// whose enums and structs are translated on the way. Regs() remembers the ids of those callbacks,
// so that registering again can first remove the earlier set. Load, show and banner calls return
// nothing, so a caller learns the outcome from its callbacks or by polling the ready functions.
Platform& P() {
    return Platform::Get();
}

// Callback ids per network and kind of registration, for the current world.
struct Registrations {
    std::vector<CallbackId> interstitial, rewarded, fallback;
};
// Returns a reference into the current world's storage, so the ids kept here belong to the same
// world as the services P() returns.
Registrations& Regs() {
    static const WorldLocal<Registrations> r;
    return r.value();
}

// A template over the SDK type, so it serves both networks. The ids must have come from the same
// sdk; clearing the list afterwards keeps an id from being removed twice.
void DropAll(std::vector<CallbackId>& ids, auto& sdk) {
    for (CallbackId id : ids) sdk.RemoveCallback(id);
    ids.clear();
}

GAAdAction ToGA(AdAction a) {
    switch (a) {
        case AdAction::Clicked:
            return GAAdAction::Clicked;
        case AdAction::Show:
            return GAAdAction::Show;
        case AdAction::FailedShow:
            return GAAdAction::FailedShow;
        case AdAction::RewardReceived:
            return GAAdAction::RewardReceived;
        case AdAction::Request:
            return GAAdAction::Request;
        case AdAction::Loaded:
            return GAAdAction::Loaded;
    }
    // Reached only by a value outside the enumerators, which is then reported as Show. A new
    // AdAction needs its own case above, or it will be counted as Show too.
    return GAAdAction::Show;
}

GAAdType ToGA(AdType t) {
    switch (t) {
        case AdType::RewardedVideo:
            return GAAdType::RewardedVideo;
        case AdType::Interstitial:
            return GAAdType::Interstitial;
        case AdType::Banner:
            return GAAdType::Banner;
    }
    // As with actions, a value without a case falls through to here and counts as an interstitial.
    return GAAdType::Interstitial;
}

// Filled by position: the order must match MediationAdInfo's fields. Both are strings, so swapping
// them would still compile.
MediationAdInfo ToInfo(const AdInfo& info) {
    return {info.unitId, info.network};
}
MediationError ToError(const AdError& e) {
    return {e.code, e.name};
}
}  // namespace

// ---- device and remote values ---------------------------------------------------

namespace AdPlatform {
bool IsReachable() {
    return P().connectivity().IsReachable();
}
// MediationNetwork::ShowInterstitial does not consult this setting, so callers have to ask first,
// as ShowAd_InGame does before its countdown.
bool InterstitialsAllowed() {
    return P().settings().interstitials;
}
std::string PingTarget() {
    return P().connectivity().pingTarget();
}
void Toast(const std::string& text) {
    P().toast().Show(text, ToastLength::Long);
}
// Reads a different source from RemoteConfigValue: this one asks the engine's remote settings,
// that one the game-analytics SDK.
bool RemoteSwitch(const std::string& key, bool def) {
    return P().remoteSettings().GetBool(key, def);
}
bool RemoteConfigsReady() {
    return P().gameAnalytics().IsRemoteConfigsReady();
}
// The value comes back as text and is not checked here; parsing is up to the caller.
// ShowAd_InGame, for example, turns a text such as "abc" into 0.
std::string RemoteConfigValue(const std::string& key, const std::string& def) {
    return P().gameAnalytics().GetRemoteConfigsValueAsString(key, def);
}
void GameAnalyticsAdEvent(AdAction action, AdType type, const std::string& network,
                          const std::string& placement) {
    P().gameAnalytics().NewAdEvent(ToGA(action), ToGA(type), network, placement);
}
}  // namespace AdPlatform

// ---- ping ---------------------------------------------------------------------

struct AdPing::Impl {
    std::shared_ptr<PingRequest> request;
};

// The ping starts on construction; the object then only has to be polled with isDone() and time().
AdPing::AdPing(const std::string& ip) : ip_(ip), impl_(std::make_unique<Impl>()) {
    impl_->request = P().connectivity().StartPing(ip);
}
// Defaulted here rather than in the header because unique_ptr can destroy Impl only where Impl is
// a complete type. The move operations follow for the same reason.
AdPing::~AdPing() = default;
AdPing::AdPing(AdPing&&) noexcept = default;
AdPing& AdPing::operator=(AdPing&&) noexcept = default;
// A moved-from AdPing has a null impl_ and reports false for good, so a loop waiting on it would
// not end. Poll the object that was moved to.
bool AdPing::isDone() const {
    return impl_ && impl_->request && impl_->request->isDone();
}
int AdPing::time() const {
    return impl_ && impl_->request ? impl_->request->time() : -1;
}

// ---- the mediation SDK --------------------------------------------------------

namespace MediationNetwork {
namespace {
std::function<void()>& InitializedCallback() {
    static const WorldLocal<std::function<void()>> fn;
    return fn.value();
}
}  // namespace

// Holds a single function: a later call replaces the earlier one, and an empty function turns the
// notification off.
void SetSdkInitializedCallback(std::function<void()> fn) {
    InitializedCallback() = std::move(fn);
}
void SetHasUserConsent(bool consent) {
    P().mediation().SetHasUserConsent(consent);
}
void SetSdkKey(const std::string& key) {
    P().mediation().SetSdkKey(key);
}
void InitializeSdk() {
    P().mediation().Initialize([] {
        // The callback is looked up when the SDK reports, not when InitializeSdk is called, so one
        // set in between still runs. Running a copy lets the callback replace the stored function
        // without destroying itself midway.
        if (auto fn = InitializedCallback()) fn();
    });
}

bool IsSdkInitialized() {
    return P().mediation().IsInitialized();
}

// Replaces the whole set: a member left empty in cb means that event goes unheard, even if the
// previous set handled it.
void SetInterstitialCallbacks(MediationInterstitialCallbacks cb) {
    auto& sdk = P().mediation();
    auto& ids = Regs().interstitial;
    DropAll(ids, sdk);
    // Wraps a handler so that it gets the ad code's own info type. The wrapper holds its own copy
    // of the handler, since cb is gone once this function returns, and an empty handler is skipped
    // because calling an empty std::function throws.
    auto ad = [](std::function<void(const std::string&, const MediationAdInfo&)> fn) {
        return [fn](const std::string& unit, const AdInfo& info) {
            if (fn) fn(unit, ToInfo(info));
        };
    };
    ids.push_back(sdk.OnInterstitialLoaded(ad(cb.loaded)));
    ids.push_back(sdk.OnInterstitialLoadFailed(
        [fn = cb.loadFailed](const std::string& unit, const AdError& e) {
            if (fn) fn(unit, ToError(e));
        }));
    ids.push_back(sdk.OnInterstitialHidden(ad(cb.hidden)));
    ids.push_back(sdk.OnInterstitialClicked(ad(cb.clicked)));
    ids.push_back(sdk.OnInterstitialDisplayed(ad(cb.displayed)));
}

void SetRewardedCallbacks(MediationRewardedCallbacks cb) {
    auto& sdk = P().mediation();
    auto& ids = Regs().rewarded;
    DropAll(ids, sdk);
    auto ad = [](std::function<void(const std::string&, const MediationAdInfo&)> fn) {
        return [fn](const std::string& unit, const AdInfo& info) {
            if (fn) fn(unit, ToInfo(info));
        };
    };
    ids.push_back(sdk.OnRewardedAdLoaded(ad(cb.loaded)));
    ids.push_back(
        sdk.OnRewardedAdLoadFailed([fn = cb.loadFailed](const std::string& unit, const AdError& e) {
            if (fn) fn(unit, ToError(e));
        }));
    ids.push_back(sdk.OnRewardedAdDisplayFailed(
        [fn = cb.displayFailed](const std::string& unit, const AdError& e, const AdInfo& info) {
            if (fn) fn(unit, ToError(e), ToInfo(info));
        }));
    ids.push_back(sdk.OnRewardedAdDisplayed(ad(cb.displayed)));
    ids.push_back(sdk.OnRewardedAdClicked(ad(cb.clicked)));
    ids.push_back(sdk.OnRewardedAdHidden(ad(cb.hidden)));
    // Earning the reward and closing the video are separate events with separate handlers. The
    // reward's details are dropped; the handler learns only the unit and the ad's info.
    ids.push_back(sdk.OnRewardedAdReceivedReward(
        [fn = cb.rewardReceived](const std::string& unit, const AdReward&, const AdInfo& info) {
            if (fn) fn(unit, ToInfo(info));
        }));
}

void LoadInterstitial(const std::string& adUnitId) {
    P().mediation().LoadInterstitial(adUnitId);
}
bool IsInterstitialReady(const std::string& adUnitId) {
    return P().mediation().IsInterstitialReady(adUnitId);
}
void ShowInterstitial(const std::string& adUnitId) {
    P().mediation().ShowInterstitial(adUnitId);
}
void LoadRewardedAd(const std::string& adUnitId) {
    P().mediation().LoadRewardedAd(adUnitId);
}
bool IsRewardedAdReady(const std::string& adUnitId) {
    return P().mediation().IsRewardedAdReady(adUnitId);
}
void ShowRewardedAd(const std::string& adUnitId) {
    P().mediation().ShowRewardedAd(adUnitId);
}
void CreateBannerTopCenter(const std::string& adUnitId) {
    P().mediation().CreateBanner(adUnitId, BannerPosition::TopCenter);
}
void SetBannerBackgroundColorBlack(const std::string& adUnitId) {
    P().mediation().SetBannerBackgroundColor(adUnitId, Color{0, 0, 0, 1});
}
void ShowBanner(const std::string& adUnitId) {
    P().mediation().ShowBanner(adUnitId);
}
void HideBanner(const std::string& adUnitId) {
    P().mediation().HideBanner(adUnitId);
}
void DestroyBanner(const std::string& adUnitId) {
    P().mediation().DestroyBanner(adUnitId);
}
// Takes the first two letters in upper case and skips everything else: "7x-Play" passes over 7,
// takes X, passes over the dash, takes P and stops with "XP". A name with fewer than two letters
// gives a shorter result, possibly an empty one.
std::string NetworkShortName(const std::string& networkName) {
    std::string out;
    for (char c : networkName) {
        // The cast matters: isalpha is undefined for negative values, which a plain char can hold
        // for non-ASCII bytes.
        if (!std::isalpha(static_cast<unsigned char>(c))) continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (out.size() == 2) break;
    }
    return out;
}
}  // namespace MediationNetwork

// ---- the second ad network ----------------------------------------------------

namespace FallbackNetwork {
// Listeners are registered before Initialize, so events set off by the start already find them in
// place. The initialized handler goes to Initialize directly and is not among the ids that DropAll
// removes.
void Start(FallbackNetworkCallbacks cb) {
    auto& net = P().secondNetwork();
    auto& ids = Regs().fallback;
    DropAll(ids, net);
    auto pick = [](AdKind kind, std::function<void()> interstitial, std::function<void()> rewarded,
                   std::function<void()> appOpen, std::function<void()> banner) {
        // Points at one of the by-value parameters, so it is valid only during this call. Any kind
        // other than the first three lands on the banner handler.
        const std::function<void()>* fn = kind == AdKind::Interstitial ? &interstitial
                                          : kind == AdKind::Rewarded   ? &rewarded
                                          : kind == AdKind::AppOpen    ? &appOpen
                                                                       : &banner;
        if (*fn) (*fn)();
    };
    ids.push_back(net.OnAdLoaded([cb, pick](const AdInfo& info) {
        pick(info.kind, cb.interstitialLoaded, cb.rewardedLoaded, cb.appOpenLoaded,
             cb.bannerLoaded);
    }));
    ids.push_back(net.OnAdFailedToLoad([cb](const AdInfo& info, const AdError& e) {
        // Chosen here instead of through pick because failure handlers take the error's name,
        // while pick calls its handlers without arguments.
        const std::function<void(const std::string&)>* fn =
            info.kind == AdKind::Interstitial ? &cb.interstitialFailed
            : info.kind == AdKind::Rewarded   ? &cb.rewardedFailed
            : info.kind == AdKind::AppOpen    ? &cb.appOpenFailed
                                              : &cb.bannerFailed;
        if (*fn) (*fn)(e.name);
    }));
    ids.push_back(net.OnAdShown([cb, pick](const AdInfo& info) {
        // The null arguments become empty functions, which pick skips: an app-open ad or a banner
        // being shown is not passed on.
        pick(info.kind, cb.interstitialShown, cb.rewardedShown, nullptr, nullptr);
    }));
    ids.push_back(net.OnAdFailedToShow([cb](const AdInfo& info, const AdError& e) {
        // Only a rewarded ad's failure to show is reported; for other kinds the event is ignored.
        if (info.kind == AdKind::Rewarded && cb.rewardedShowFailed) cb.rewardedShowFailed(e.name);
    }));
    ids.push_back(net.OnAdClosed([cb, pick](const AdInfo& info) {
        pick(info.kind, cb.interstitialClosed, cb.rewardedClosed, cb.appOpenClosed, nullptr);
    }));
    ids.push_back(net.OnRewardEarned([cb](const AdInfo&, const AdReward&) {
        if (cb.rewardedEarned) cb.rewardedEarned();
    }));
    net.Initialize([fn = cb.initialized] {
        if (fn) fn();
    });
}
// This network's banner sits at the bottom, while the mediation banner is created at the top.
void LoadBanner(const std::string& bannerId) {
    P().secondNetwork().LoadBanner(bannerId, BannerPosition::BottomCenter);
}
void ShowBannerView() {
    P().secondNetwork().ShowBanner();
}
void HideBannerView() {
    P().secondNetwork().HideBanner();
}
void DestroyBannerView() {
    P().secondNetwork().DestroyBanner();
}
// The id is given only when loading; the ready and show calls below take none, so they cannot tell
// apart ads loaded under different ids. Rewarded and app-open ads follow the same pattern.
void LoadInterstitial(const std::string& id) {
    P().secondNetwork().LoadInterstitial(id);
}
bool IsInterstitialReady() {
    return P().secondNetwork().IsInterstitialReady();
}
void ShowInterstitial() {
    P().secondNetwork().ShowInterstitial();
}
void LoadRewarded(const std::string& id) {
    P().secondNetwork().LoadRewarded(id);
}
bool IsRewardedReady() {
    return P().secondNetwork().IsRewardedReady();
}
void ShowRewarded() {
    P().secondNetwork().ShowRewarded();
}
void LoadAppOpen(const std::string& id) {
    P().secondNetwork().LoadAppOpen(id);
}
bool IsAppOpenReady() {
    return P().secondNetwork().IsAppOpenReady();
}
void ShowAppOpen() {
    P().secondNetwork().ShowAppOpen();
}
}  // namespace FallbackNetwork

}  // namespace sr
