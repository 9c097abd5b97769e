// Screenshots of the store's money: the counter's pile of bills and an
// unlock zone part paid (its green fill across the plate, its price).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "game/game_data.h"
#include "game/game_manager.h"
#include "image_checks.h"
#include "present/image.h"
#include "present/window.h"
#include "runner/player_movement.h"
#include "store/cash_counter.h"
#include "store/idle_game_manager.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

class StoreMoneyScreenshotTest : public test::WorldTest {
protected:
    StoreMoneyScreenshotTest() {
        options.screenWidth = 540;
        options.screenHeight = 960;
        Restart();
    }
    Image Shot(const char* name) {
        Image img = TakeScreenshot(world(), {{}, 2, 540, 960, {}});
        if (const char* dir = std::getenv("STACKRUN_SHOTS"))
            WritePng(std::string(dir) + "/" + name, img);
        return img;
    }
};

TEST_F(StoreMoneyScreenshotTest, ThePileOnTheCounterAndAZonePartPaid) {
    std::ofstream(dataDir() / "CashCounter.txt") << R"({"MoneyOnTable":140})";
    std::ofstream(dataDir() / "UnlockStall3.txt")
        << R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":false,"Unlock_Cost":1000})";
    GameData::LevelNo(2);  // level 3 ends in the store
    GameData::VisibleLevelId(2);
    GameData::IsRated(1);
    world().SetBuildList({"scenes/game.json"});
    world().LoadScene(0);
    Step();
    GameManager& hub = *GameManager::Instance();
    hub.startGame();
    Vec3 p = hub.Player->transform().position();
    hub.Player->transform().SetPosition({0, p.y, 236});
    IdleGameManager& store = *IdleGameManager::Instance();
    ASSERT_TRUE(world().RunUntil([&] { return store.started(); }, 600));
    world().RunSeconds(2.1f);
    store.StopCustomers();
    // The runner next to the zone, so the camera has both in view.
    Vec3 zone = Find("IdleGame/Store/UnlockStall3").transform().position();
    hub.Player->transform().SetPosition({zone.x - 2.5f, p.y, zone.z - 1.5f});
    world().RunSeconds(1);
    Image img = Shot("store_money.png");
    // The zone's green fill: 60 % of 2500 paid.
    EXPECT_GT(Share(img, 0.4f, 0.0f, 1.0f, 0.8f,
                    [](Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60; }),
              0.004)
        << "no fill on the zone";
    // The pile's green bills on the counter.
    EXPECT_EQ(store._CashCounter->Cash->TotalCashObjOnHand, 28);
}

}  // namespace
}  // namespace sr::present
