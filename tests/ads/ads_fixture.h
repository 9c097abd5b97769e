#pragma once
// A world with the game's ads objects, platform settings per test, and a
// readable trail of what the ads did: shows, toasts and analytics events.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ad_pacing.h"
#include "ads/ads_initilizer.h"
#include "ads/ads_manager.h"
#include "ads/assign_ad_ids.h"
#include "ads/check_internet_connectivity.h"
#include "ads/fallback_ads_controller.h"
#include "ads/mediation_ads_controller.h"
#include "ads/watch_rewarded_video_ad.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr::test {

class AdsTest : public WorldTest {
protected:
    Platform& platform() { return Platform::Get(); }
    void Configure(const std::string& json) { platform().Configure(std::string_view(json)); }

    // A scene with the ads objects (and `extraObjects`, JSON objects
    // separated by commas, after them).
    void LoadAdsScene(const std::string& extraObjects = "") {
        std::string scene = R"({"objects": [{"template": "templates/managers/ads.json"})";
        if (!extraObjects.empty()) scene += ", " + extraObjects;
        scene += "]}";
        LoadSceneJson(scene);
        // These tests are about how ads load and show; when they may show
        // (levels played, cooldowns) is the pacing tests' matter, so it is
        // off here.
        if (AdPacing* pacing = AdPacing::instance.get()) {
            pacing->FirstAfterLevels = 0;
            pacing->Cooldown = 0;
            pacing->CooldownAfterRewarded = 0;
            pacing->FinishMargin = 0;
        }
    }

    // As the start-up scene does once the privacy terms are accepted; runs
    // until both networks have started and loaded what they fill.
    void StartAds() {
        ASSERT_TRUE(AdsInitilizer::instance) << "no ads objects loaded";
        AdsInitilizer::instance->CallAdsNow();
        RunSeconds(4);
    }

    // What the ads did since the last ClearTrail, in order:
    //   "outcome:<text>"           ReportAdOutcome
    //   "event:<type>:<action>"    ReportAdEvent
    //   "toast:<text>"             a short on-screen message
    //   "show:<sdk>:<kind>"        an ad network asked to show an ad
    //   "ping"                     a ping sent
    std::vector<std::string> Trail() const {
        std::vector<std::string> out;
        for (const auto& r : Platform::Get().events().all()) {
            const std::string sdk = r.value("sdk", "");
            const std::string kind = r.value("kind", "");
            if (sdk == "mobileanalytics" && kind == "event" && r.value("name", "") == "Ads") {
                const auto& params = r["params"];
                if (params.contains("MaxAdsThroughRemote")) {
                    for (auto& [type, text] : params["MaxAdsThroughRemote"].items())
                        out.push_back("outcome:" + text.get<std::string>());
                } else {
                    for (auto& [type, action] : params.items())
                        out.push_back("event:" + type + ":" + action.get<std::string>());
                }
            } else if (sdk == "toast" && kind == "show") {
                out.push_back("toast:" + r.value("text", ""));
            } else if ((sdk == "mediation" || sdk == "secondnetwork") && kind == "show") {
                out.push_back("show:" + sdk + ":" + r.value("adType", ""));
            } else if (sdk == "network" && kind == "ping") {
                out.push_back("ping");
            }
        }
        return out;
    }
    // The trail entries that start with `prefix`.
    std::vector<std::string> Trail(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& t : Trail())
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }
    void ClearTrail() { platform().events().ClearMemory(); }

    // Whether the analytics front ends report to the SDKs yet (they land
    // separately); tests of the reported events skip until they do.
    bool AnalyticsReports() {
        const size_t before = platform().events().Count("mobileanalytics");
        EventReporting::ReportAdOutcome(AdType::RewardedVideo, "probe");
        return platform().events().Count("mobileanalytics") > before;
    }
    static bool NeedsAnalytics(const std::vector<std::string>& trail) {
        for (auto& t : trail)
            if (t.rfind("outcome:", 0) == 0 || t.rfind("event:", 0) == 0) return true;
        return false;
    }

    // Times (game seconds) of the records of an sdk and kind for one ad type.
    std::vector<double> Times(const std::string& sdk, const std::string& kind,
                              const std::string& adType) const {
        std::vector<double> out;
        for (const auto* r : Platform::Get().events().Find(sdk, kind))
            if (r->value("adType", "") == adType) out.push_back((*r)["time"].get<double>());
        return out;
    }

    // Requests a rewarded video through the facade, as the game does.
    void RequestReward() {
        AdsManager::ShowRewardedAd([this] { ++paid; }, [this] { ++failed; });
    }
    // Long enough for a check with no answer (about 3 s) and a whole video (5 s).
    void RunThroughVideo() { RunSeconds(10); }

    int paid = 0;
    int failed = 0;
};

}  // namespace sr::test
