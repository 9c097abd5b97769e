// Two worlds in one process (a tool next to a running game, a test next to
// another): what a world keeps for itself (its level flow, the runner the
// gates act on, the run-time flags, the counters' settled values, the
// finger on the touch field, the ads' switches, the subscriptions to game
// events) is its own. A second world starts from nothing and leaves the
// first one's as it was.

#include <gtest/gtest.h>

#include "ads/ads_initilizer.h"
#include "cash/cash_controller.h"
#include "engine/input/touch_field.h"
#include "game/data/game_data.h"
#include "game/data/game_events.h"
#include "runner/player_movement.h"
#include "support/game_scene.h"
#include "ui/hud.h"

namespace sr {
namespace {

class TwoWorldsTest : public test::GameSceneTest {};

TEST_F(TwoWorldsTest, ASecondWorldStartsFreshAndLeavesTheFirstOnesStateAlone) {
    Play();
    Down(0.5f);  // the run starts, and the finger stays on the field
    Step(2);
    GameManager* hubA = GameManager::Instance();
    ASSERT_NE(hubA, nullptr);
    ASSERT_EQ(PlayerMovement::LevelRunner(), &player());
    ASSERT_EQ(CashController::Hand(), &hand());
    ASSERT_TRUE(TouchField::Pressed);
    GameData::IsLvlComplete = true;
    UIUpdate::oldvalue = 1234;
    AdsInitilizer::PersonlizedAds = true;

    {
        test::TempDir dir;
        WorldOptions o;
        o.dataDir = dir.path();
        o.seed = 2;
        o.seeded = true;
        World second(o);
        EXPECT_EQ(GameManager::Instance(), nullptr);
        EXPECT_EQ(PlayerMovement::LevelRunner(), nullptr);
        EXPECT_EQ(CashController::Hand(), nullptr);
        EXPECT_FALSE(TouchField::Pressed);
        EXPECT_FALSE(GameData::IsLvlComplete);
        EXPECT_EQ(UIUpdate::oldvalue, 0);
        EXPECT_FALSE(AdsInitilizer::PersonlizedAds);

        // Its own game, its own hub and runner; nothing it does reaches the first.
        second.LoadSceneFile("scenes/game.json");
        second.RunFrames(2);
        GameManager* hubB = GameManager::Instance();
        ASSERT_NE(hubB, nullptr);
        EXPECT_NE(hubB, hubA);
        EXPECT_EQ(PlayerMovement::LevelRunner(), hubB->Player.get());
        GameData::IsLvlComplete = false;
        UIUpdate::oldvalue = 7;
        // An event of the second world is heard by its hub only: its hand empties.
        GameEvents::Publish(CashEmptied{hubB->HandStack()});
        second.RunSeconds(2.5f);
        EXPECT_EQ(hubB->phase(), GameManager::Phase::Failed);
    }

    EXPECT_EQ(GameManager::Instance(), hubA);
    EXPECT_EQ(PlayerMovement::LevelRunner(), &player());
    EXPECT_EQ(CashController::Hand(), &hand());
    EXPECT_TRUE(TouchField::Pressed);
    EXPECT_TRUE(GameData::IsLvlComplete);
    EXPECT_EQ(UIUpdate::oldvalue, 1234);
    EXPECT_TRUE(AdsInitilizer::PersonlizedAds);
    EXPECT_EQ(hub().phase(), GameManager::Phase::Running);
    EXPECT_FALSE(player().failing());
}

}  // namespace
}  // namespace sr
