// What the end screens tell the player, in the real game: why the run failed,
// what the next-unlock bar unlocks, and the plain reward on its button.

#include <gtest/gtest.h>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "support/level_test.h"
#include "track/gambling_wall.h"
#include "ui/end_screens.h"

namespace sr {
namespace {

// Plays real levels to their end and reads the end-screen labels by scene path. The level tests
// start through Play, which loads the level and then starts the run on the hub. They steer the run
// by changing the cash stack or moving the player, then wait for the hub's phase to change. One
// more Step follows before a label is read, so the screen has had a frame to fill in its texts.
class EndScreenTextsTest : public test::LevelTest {
protected:
    void Play(int level) {
        LevelTest::Play(level);
        hub().startGame();
    }
    std::string Label(const std::string& path) { return Find(path).GetComponent<Text>()->text; }
    void RunToFail() {
        // The bound of 60 * 20 ends the wait when the run never fails, and the assertion below
        // then reports it.
        world().RunUntil([&] { return hub().phase() == GameManager::Phase::Failed; }, 60 * 20);
        ASSERT_EQ(hub().phase(), GameManager::Phase::Failed);
        Step();
    }
};

TEST_F(EndScreenTextsTest, TheFailScreenSaysTheCashRanOut) {
    Play(0);
    RunSeconds(1);
    // The cash is taken through the stack's own Action call, so the game's reaction to losing it
    // brings on the failure.
    hub().HandStack()->Action(MathTypes::SubtructCash, 100000);
    RunToFail();
    EXPECT_EQ(Label("Canvas/LevelFail/Reason"), "Out of cash");
}

// Everything bet straight ahead goes on the right side; the seeds give both
// outcomes, and only a winner with no stake is a lost bet.
TEST_F(EndScreenTextsTest, TheFailScreenSaysTheBetWasLost) {
    bool sawLost = false, sawWon = false;
    // Stops as soon as both outcomes have been seen, after eight seeds at the latest. Only a loss
    // is required at the end.
    for (uint64_t seed = 1; seed <= 8 && !(sawLost && sawWon); ++seed) {
        Restart(seed);
        Play(2);
        std::vector<GamblingWall*> walls = world().FindObjectsOfType<GamblingWall>();
        ASSERT_FALSE(walls.empty());
        GamblingWall* wall = walls.front();
        // Picks the wall with the smallest z, the first one the player meets, whatever order the
        // search returned.
        for (GamblingWall* w : walls)
            if (w->transform().position().z < wall->transform().position().z) wall = w;
        player().transform().SetPosition({0, 0, wall->transform().position().z - 8});
        world().RunUntil([&] { return player().CanAim; }, 60 * 10);
        ASSERT_TRUE(player().CanAim);
        // The bet is settled when the run has stopped, or when aiming is over and the player moves
        // forward again.
        world().RunUntil(
            [&] {
                return hub().phase() != GameManager::Phase::Running ||
                       (!player().CanAim && player().CanMoveForword);
            },
            60 * 20);
        const GamblingObj& g = *wall->_GamblingObj;
        // A side with an XValue below 1 carries no stake. Without a winning side object the round
        // does not count as lost.
        const bool lost = g.winnerSide.Obj && g.winnerSide.Obj->XValue() < 1;
        if (!lost) {
            sawWon = true;
            EXPECT_NE(hub().phase(), GameManager::Phase::Failed) << "seed " << seed;
            // A winning run must not reach RunToFail, which would wait for a failure that is not
            // due.
            continue;
        }
        sawLost = true;
        RunToFail();
        EXPECT_EQ(Label("Canvas/LevelFail/Reason"), "Bet lost: nothing on the winning side")
            << "seed " << seed;
    }
    EXPECT_TRUE(sawLost) << "no seed lost the bet";
}

TEST_F(EndScreenTextsTest, NextUnlockNamesItsItem) {
    const std::pair<fillBarType, const char*> names[] = {
        {fillBarType::Basketball, "Basketball"}, {fillBarType::CoinFlip, "Coin flip"},
        {fillBarType::Rullet, "Roulette"},       {fillBarType::Dice, "Dice"},
        {fillBarType::Chess, "Chess"},           {fillBarType::none, ""}};
    for (auto [type, name] : names) EXPECT_EQ(NextUnlock::ItemTitle(type), name);
}

TEST_F(EndScreenTextsTest, BothRewardPanelsShowThePlainRewardOnItsButton) {
    for (int level : {0, 1}) {
        Play(level);
        hub().HandStack()->totalCash = 240;
        player().transform().SetPosition({0, 0, 236});
        world().RunUntil([&] { return hub().phase() == GameManager::Phase::Complete; }, 60 * 40);
        ASSERT_EQ(hub().phase(), GameManager::Phase::Complete);
        Step();
        // Level 0 brings up the bar panel and level 1 the needle panel, so the two rounds cover
        // both.
        const std::string panel =
            level == 0 ? "Canvas/LevelComplete/RewardBar" : "Canvas/LevelComplete/RewardNeedle";
        EXPECT_EQ(Label(panel + "/NormalBtn/Label"), "Claim");
        // Compared with the hub's carried total rather than with 240, so the label must match what
        // the hub holds at completion.
        EXPECT_EQ(Label(panel + "/NormalBtn/Amount"), std::to_string(hub().TempTotalCash));
        EXPECT_FALSE(Label("Canvas/LevelComplete/NextUnlock/ItemName").empty());
    }
}

}  // namespace
}  // namespace sr
