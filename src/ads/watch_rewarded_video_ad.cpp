// The rewarded-video flow.
//
// Reports, in order, for a request that reaches the mediation path:
// "MaxRewardedRequested", then "MaxRewardedShow", or "MaxRewardedFailed"
// followed by "NovadRewardedShow" or "NovadRewardedFailed"; then the Request
// ad event of the online check. The direct second-network path reports
// nothing of its own.

#include "ads/watch_rewarded_video_ad.h"

#include "ads/ad_guard.h"
#include "ads/ad_networks.h"
#include "ads/assign_ad_ids.h"
#include "ads/check_internet_connectivity.h"
#include "analytics/analytics.h"

namespace sr {

namespace {
constexpr const char* kNoInternet = "Sorry,No Internet Connection";
constexpr const char* kNoVideo = "Sorry,No Video Available";

void ReportR(const std::string& text) {
    EventReporting::ReportAdOutcome(AdType::RewardedVideo, text);
}
}  // namespace

void WatchRewardedVideoAd::Describe(TypeInfo<WatchRewardedVideoAd>& t) {
    t.field("rewardedAdsSequence", &WatchRewardedVideoAd::rewardedAdsSequence)
        .method("VideoWatches", &WatchRewardedVideoAd::VideoWatches)
        .method("RewardedVideoFailed", &WatchRewardedVideoAd::RewardedVideoFailed)
        .method("CallRewardedAd", &WatchRewardedVideoAd::CallRewardedAd)
        .method("CallAdWithPing", &WatchRewardedVideoAd::CallAdWithPing);
}

void WatchRewardedVideoAd::Start() {
    instance = this;
}

void WatchRewardedVideoAd::Korvin_blender_reroute(Callback onRewarded, Callback OnFail) {
    callBackObject = &gameObject();
    _rewarded = std::move(onRewarded);
    _fail = std::move(OnFail);
}

namespace {
// One request ends in at most one of its callbacks, once: both are dropped
// before the chosen one runs (which may start the next request), so a late or
// repeated message from an ad network finds nothing to pay.
void RunOnce(WatchRewardedVideoAd::Callback& chosen) {
    WatchRewardedVideoAd::Callback fn = std::move(chosen);
    WatchRewardedVideoAd::_rewarded = nullptr;
    WatchRewardedVideoAd::_fail = nullptr;
    if (fn) fn();
}
}  // namespace

void WatchRewardedVideoAd::VideoWatches() {
    RunOnce(_rewarded);
}

void WatchRewardedVideoAd::RewardedVideoFailed() {
    RunOnce(_fail);
}

void WatchRewardedVideoAd::SendFailure() {
    if (GameObject* target = callBackObject.get()) target->SendMessage("RewardedVideoFailed");
}

bool WatchRewardedVideoAd::Checking() {
    const CheckInternetConnectivity* check = CheckInternetConnectivity::_instance.get();
    return check && check->busy;
}

void WatchRewardedVideoAd::CallRewardedAd() {
    GuardAdCall([&] {
        if (AssignAdIds::testingInEditor()) {
            CallRewardedAdPerMediation();
        } else if (AdPlatform::IsReachable()) {
            Ref<WatchRewardedVideoAd> self(this);
            CheckInternetConnectivity* check = CheckInternetConnectivity::_instance.get();
            if (!check) {
                // Without a connectivity check the second network is the safe choice.
                FallbackAd();
                return;
            }
            check->CheckInternetConnection([self](bool resp, const AdPing& p) {
                if (WatchRewardedVideoAd* w = self.get()) w->InternetResponce(resp, p);
            });
        } else {
            SendFailure();
            AdPlatform::Toast(kNoInternet);
        }
    });
}

void WatchRewardedVideoAd::InternetResponce(bool resp, const AdPing& p) {
    if (!resp) {
        FallbackAd();
        return;
    }
    if (AssignAdIds::isForFamily() && !AdPlatform::RemoteSwitch("showAds", false)) {
        FallbackAd();
    } else if (p.time() >= CheckInternetConnectivity::kFastPingMs) {
        FallbackAd();
    } else {
        CallRewardedAdPerMediation();
    }
    EventReporting::ReportAdEvent(AdAction::Request, AdType::RewardedVideo, "null", "null");
}

void WatchRewardedVideoAd::CallRewardedAdPerMediation() {
    GuardAdCall([&] {
        if (!AdPlatform::IsReachable()) {
            SendFailure();
            AdPlatform::Toast(kNoInternet);
            return;
        }
        ReportR(std::string(AdNetworks().front().rewardedReport) + "RewardedRequested");
        for (const AdNetwork& network : AdNetworks()) {
            if (network.rewardedReady()) {
                network.showRewarded();
                ReportR(std::string(network.rewardedReport) + "RewardedShow");
                return;
            }
            ReportR(std::string(network.rewardedReport) + "RewardedFailed");
        }
        SendFailure();
        AdPlatform::Toast(kNoVideo);
    });
}

void WatchRewardedVideoAd::FallbackAd() {
    for (const AdNetwork& network : AdNetworks())
        if (!network.primary && network.rewardedReady()) {
            network.showRewarded();
            return;
        }
    SendFailure();
    AdPlatform::Toast(kNoVideo);
}

void WatchRewardedVideoAd::CallAdWithPing(int pingTime) {
    if (pingTime >= CheckInternetConnectivity::kFastPingMs)
        FallbackAd();
    else
        CallRewardedAdPerMediation();
}

SR_COMPONENT(WatchRewardedVideoAd);

}  // namespace sr
