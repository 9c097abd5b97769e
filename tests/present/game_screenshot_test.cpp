// Screenshots of the real game: the menu, a run with a full stack of bills, a
// gambling wall and the staircase, checked for what a player would see.

#include <gtest/gtest.h>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "image_checks.h"
#include "present/image.h"
#include "present/window.h"
#include "runner/player_movement.h"
#include "support/level_test.h"
#include "track/gambling_wall.h"
#include "track/slide_on_money.h"

namespace sr::present {
namespace {

class GameScreenshotTest : public test::LevelTest {
protected:
    GameScreenshotTest() {
        options.screenWidth = 540;
        options.screenHeight = 960;
        Restart();
    }
    void StartRun() { hub().startGame(); }
    Image Shot(int frames) { return TakeScreenshot(world(), {{}, frames, 540, 960, {}}); }
    // Sky at the top: a vertical gradient from the level's ramp, not one colour.
    void ExpectSky(const Image& img) {
        Rgb top = At(img, 0.05f, 0.01f), lower = At(img, 0.05f, 0.25f);
        EXPECT_GT(std::abs(top.r - lower.r) + std::abs(top.g - lower.g) + std::abs(top.b - lower.b),
                  6)
            << "the sky is one flat colour";
    }
};

TEST_F(GameScreenshotTest, MenuShowsTheLevelSkyTrackAndHud) {
    Play(0);
    Image img = Shot(10);
    EXPECT_GT(DistinctColours(img), 300u);
    ExpectSky(img);
    // The HUD's level label and coin counter across the top.
    EXPECT_GT(Share(img, 0.2f, 0.03f, 0.95f, 0.1f, White), 0.02) << "no HUD text at the top";
    // The track around the runner: a pale, nearly grey road unlike the warm sky.
    Rgb road = At(img, 0.3f, 0.65f);
    EXPECT_LT(std::abs(road.r - road.g) + std::abs(road.g - road.b), 40) << "no road";
    EXPECT_GT(road.r + road.g + road.b, 500) << "no road";
}

TEST_F(GameScreenshotTest, ARunWithAFullStackOfBills) {
    Play(0);
    StartRun();
    CashController& hand = *hub().Player->_CashController;
    hand.totalCash = 5000;
    hand.speed = 100;  // fill the stack at once, as the staircase ride empties it
    world().RunSeconds(1.5f);
    Image full = Shot(20);
    EXPECT_GE(hub().Player->_CashController->TotalCashObjOnHand, 900);
    EXPECT_GT(DistinctColours(full), 300u);
    ExpectSky(full);
    // The "$5000" label over the runner.
    EXPECT_GT(Share(full, 0.2f, 0.2f, 0.8f, 0.6f, White), 0.005);
}

TEST_F(GameScreenshotTest, AGamblingWall) {
    Play(2);  // level 3 has a gambling wall
    StartRun();
    auto& p = *hub().Player;
    auto* wall = Find("Levels/Level03").GetComponentInChildren<GamblingWall>();
    ASSERT_NE(wall, nullptr);
    p.transform().SetPosition({0, 0, wall->transform().position().z - 10});
    world().RunUntil([&] { return p.CanAim; }, 60 * 10);
    ASSERT_TRUE(p.CanAim) << "never reached the gambling wall";
    Image img = Shot(20);
    EXPECT_GT(DistinctColours(img), 300u);
    ExpectSky(img);
}

TEST_F(GameScreenshotTest, TheStaircase) {
    Play(0);
    StartRun();
    auto& p = *hub().Player;
    p._CashController->totalCash = 3000;
    p.transform().SetPosition({0, 0, 236});
    world().RunUntil([&] { return hub().Ending1->canWork; }, 60 * 5);
    world().RunSeconds(1.5f);
    Image img = Shot(10);
    EXPECT_GT(DistinctColours(img), 300u);
    // The steps' colours run from cyan to pink; some cyan-blue step is in view.
    EXPECT_GT(Share(img, 0, 0.2f, 1, 0.95f,
                    [](Rgb c) { return c.b > 170 && c.g > 110 && c.r < 170 && c.b > c.r + 40; }),
              0.01)
        << "no staircase steps";
}

}  // namespace
}  // namespace sr::present
