// A gambling wall of the real game scene, played with a finger on the touch
// field: the runner's own aiming decides where the money goes.

#include <gtest/gtest.h>

#include <set>

#include "cash/cash_controller.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "support/game_scene.h"
#include "track/gambling_wall.h"

namespace sr {
namespace {

class GamblingSceneTest : public test::GameSceneTest {
protected:
    // Starts the first level with a gambling wall and puts the runner, carrying
    // `cash`, a few steps before it with the finger down at the middle.
    GamblingWall& StartBeforeWall(int cash) {
        GameData::LevelNo(2);
        Play();
        auto walls = hub().CurrentLevel()->gameObject().GetComponentsInChildren<GamblingWall>();
        EXPECT_FALSE(walls.empty());
        GamblingWall& wall = *walls.front();
        Down(0.5f);
        Step();
        player().transform().SetPosition(wall.transform().position() - Vec3(0, 0, 6));
        hand().totalCash = cash;
        return wall;
    }
    GamblingPickable& Side(GamblingWall& w, bool right) {
        return *(right ? w._GamblingObj->RightSide.Obj : w._GamblingObj->LeftSide.Obj);
    }
};

TEST_F(GamblingSceneTest, TheFingerSteersTheBetAndTheWinningsAreCollected) {
    enum class Finger { HeldRight, Still, SwitchHalfway };
    for (Finger finger : {Finger::HeldRight, Finger::Still, Finger::SwitchHalfway}) {
        std::set<bool> outcomes;
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << int(finger) << ", seed " << seed);
            Restart(seed);
            GamblingWall& wall = StartBeforeWall(100);
            if (finger != Finger::Still) MoveTo(0.62f);
            ASSERT_TRUE(world().RunUntil([&] { return hand().IsBettitng; }, 120));
            // The drain takes 100 / 30 s; halfway, the finger crosses to the left.
            if (finger == Finger::SwitchHalfway) {
                RunSeconds(100.0f / 30 / 2);
                MoveTo(0.3f);
            }
            ASSERT_TRUE(world().RunUntil([&] { return !hand().IsBettitng; }, 600));
            GamblingPickable& left = Side(wall, false);
            GamblingPickable& right = Side(wall, true);
            EXPECT_EQ(left.XValue() + right.XValue(), 100);
            if (finger == Finger::SwitchHalfway) {
                EXPECT_GT(left.XValue(), 10);
                EXPECT_GT(right.XValue(), 10);
            } else {
                EXPECT_EQ(right.XValue(), 100);
            }

            ASSERT_TRUE(world().RunUntil([&] { return player().CanMoveForword; }, 60 * 15));
            const int stake = (wall.winer == 1 ? right : left).XValue();
            CashController& reward = *wall._GamblingObj->Reward;
            EXPECT_EQ(reward.totalCash, 2 * stake);
            if (finger != Finger::SwitchHalfway) outcomes.insert(stake > 0);
            const float pileZ = reward.transform().position().z;
            // Wherever the finger steers now, the runner runs over its winnings.
            ASSERT_TRUE(world().RunUntil(
                [&] {
                    return player().transform().position().z > pileZ + 1 ||
                           hub().LevelFailScreen->activeInHierarchy();
                },
                60 * 4));
            if (stake > 0) {
                EXPECT_EQ(hand().totalCash, 2 * stake);
                EXPECT_FALSE(hub().LevelFailScreen->activeInHierarchy());
            } else {
                EXPECT_EQ(hand().totalCash, 0);
                RunSeconds(2.5f);
                EXPECT_TRUE(hub().LevelFailScreen->activeInHierarchy());
            }
        }
        if (finger != Finger::SwitchHalfway) {
            EXPECT_EQ(outcomes.size(), 2u) << "both outcomes among the seeds";
        }
    }
}

}  // namespace
}  // namespace sr
