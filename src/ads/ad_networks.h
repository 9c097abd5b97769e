#pragma once
// The ad networks behind the facade, in the order they are tried: the
// mediation SDK's controller first, then the second network's. This list is
// the one place a network is added (ad_networks.cpp); the facade's
// interstitials (AdsManager) and the rewarded video (WatchRewardedVideoAd)
// walk it, and the first network with its ad ready serves.
//
// - The primary network (the mediation SDK) is tried only on a good, fast
//   connection; the others are the safe choices tried without one (no ping
//   answer, a slow one, a family build without the remote switch).
// - Each network names the prefix of its rewarded video's outcome reports
//   ("Max" + "RewardedShow", "Novad" + "RewardedFailed").
// - The banner is the second network's alone (AdsManager::ShowBanner).

#include <string>
#include <vector>

namespace sr {

struct AdNetwork {
    const char* name;
    const char* rewardedReport;
    bool primary = false;
    bool (*interstitialReady)() = nullptr;
    void (*showInterstitial)() = nullptr;
    bool (*rewardedReady)() = nullptr;
    void (*showRewarded)() = nullptr;
};

// In the order they are tried.
const std::vector<AdNetwork>& AdNetworks();

}  // namespace sr
