#pragma once
// The rewarded-video flow: holds the caller's success and failure callbacks,
// checks connectivity, picks the ad network and shows a short message when
// nothing can be played.
//
// - Mediation first when the ping is fast (under 120 ms inside the budget)
//   and family mode does not forbid it (remote "showAds"); the second
//   network alone otherwise; inside the mediation path the second network
//   still stands in when the mediation SDK has nothing ready.
// - At most one callback runs per request, once: success when the reward is
//   earned ("VideoWatches"), failure when nothing can be played
//   ("RewardedVideoFailed"); a video closed early runs neither. A late or
//   repeated message after that runs nothing, for every caller.
// - A new request replaces the stored callbacks, also while a check runs.

#include <functional>

#include "ads/ad_platform.h"
#include "engine/engine.h"

namespace sr {

class WatchRewardedVideoAd : public Behaviour {
public:
    using Callback = std::function<void()>;

    static inline WorldLocal<Ref<WatchRewardedVideoAd>> instance;
    static inline WorldLocal<Ref<GameObject>> callBackObject;
    static inline WorldLocal<Callback> _rewarded, _fail;

    int rewardedAdsSequence = 0;

    static void Describe(TypeInfo<WatchRewardedVideoAd>& t);

    void Korvin_blender_reroute(Callback onRewarded, Callback OnFail);
    void CallRewardedAd();
    void VideoWatches();
    void RewardedVideoFailed();
    void CallRewardedAdPerMediation();
    void FallbackAd();
    void InternetResponce(bool resp, const AdPing& p);
    void CallAdWithPing(int pingTime);

    // Sends "RewardedVideoFailed" to the callback object, if there is one.
    static void SendFailure();

    // A request's callbacks are held: it has not ended in either yet (a video
    // closed early leaves them held until the next request).
    static bool RequestOpen() { return bool(_rewarded) || bool(_fail); }
    // The connectivity check of a request is running.
    static bool Checking();

protected:
    void Start() override;
};

}  // namespace sr
