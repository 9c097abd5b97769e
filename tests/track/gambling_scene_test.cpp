// A gambling wall of the real game scene, played with a finger on the touch
// field: the runner's own aiming decides where the money goes.

#include <gtest/gtest.h>

#include <set>

#include "cash/cash_controller.h"
#include "engine/camera/camera.h"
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

// The close-up of the outcome and the way back: the camera's path keeps
// outside the runner standing at the wall (never through its head or body).
TEST_F(GamblingSceneTest, TheCloseUpCameraKeepsOutsideTheRunner) {
    GamblingWall& wall = StartBeforeWall(150);
    ASSERT_TRUE(world().RunUntil([&] { return player().CanAim; }, 60 * 10));
    Up();
    ASSERT_TRUE(world().RunUntil([&] { return !player().CanAim; }, 60 * 10));
    GameObject* view = wall._GamblingObj->CameraView.get();
    ASSERT_TRUE(view);
    bool closeUp = false;
    int afterwards = 0;  // frames since the close-up ended: the way back
    float nearest = 1e9f;
    for (int frame = 0; frame < 60 * 10 && afterwards < 90; ++frame) {
        Step();
        closeUp = closeUp || view->activeInHierarchy();
        if (!closeUp) continue;
        if (!view->activeInHierarchy()) ++afterwards;
        const Vec3 cam = Camera::main()->transform().position();
        const Vec3 feet = player().transform().position();
        // The runner as an upright capsule of radius 0.45 from its feet to 1.9 up.
        const float y = std::clamp(cam.y, feet.y + 0.45f, feet.y + 1.9f - 0.45f);
        const float d = math::Distance(cam, Vec3(feet.x, y, feet.z)) - 0.45f;
        nearest = std::min(nearest, d);
    }
    ASSERT_TRUE(closeUp) << "the close-up came";
    EXPECT_GT(nearest, 0.6f) << "the camera passed through or against the runner";
}

}  // namespace
}  // namespace sr
