// The stairs ending in the real game scene: the finish hands over once, the
// payout is the cash carried across the finish, the ride drains on its timer,
// the kiss comes only on the step named "9", and cash obstacles cut the ride.

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/data/game_data.h"
#include "support/game_scene.h"
#include "track/cash_drop.h"
#include "track/slide_on_money.h"

namespace sr::test {
namespace {

class StairsEndingTest : public GameSceneTest {
protected:
    // Starts level `index` (0-based) and puts the runner just before the
    // finish on the centre line with `cash` in hand.
    void RunToFinishWith(int index, int cash) {
        GameData::LevelNo(index);
        GameData::VisibleLevelId(index);
        GameData::IsRated(1);  // no rate-us dialog in the way
        Play();
        Tap();
        hand().totalCash = cash;
        Vec3 p = player().transform().position();
        player().transform().SetPosition({0, p.y, 236});
    }
    SlideOnMoney& ending() { return *hub().Ending1; }
    // Runs until the drain has ended (the ride's smoothing switches to 0.2).
    float SecondsUntilTheDrainEnds(float limit = 30) {
        ASSERT_TRUE_OR_ZERO(world().RunUntil([&] { return ending().canWork; }, 6000));
        const double start = world().clock().time;
        world().RunUntil([&] { return ending().multiplyer < 1; }, int(limit * 60));
        return float(world().clock().time - start);
    }
    bool RunUntilComplete(int maxFrames = 60 * 40) {
        return world().RunUntil([&] { return hub().phase() == GameManager::Phase::Complete; },
                                maxFrames);
    }

private:
    static bool ASSERT_TRUE_OR_ZERO(bool ok) {
        EXPECT_TRUE(ok) << "the ride never started";
        return ok;
    }
};

TEST_F(StairsEndingTest, ThePayoutIsTheCashCarriedAcrossTheFinish) {
    RunToFinishWith(0, 1234);
    ASSERT_TRUE(RunUntilComplete());
    EXPECT_EQ(hub().TempTotalCash, 1234);
    EXPECT_TRUE(GameData::IsLvlComplete);
    EXPECT_EQ(GameData::VisibleLevelId(), 1);
}

TEST_F(StairsEndingTest, MoreCashThanTheStackShowsStillPaysInFull) {
    RunToFinishWith(0, 8000);
    ASSERT_TRUE(world().RunUntil([&] { return ending().canWork; }, 6000));
    EXPECT_EQ(hub().TempTotalCash, 8000);
    EXPECT_LE(ending().tempCash, 5000);  // the ride starts from what the stack can show
}

TEST_F(StairsEndingTest, TheDrainTakesItsTime) {
    struct Case {
        int cash;
        float seconds;
    };
    for (Case c : {Case{100, 0.3f}, Case{1000, 2.0f}, Case{5000, 10.0f}}) {
        SCOPED_TRACE(c.cash);
        Restart();
        RunToFinishWith(0, c.cash);
        EXPECT_NEAR(SecondsUntilTheDrainEnds(), c.seconds, 2.5f / 60);
    }
}

TEST_F(StairsEndingTest, TheKissComesOnlyOnTheTopStep) {
    RunToFinishWith(0, 5000);
    Animator& partner = *Find("StairsEnding/Staircase/Boy").GetComponent<Animator>();
    ASSERT_TRUE(world().RunUntil([&] { return partner.currentStateName() == "Kiss"; }, 60 * 20));
    EXPECT_EQ(ending().lastHitcollider, "9");
    EXPECT_EQ(player().anim->currentStateName(), "Kiss");
    EXPECT_TRUE(Active("StairsEnding/Staircase/OrbitPivot"));
    ASSERT_TRUE(RunUntilComplete());

    Restart();
    RunToFinishWith(0, 400);
    ASSERT_TRUE(RunUntilComplete());
    EXPECT_NE(ending().lastHitcollider, "9");
    EXPECT_FALSE(Active("StairsEnding/Staircase/OrbitPivot"));
    EXPECT_EQ(player().anim->currentStateName(), "Dance");
}

TEST_F(StairsEndingTest, AStepNamedAlmostNineIsNotTheTop) {
    // The name must be exactly "9".
    RunToFinishWith(0, 5000);
    Find("StairsEnding/Staircase/Steps/9").name = "9 ";
    ASSERT_TRUE(RunUntilComplete());
    EXPECT_EQ(ending().lastHitcollider, "9 ");
    EXPECT_EQ(player().anim->currentStateName(), "Dance");
}

TEST_F(StairsEndingTest, CashObstaclesTakeMoneyFromTheRide) {
    RunToFinishWith(4, 3000);  // level 5 has two obstacles on its staircase
    auto drops = world().FindObjectsOfType<CashDrop>();
    ASSERT_EQ(drops.size(), 2u);
    const int drop = drops[0]->DropAmount;
    ASSERT_TRUE(world().RunUntil([&] { return ending().canWork; }, 6000));
    const int start = ending().tempCash;
    ASSERT_TRUE(RunUntilComplete());
    EXPECT_EQ(ending().tempCash, start - 2 * drop);
    EXPECT_EQ(hub().TempTotalCash, 3000) << "the payout is what crossed the finish";
}

TEST_F(StairsEndingTest, AnObstacleLargerThanWhatIsLeftEndsTheRide) {
    RunToFinishWith(4, 3000);
    for (CashDrop* d : world().FindObjectsOfType<CashDrop>()) d->DropAmount = 100000;
    ASSERT_TRUE(world().RunUntil([&] { return ending().canWork; }, 6000));
    const float firstObstacleZ = world().FindObjectsOfType<CashDrop>()[0]->transform().position().z;
    ASSERT_TRUE(world().RunUntil([&] { return ending().multiplyer < 1; }, 60 * 20));
    EXPECT_LT(player().transform().position().z, firstObstacleZ + 1.5f);
}

TEST_F(StairsEndingTest, TheFinishFiresOnce) {
    RunToFinishWith(0, 500);
    ASSERT_TRUE(world().RunUntil([&] { return ending().canWork; }, 6000));
    auto* gate = Find("Levels/Level01/Finish").GetComponent<Collider>();
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->enabled());
    // Another body through the gate starts nothing more.
    GameObject& other = world().CreateObject("Other");
    other.transform().SetPosition({0, 0, 238});
    other.AddComponent<Rigidbody>().isKinematic = true;
    other.AddComponent<BoxCollider>();
    other.transform().SetPosition({0, 0, 240});
    Step(5);
    EXPECT_EQ(hub().TempTotalCash, 500);
}

}  // namespace
}  // namespace sr::test
