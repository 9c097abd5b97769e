// What each reporting call sends to the two analytics SDKs, and the SDK
// start-up components.

#include "analytics/analytics.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

using Json = nlohmann::json;

class AnalyticsTest : public test::WorldTest {
protected:
    // Both SDKs write to this one log, so the tests tell them apart by the source name given to
    // each query.
    EventLog& log() { return Platform::Get().events(); }
    // The mobile-analytics events of a name, as {name: params} in order.
    std::vector<Json> Mobile(const std::string& name) {
        std::vector<Json> out;
        // Events of other names are passed over, so a test can check Ads without the Game Data
        // events getting in the way.
        for (auto* e : log().Find("mobileanalytics", "event"))
            if ((*e)["name"] == name) out.push_back((*e)["params"]);
        return out;
    }
    std::vector<std::string> Design() {
        std::vector<std::string> out;
        for (auto* e : log().Find("gameanalytics", "design")) out.push_back((*e)["eventId"]);
        return out;
    }
};

TEST_F(AnalyticsTest, LevelEventsReachBothSdks) {
    AnalyticsManager::SendAnalatics("LVL_3", "Start");
    AnalyticsManager::SendAnalatics("Upgrade", "Speed", "Coins");
    // Two arguments give a flat pair, while a third nests one level deeper: Upgrade, Speed, Coins
    // becomes Upgrade holding Speed with the value Coins.
    EXPECT_EQ(Mobile("Game Data"),
              (std::vector<Json>{{{"LVL_3", "Start"}}, {{"Upgrade", {{"Speed", "Coins"}}}}}));
    // The same calls arrive here as one colon-separated id, with GameData written without the
    // space that the mobile event name has.
    EXPECT_EQ(Design(),
              (std::vector<std::string>{"GameData:LVL_3:Start", "GameData:Upgrade:Speed:Coins"}));
    AnalyticsManager::Progression(ProgressionStatus::Complete, "LVL_3");
    const Json* p = log().Last("gameanalytics", "progression");
    // Last gives null when nothing was logged, so this must stop the test before the pointer is
    // used.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((*p)["status"], "Complete");
    EXPECT_EQ((*p)["progression"], "LVL_3");
}

TEST_F(AnalyticsTest, AdEventsAndOutcomes) {
    EventReporting::ReportAdEvent(AdAction::Loaded, AdType::RewardedVideo, "null", "null");
    EventReporting::ReportAdOutcome(AdType::RewardedVideo, "MaxRewardedFailed");
    EXPECT_EQ(
        Mobile("Ads"),
        (std::vector<Json>{{{"RewardedVideo", "Loaded"}},
                           {{"MaxAdsThroughRemote", {{"RewardedVideo", "MaxRewardedFailed"}}}}}));
    ASSERT_EQ(log().Count("gameanalytics", "ad"), 1u) << "outcomes go to mobile analytics only";
    const Json& ad = *log().Last("gameanalytics", "ad");
    EXPECT_EQ(ad["action"], "Loaded");
    EXPECT_EQ(ad["adType"], "RewardedVideo");
    EXPECT_EQ(ad["network"], "null");
    EXPECT_EQ(ad["placement"], "null");
    // The outcome was reported after the ad event, yet the ad event's line is still the last one:
    // outcomes write no log line.
    EXPECT_EQ(Debug::Lines().back(), R"(Ads : {"RewardedVideo":"Loaded"})");
}

TEST_F(AnalyticsTest, WithoutTheMobileSdkOnlyTheGameAnalyticsHalfIsSent) {
    // Each call must check for the mobile SDK separately, so that its absence does not hold back
    // the GameAnalytics half.
    Platform::Get().Configure(nlohmann::json{{"mobileAnalytics", {{"present", false}}}});
    AnalyticsManager::SendAnalatics("LVL_1", "Fail");
    EventReporting::ReportAdEvent(AdAction::Show, AdType::Interstitial, "null", "null");
    EventReporting::ReportAdOutcome(AdType::RewardedVideo, "MaxRewardedShow");
    EXPECT_EQ(log().Count("mobileanalytics"), 0u);
    EXPECT_EQ(Design(), (std::vector<std::string>{"GameData:LVL_1:Fail"}));
    // Two ad reports were made but only one arrives, because an outcome has no GameAnalytics half.
    EXPECT_EQ(log().Count("gameanalytics", "ad"), 1u);
}

TEST_F(AnalyticsTest, StartUpComponentsStartTheSdksAndHideTheLoadingPlaceholder) {
    LoadSceneJson(R"({"objects": [
        {"name": "Analytics", "components": [{"type": "StartAnalytics"}]},
        {"name": "Social", "components": [{"type": "InitializeSocialSdk"}]},
        {"name": "Loading", "components": [{"type": "LoadScreenWithNativeAd"}]}]})");
    // One frame is enough for GameAnalytics and for hiding the placeholder; the social SDK
    // finishes later, hence the extra second below.
    Step();
    EXPECT_TRUE(Platform::Get().gameAnalytics().IsInitialized());
    EXPECT_FALSE(Find("Loading").activeSelf());
    RunSeconds(1);
    EXPECT_TRUE(Platform::Get().social().IsInitialized());
    const Json* activation = log().Last("social", "activateApp");
    ASSERT_NE(activation, nullptr);
    EXPECT_EQ((*activation)["initialized"], true) << "reported once the SDK is up";
}

TEST_F(AnalyticsTest, OfflineTheSocialSdkWaitsForACheckThatFindsTheNetwork) {
    // Set before the scene loads, so that the component's very first check already finds no
    // network.
    Platform::Get().connectivity().SetReachability(Reachability::None);
    LoadSceneJson(
        R"({"objects": [{"name": "Social", "components": [{"type": "InitializeSocialSdk"}]}]})");
    Step();
    world().clock().timeScale = 0;  // the retry waits real time, not game time
    // At 60 frames a second this is 59 s, in which no retry is due. The next 2 s reach 61 s and
    // take in the retry that finds the network.
    world().RunFrames(59 * 60);
    EXPECT_EQ(log().Count("social"), 0u);
    Platform::Get().connectivity().SetReachability(Reachability::Wifi);
    world().RunFrames(2 * 60);
    EXPECT_EQ(log().Count("social", "init"), 1u);
    // One more second lets the started SDK finish, since the activation is reported only after
    // that.
    world().RunFrames(60);
    EXPECT_TRUE(Platform::Get().social().IsInitialized());
    EXPECT_EQ(log().Count("social", "activateApp"), 1u);
}

}  // namespace
}  // namespace sr
