// The game as it ships, read through its event log and its audio record: a
// first launch through two levels starts every SDK in order, loads and shows
// the banner, shows an interstitial between the levels (after the reward,
// never before it), counts down to the in-game interstitial, and makes the
// clicks and game sounds; a second launch shows the banner again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/json_util.h"
#include "flows/launched_game.h"
#include "game/data/game_data.h"
#include "track/slide_on_money.h"

namespace sr::test {
namespace {

using ShippedGameTest = LaunchedGameTest;

TEST_F(ShippedGameTest, AFirstLaunchThroughTwoLevelsRunsEverythingTheGameHas) {
    // The pacing that spares a new player interstitials (the first levels,
    // the cooldowns) is switched off by remote values, so both kinds of
    // interstitial come within these two levels; AdPacingScenarioTest plays
    // the shipped pacing.
    Platform::Get().Configure(std::string_view(R"({"remoteConfig": {"values": {"adAfter": "20",
        "adFirstAfterLevels": "0", "adCooldown": "0", "adCooldownAfterRewarded": "0"}}})"),
                              "test");
    GameData::IsRated(1);  // the second level's rate-us dialog belongs to other tests
    Launch();
    RunSeconds(1);
    EXPECT_FALSE(Find("Canvas/NativeAdLoadingScreen").activeSelf());
    Press("Canvas/PP/Box/AcceptBtn");
    ASSERT_TRUE(world().RunUntil([&] { return InGame(); }, 120));
    RunSeconds(3);
    EXPECT_TRUE(BannerShowing("SecondNetwork")) << "no banner on the menu";

    // Level 1, its reward, and the way on to level 2.
    PlayLevel();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(BannerShowing("SecondNetwork")) << "no banner in play";
    const nlohmann::json shown = {
        {"sdk", "mediation"}, {"kind", "show"}, {"adType", "interstitial"}};
    const long complete = First({{"kind", "design"}, {"eventId", "GameData:LVL_1:Complete"}});
    ASSERT_GE(complete, 0);
    RunSeconds(1);
    const int coinsBefore = GameData::Coins();
    Press("Canvas/LevelComplete/RewardBar/NormalBtn");
    EXPECT_GT(GameData::Coins(), coinsBefore);
    RunSeconds(2.5f);
    EXPECT_EQ(First(shown, complete), -1) << "an interstitial over the end screen's reward";
    ASSERT_TRUE(world().RunUntil([&] { return world().sceneLoadCount() >= 3; }, 120));
    RunSeconds(3);
    const long next = First({{"kind", "design"}, {"eventId", "GameData:LVL_1:Next"}});
    ASSERT_GE(next, complete);
    EXPECT_EQ(First(shown, complete), First(shown, next)) << "an interstitial before the reward";
    ASSERT_GE(
        First({{"sdk", "mediation"}, {"kind", "displayed"}, {"adType", "interstitial"}}, next), 0)
        << "no interstitial between the levels";
    ASSERT_TRUE(world().RunUntil([&] { return !Platform::Get().fullScreenAdShowing(); }, 600));

    // Level 2 plays with the remote interval: its countdown comes 10 s
    // before the in-game interstitial, 20 s into the run.
    Tap();
    FingerDown();
    const double start = world().clock().time;
    bool countdown = false;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        Steer();
        Step();
        if (Find("Canvas/GamePlay/AdTimer").activeInHierarchy()) {
            if (!countdown) {
                EXPECT_NEAR(world().clock().time - start, 10, 0.2);
            }
            countdown = true;
        }
        if (hub().phase() != GameManager::Phase::Running) break;
    }
    EXPECT_TRUE(countdown);
    EXPECT_GE(First({{"kind", "design"}, {"eventId", "GameData:Ad:InGameAd_Showed"}}, next), 0);

    // Every SDK started, in order: game analytics and the social SDK at
    // launch, the second network and the mediation SDK once the terms were
    // accepted.
    const long ga = First({{"sdk", "gameanalytics"}, {"kind", "init"}});
    const long social = First({{"sdk", "social"}, {"kind", "init"}});
    const long second = First({{"sdk", "secondnetwork"}, {"kind", "init"}});
    const long mediation = First({{"sdk", "mediation"}, {"kind", "init"}});
    EXPECT_GE(First({{"sdk", "secondnetwork"}, {"kind", "initialized"}}), second);
    EXPECT_GE(First({{"sdk", "mediation"}, {"kind", "initialized"}}), mediation);
    ASSERT_GE(ga, 0);
    EXPECT_GT(social, ga);
    EXPECT_GE(First({{"sdk", "social"}, {"kind", "activateApp"}}), social);
    EXPECT_GT(second, social);
    EXPECT_GT(mediation, second);
    EXPECT_GE(First({{"sdk", "secondnetwork"}, {"kind", "loaded"}, {"adType", "banner"}}), 0);
    EXPECT_EQ(First({{"sdk", "secondnetwork"}, {"kind", "loadFailed"}, {"adType", "banner"}}), -1);

    // The clicks and the game's sounds.
    EXPECT_GE(Played("click"), 2u) << "accept and claim";
    EXPECT_GE(Played("glass_break"), 4u) << "a gate passed";
    EXPECT_GE(Played("pick_good") + Played("pick_good_2"), 4u) << "cash gained";
    EXPECT_GE(Played("complete"), 1u);
    EXPECT_GE(Played("coin_add"), 1u) << "coins counted";
}

TEST_F(ShippedGameTest, ASecondLaunchShowsTheBannerAgain) {
    GameData::PP(1);
    Launch();
    ASSERT_TRUE(world().RunUntil([&] { return InGame(); }, 120));
    RunSeconds(4);
    EXPECT_TRUE(BannerShowing("SecondNetwork"));
    EXPECT_GE(First({{"sdk", "secondnetwork"}, {"kind", "loaded"}, {"adType", "banner"}}), 0);
    EXPECT_EQ(First({{"sdk", "secondnetwork"}, {"kind", "loadFailed"}}), -1);
}

// The in-play interstitial belongs to the run: once the finish is crossed,
// no countdown and no interstitial come over the stairs ride. At a 15 s
// interval a countdown runs ten seconds of every fifteen, so without the
// stop one would show during the ride.
TEST_F(ShippedGameTest, NoInGameCountdownOrInterstitialOverTheStairsRide) {
    // Level 1 has no interstitials by the shipped pacing; a remote value
    // lets them come from the first level on.
    Platform::Get().Configure(std::string_view(R"({"remoteConfig": {"values": {"adAfter": "15",
        "adFirstAfterLevels": "0"}}})"),
                              "test");
    GameData::IsRated(1);
    Launch();
    Press("Canvas/PP/Box/AcceptBtn");
    ASSERT_TRUE(world().RunUntil([&] { return InGame(); }, 120));
    RunSeconds(3);
    Tap();
    FingerDown();
    long rideStart = -1;
    bool countdownInRide = false, countdownInRun = false;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        if (hub().phase() != GameManager::Phase::Running) break;
        Steer();
        Step();
        const bool countdown = Find("Canvas/GamePlay/AdTimer").activeInHierarchy();
        if (rideStart < 0 && hub().Ending1 && hub().Ending1->canWork)
            rideStart = long(events().all().size());
        (rideStart < 0 ? countdownInRun : countdownInRide) |= countdown;
    }
    Up();
    ASSERT_EQ(hub().phase(), GameManager::Phase::Complete);
    ASSERT_GE(rideStart, 0) << "the level ended without a stairs ride";
    EXPECT_TRUE(countdownInRun) << "the countdown never came during the run";
    EXPECT_FALSE(countdownInRide) << "the in-game countdown showed over the stairs ride";
    EXPECT_EQ(
        First({{"sdk", "mediation"}, {"kind", "show"}, {"adType", "interstitial"}}, rideStart), -1)
        << "an interstitial over the stairs ride";
}

}  // namespace
}  // namespace sr::test
