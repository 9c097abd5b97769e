// One level of the real game scene, from the menu to its end, as a player
// plays it: touch to start, drag to steer, fail, revive, complete, go on.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/input/touch_field.h"
#include "engine/physics/rigidbody.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "support/game_scene.h"
#include "ui/end_screens.h"

namespace sr {
namespace {

using Events = std::vector<nlohmann::json>;
using Strings = std::vector<std::string>;
using Progress = std::vector<std::pair<std::string, std::string>>;

class LevelFlowTest : public test::GameSceneTest {};

TEST_F(LevelFlowTest, FirstLaunchPlaysTheFirstLevelAndTheFirstTouchStartsTheRunOnce) {
    Play();
    EXPECT_TRUE(Active("Levels/Level01"));
    EXPECT_FALSE(Active("Levels/Level02"));
    EXPECT_TRUE(Active("Canvas/MainMenu"));
    EXPECT_TRUE(Active("Canvas/Upgrading"));
    EXPECT_FALSE(Active("Canvas/GamePlay"));
    EXPECT_TRUE(Active("Canvas/TouchField"));
    EXPECT_FALSE(Active("Canvas/RatePanel")) << "never on the first level";
    EXPECT_TRUE(player().TempStop);
    EXPECT_NEAR(math::Distance(player().transform().position(),
                               Find("Levels/Level01/Start").transform().position()),
                0, 1e-3f);
    EXPECT_EQ(hand().totalCash, hub().CurrentLevel()->InitCash);
    EXPECT_TRUE(GameDataEvents().empty());

    Tap();
    EXPECT_FALSE(Active("Canvas/MainMenu"));
    EXPECT_FALSE(Active("Canvas/Upgrading"));
    EXPECT_TRUE(Active("Canvas/GamePlay"));
    EXPECT_FALSE(player().TempStop);
    EXPECT_EQ(GameDataEvents(), (Events{{{"LVL_1", "Start"}}}));
    EXPECT_EQ(DesignEvents(), (Strings{"GameData:LVL_1:Start"}));
    EXPECT_EQ(Progressions(), (Progress{{"Start", "LVL_1"}}));

    // Lifting the finger and touching again does not start the run again.
    Tap();
    RunSeconds(0.5f);
    Tap(0.2f);
    EXPECT_EQ(GameDataEvents().size(), 1u);
    EXPECT_EQ(Progressions().size(), 1u);
}

TEST_F(LevelFlowTest, DraggingSteersSidewaysAtTheDragsSpeedAndStopsAtTheTracksEdge) {
    Play();
    Down(0.5f);
    Step();
    const float startZ = player().transform().position().z;
    // A tenth of the screen to the right: 0.1 x 50 x 0.02 x 70 = 7 units/s.
    MoveTo(0.6f);
    Step(2);
    EXPECT_NEAR(player().DesireMoveDir.x, 7.0f, 1e-3f);
    EXPECT_FLOAT_EQ(player().DesireMoveDir.z, 8.0f) << "ForwordSpeed x MoveBehavior(1)";
    const Vec3 p0 = player().transform().position();
    RunSeconds(0.2f);
    const Vec3 moved = player().transform().position() - p0;
    EXPECT_NEAR(moved.x, 7.0f * 0.2f, 0.12f);
    EXPECT_NEAR(moved.z, 8.0f * 0.2f, 0.12f);

    // Two fifths of the screen is past the cap of 20 units/s.
    MoveTo(0.9f);
    Step(2);
    EXPECT_NEAR(player().DesireMoveDir.x, 20.0f, 1e-4f);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(player().transform().position().x, player().RampWidth);
    EXPECT_GT(player().transform().position().z, startZ + 8.0f);

    // Lifting the finger: no sideways speed, the yaw eases back.
    Up();
    RunSeconds(2);
    EXPECT_FLOAT_EQ(player().DesireMoveDir.x, 0);
    EXPECT_NEAR(player().DesireAngle.y, 0, 0.05f);
}

TEST_F(LevelFlowTest, CashFallingToZeroFailsTheLevelTwoSecondsLater) {
    Play();
    Tap();
    hand().Action(MathTypes::SubtructCash, 1000);
    RunSeconds(1.9f);
    EXPECT_FALSE(Active("Canvas/LevelFail"));
    EXPECT_TRUE(player().TempStop) << "the fail sequence holds the character";
    RunSeconds(0.2f);
    EXPECT_TRUE(Active("Canvas/LevelFail"));
    EXPECT_FALSE(Active("Canvas/GamePlay"));
    EXPECT_FALSE(Active("Canvas/TouchField"));
    EXPECT_EQ(GameDataEvents().back(), (nlohmann::json{{"LVL_1", "Fail"}}));
    EXPECT_EQ(Progressions().back(), (std::pair<std::string, std::string>{"Fail", "LVL_1"}));
    EXPECT_EQ(GameData::LevelNo(), 0);
    EXPECT_EQ(GameData::VisibleLevelId(), 0);

    // The headless run's summary line tells the outcome.
    nlohmann::json summary;
    for (auto& provide : world().summaryProviders) provide(summary);
    EXPECT_EQ(summary["outcome"], "fail");
    EXPECT_EQ(summary["level"], "Level01");
    EXPECT_EQ(summary["carriedCash"], hand().totalCash);
}

TEST_F(LevelFlowTest, ReviveAddsFiveHundredAndRunsOnFromWhereTheCharacterStands) {
    Play();
    Tap();
    RunSeconds(1);
    hub().StartRoutine(player().OnFail());  // as the cash stack starts it
    RunSeconds(2.1f);
    ASSERT_TRUE(Active("Canvas/LevelFail"));
    const int cash = hand().totalCash;
    const float z = player().transform().position().z;

    // The fail screen's revive, as its rewarded video's success calls it.
    Find("Canvas/LevelFail").GetComponent<FailScreen>()->Skip();
    EXPECT_EQ(hand().totalCash, cash + 500);
    EXPECT_FALSE(Active("Canvas/LevelFail"));
    EXPECT_TRUE(Active("Canvas/GamePlay"));
    EXPECT_FALSE(player().TempStop);
    EXPECT_GE(player().transform().position().z, z) << "not moved back to the start";
    RunSeconds(0.5f);
    EXPECT_GT(player().transform().position().z, z + 3);
    EXPECT_EQ(GameDataEvents().size(), 2u) << "Start and Fail only";
    EXPECT_EQ(GameData::VisibleLevelId(), 0);
}

TEST_F(LevelFlowTest, FinishingAdvancesBothCountersAndAReloadStartsTheNextLevelAfresh) {
    Play();
    Tap();
    RunSeconds(2);
    // 2 s to the centre, a third of a second turning round, 3 s of dancing.
    player().StartRoutine(player().FinishLine(player().transform().position()));
    RunSeconds(5.2f);
    EXPECT_FALSE(Active("Canvas/LevelComplete"));
    EXPECT_TRUE(Active("FinishCamera"));
    RunSeconds(0.2f);
    EXPECT_TRUE(Active("Canvas/LevelComplete"));
    EXPECT_FALSE(Active("Canvas/GamePlay"));
    EXPECT_TRUE(GameData::IsLvlComplete);
    EXPECT_EQ(GameData::LevelNo(), 1);
    EXPECT_EQ(GameData::VisibleLevelId(), 1);
    EXPECT_EQ(GameDataEvents().back(), (nlohmann::json{{"LVL_1", "Complete"}}));
    EXPECT_EQ(Progressions().back(), (std::pair<std::string, std::string>{"Complete", "LVL_1"}));

    hub().RestartGame();  // what a Next button bound to the hub does
    Step();
    Step();  // the first frame of the new load
    EXPECT_EQ(world().sceneLoadCount(), 2);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_1:Next_Btn");
    EXPECT_FALSE(Active("Levels/Level01"));
    EXPECT_TRUE(Active("Levels/Level02"));
    EXPECT_TRUE(Active("Canvas/MainMenu"));
    EXPECT_FALSE(Active("Canvas/LevelComplete"));
    EXPECT_FALSE(Active("FinishCamera"));
    EXPECT_TRUE(Active("Canvas/RatePanel"))
        << "always at the start of the second level when online";
    EXPECT_FALSE(GameData::IsLvlComplete);
    EXPECT_FALSE(TouchFieldLatch::Flag);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(player().TempStop);
    EXPECT_EQ(hand().totalCash, hub().CurrentLevel()->InitCash);
    EXPECT_NEAR(math::Distance(player().transform().position(),
                               Find("Levels/Level02/Start").transform().position()),
                0, 1e-3f);

    // The rate-us dialog covers the touch field until the player closes it.
    Press("Canvas/RatePanel/Box/CloseBtn");
    RunSeconds(0.4f);
    EXPECT_FALSE(Active("Canvas/RatePanel"));
    Tap();
    EXPECT_EQ(GameDataEvents().back(), (nlohmann::json{{"LVL_2", "Start"}}));
}

TEST_F(LevelFlowTest, AStoredLevelBeyondTheListIsRepairedAndAfterTheLastLevelOneIsDrawn) {
    GameData::LevelNo(25);
    Play();
    const int levels = int(hub().Levels.size());
    ASSERT_LT(levels, 25);
    EXPECT_EQ(GameData::LevelNo(), levels - 1) << "clamped to the last level and written back";
    EXPECT_TRUE(hub().Levels.back()->gameObject().activeInHierarchy());

    // Every level done: each load plays a random one and the count goes on.
    std::set<int> seen;
    for (int run = 0; run < 8; ++run) {
        GameData::VisibleLevelId(levels + run);
        Restart(uint64_t(100 + run));
        Play();
        const int level = GameData::LevelNo();
        ASSERT_GE(level, 0);
        ASSERT_LT(level, levels);
        seen.insert(level);
        EXPECT_TRUE(hub().Levels[size_t(level)]->gameObject().activeInHierarchy());
        hub().LvlComplete();
        EXPECT_EQ(GameData::VisibleLevelId(), levels + run + 1);
    }
    EXPECT_GT(seen.size(), 2u);
}

struct RateCase {
    const char* what;
    bool online;
    int rated;
    int level;  // VisibleLevelId
    int rateClose;
    int draw;  // what the random draw gives, when one is made
    bool shown;
    int drawBound;  // the bound the draw was asked for; 0: no draw made
};

class RatePanelRuleTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RatePanelRuleTest, Decides) {
    const RateCase& c = GetParam();
    int bound = 0;
    bool shown = GameManager::RatePanelRule(c.online, c.rated, c.level, c.rateClose, [&](int r) {
        bound = r;
        return c.draw;
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(bound, c.drawBound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatePanelRuleTest,
    ::testing::Values(RateCase{"first_level_never", true, 0, 0, 2, 0, false, 0},
                      RateCase{"second_level_always", true, 0, 1, 2, 1, true, 0},
                      RateCase{"second_level_offline", false, 0, 1, 2, 0, false, 0},
                      RateCase{"second_level_rated", true, 1, 1, 2, 0, false, 0},
                      RateCase{"third_level_draw_hits", true, 0, 2, 2, 0, true, 2},
                      RateCase{"third_level_draw_misses", true, 0, 2, 2, 1, false, 2},
                      RateCase{"closed_once_one_in_three", true, 0, 7, 3, 2, false, 3},
                      RateCase{"closed_once_hit", true, 0, 7, 3, 0, true, 3},
                      RateCase{"later_offline_no_draw", false, 0, 5, 2, 0, false, 0},
                      RateCase{"later_rated_no_draw", true, 1, 5, 2, 0, false, 0}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.what; });

TEST_F(LevelFlowTest, TheRatePanelStaysAwayOfflineAndAfterARating) {
    GameData::VisibleLevelId(1);
    Platform::Get().connectivity().SetReachability(Reachability::None);
    Play();
    EXPECT_FALSE(Active("Canvas/RatePanel"));

    Restart();
    GameData::IsRated(1);
    Play();
    EXPECT_FALSE(Active("Canvas/RatePanel"));
}

// The settings panel opens over the upgrade cards: its dimmer takes a tap
// on a card's price, which buys nothing, and the cards take taps again once
// it is closed.
TEST_F(LevelFlowTest, TheSettingsPanelLiesOverTheUpgradeCards) {
    GameData::Coins(5000);
    Play();
    const std::string buy = "Canvas/Upgrading/Speed/CoinsBtn";
    ASSERT_TRUE(Active(buy)) << "enough coins for the first speed upgrade";
    Press("Canvas/MainMenu/Settings/SettingsBtn");
    ASSERT_TRUE(Active("Canvas/MainMenu/Settings/SettingsPanel"));
    Press(buy);
    EXPECT_EQ(GameData::Coins(), 5000) << "nothing bought through the panel";
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed", 1), 1);
    Press("Canvas/MainMenu/Settings/SettingsPanel/Box/CloseBtn");
    ASSERT_FALSE(Active("Canvas/MainMenu/Settings/SettingsPanel"));
    Press(buy);
    EXPECT_LT(GameData::Coins(), 5000);
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed", 1), 2);
}

TEST_F(LevelFlowTest, TheHubAbbreviatesAmountsLikeGameData) {
    Play();
    for (int v : {0, 899, 900, 1100, 12345, 2147483647, -5000})
        EXPECT_EQ(hub().Sortrn(v), GameData::Sortrn(v)) << v;
}

}  // namespace
}  // namespace sr
