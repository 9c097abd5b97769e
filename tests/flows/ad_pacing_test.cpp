// Interstitials wait until the player is hooked, through the game as it
// ships: a first launch plays five levels well (the third is a store), takes
// the doubled reward of the second by a rewarded video, and the event log
// shows no interstitial before three levels are complete, none within a
// minute of the rewarded video closing, none within 45 s of another, and no
// in-play countdown that would run into the last seconds before the finish.

#include "ads/ad_pacing.h"

#include <gtest/gtest.h>

#include "flows/launched_game.h"

namespace sr::test {
namespace {

class AdPacingScenarioTest : public LaunchedGameTest {
protected:
    double TimeOf(long i) { return events().all()[size_t(i)].value("time", 0.0); }
    bool Interstitial(const nlohmann::json& r, const char* kind) {
        const std::string sdk = r.value("sdk", "");
        return (sdk == "mediation" || sdk == "secondnetwork") && r.value("kind", "") == kind &&
               r.value("adType", "") == "interstitial";
    }
};

TEST_F(AdPacingScenarioTest, FiveLevelsWithARewardedVideoKeepTheAdRules) {
    // Rewarded videos that fill and are watched to the end; the in-play
    // interval is the shipped default.
    nlohmann::json platform =
        ReadJsonFile(world().content().Resolve("platform/rewarded_fill.json"));
    Platform::Get().Configure(platform, "test");
    GameData::IsRated(1);
    Launch();
    Press("Canvas/PP/Box/AcceptBtn");
    ASSERT_TRUE(world().RunUntil([&] { return InGame(); }, 120));
    RunSeconds(3);

    // Whenever an in-play countdown is on screen, the run has time left for
    // it and the margin after it.
    const float margin = AdPacing::instance->finishMargin();
    float tightest = 1e9f;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int loads = world().sceneLoadCount();
        Tap();
        FingerDown();
        bool counting = false;
        for (int frame = 0; frame < 60 * 120 && hub().phase() == GameManager::Phase::Running;
             ++frame) {
            if (Find("Canvas/IdleGameScreen").activeInHierarchy()) {
                Up();
                RunSeconds(2);
                Press("Canvas/IdleGameScreen/DoneButton");
                continue;
            }
            // An in-play interstitial holds the game; the finger waits.
            if (Platform::Get().fullScreenAdShowing()) {
                Step();
                continue;
            }
            const bool now = Find("Canvas/GamePlay/AdTimer").activeInHierarchy();
            if (now && !counting) tightest = std::min(tightest, hub().SecondsToFinish());
            counting = now;
            Steer();
            Step();
        }
        Up();
        ASSERT_EQ(hub().phase(), GameManager::Phase::Complete);
        RunSeconds(1);
        Press(level == 2 ? "Canvas/LevelComplete/RewardBar/MultiBtn"
                         : "Canvas/LevelComplete/RewardBar/NormalBtn");
        ASSERT_TRUE(world().RunUntil([&] { return world().sceneLoadCount() > loads; }, 60 * 60));
        ASSERT_TRUE(world().RunUntil([&] { return !Platform::Get().fullScreenAdShowing(); }, 600));
        RunSeconds(3);
    }
    if (tightest < 1e9f) {
        EXPECT_GE(tightest, float(10) + margin) << "a countdown began too near the finish";
    }

    // The log, in order.
    const auto& all = events().all();
    const long third = First({{"kind", "design"}, {"eventId", "GameData:LVL_3:Complete"}});
    const long video = First({{"sdk", "mediation"}, {"kind", "closed"}, {"adType", "rewarded"}});
    const long videoShown = First({{"kind", "show"}, {"adType", "rewarded"}});
    ASSERT_GE(third, 0);
    ASSERT_GE(videoShown, 0) << "the rewarded video never showed";
    ASSERT_GT(video, videoShown);
    std::vector<long> shown;
    double lastClosed = -1e9;
    for (size_t i = 0; i < all.size(); ++i) {
        if (Interstitial(all[i], "closed")) lastClosed = TimeOf(long(i));
        if (!Interstitial(all[i], "show")) continue;
        const long at = long(i);
        EXPECT_GT(at, third) << "an interstitial before three levels were complete, at "
                             << TimeOf(at) << " s";
        if (at > video) {
            EXPECT_GE(TimeOf(at) - TimeOf(video), 60.0)
                << "an interstitial " << TimeOf(at) - TimeOf(video)
                << " s after the rewarded video closed";
        }
        EXPECT_GE(TimeOf(at) - lastClosed, 45.0) << "two interstitials too close together";
        shown.push_back(at);
    }
    EXPECT_FALSE(shown.empty()) << "no interstitial in five levels: the rules were never tried";
    RecordProperty("interstitials", std::to_string(shown.size()));
}

}  // namespace
}  // namespace sr::test
