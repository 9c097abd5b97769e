// Screenshots of a store level: the store seen from its camera with the
// floor, stalls with garments and stock labels, the supplier's bar, customers
// walking with their bags, the try rooms' doors and the DONE button.

#include <gtest/gtest.h>

#include <cstdlib>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "game/game_data.h"
#include "game/game_manager.h"
#include "image_checks.h"
#include "present/image.h"
#include "present/window.h"
#include "runner/player_movement.h"
#include "store/bag_in_hand.h"
#include "store/customer_ai.h"
#include "store/idle_game_manager.h"
#include "store/idle_player_controller.h"
#include "store/suplyer.h"
#include "store/try_room.h"
#include "support/store_entry.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

class StoreScreenshotTest : public test::WorldTest {
protected:
    StoreScreenshotTest() {
        options.screenWidth = 540;
        options.screenHeight = 960;
        Restart();
    }
    void EnterStore(float secondsInside) {
        ASSERT_TRUE(test::OpenStore(world(), 150));
        world().RunSeconds(secondsInside + 0.05f);
    }
    Image Shot(int frames, const char* name) {
        Image img = TakeScreenshot(world(), {{}, frames, 540, 960, {}});
        if (const char* dir = std::getenv("STACKRUN_SHOTS"))
            WritePng(std::string(dir) + "/" + name, img);
        return img;
    }
};

TEST_F(StoreScreenshotTest, TheStoreFromItsCamera) {
    EnterStore(9);
    ASSERT_GE(world().FindObjectsOfType<CustomerAI>().size(), 2u);
    Image img = Shot(2, "store.png");
    EXPECT_GT(DistinctColours(img), 300u);
    // The store's pale floor fills the middle of the picture, not the sky.
    Rgb floor = At(img, 0.5f, 0.55f);
    EXPECT_GT(floor.r + floor.g + floor.b, 450) << "no store floor";
    // Stock labels and the DONE button: white text on the picture.
    EXPECT_GT(Share(img, 0.0f, 0.1f, 1.0f, 0.7f, White), 0.002) << "no labels";
    // The DONE button's green near the bottom.
    EXPECT_GT(Share(img, 0.25f, 0.85f, 0.75f, 0.97f,
                    [](Rgb c) { return c.g > 140 && c.r < 90 && c.b < 120; }),
              0.1)
        << "no DONE button";
}

TEST_F(StoreScreenshotTest, ATryRoomDoorOpensForACustomer) {
    EnterStore(0);
    IdleGameManager& store = *IdleGameManager::Instance();
    TryRoom& room = *store.AllTryRooms[0];
    ASSERT_TRUE(world().RunUntil([&] { return room.IsInUse; }, 60 * 30));
    world().RunSeconds(0.45f);
    Transform* hinge = room.transform().Find("Hinge");
    ASSERT_NE(hinge, nullptr);
    EXPECT_GT(glm::degrees(glm::angle(hinge->localRotation())), 60.0f) << "the door swings open";
    Image img = Shot(1, "store_door.png");
    EXPECT_GT(DistinctColours(img), 300u);
}

TEST_F(StoreScreenshotTest, ThePlayerAtTheSupplierWithBagsInHand) {
    EnterStore(0);
    IdleGameManager::Instance()->StopCustomers();
    Suplyer& supplier = *world().FindFirstObjectOfType<Suplyer>();
    Transform& runner = GameManager::Instance()->Player->transform();
    const Vec3 at = supplier.transform().position();
    runner.SetPosition({at.x, runner.position().y, at.z - 0.6f});
    world().RunSeconds(2.1f);  // two bags and most of a third
    ASSERT_EQ(IdlePlayerController::Instance()->_Bags->BagCount, 2);
    Image img = Shot(1, "store_supplier.png");
    // The bar's green fill over the supplier.
    EXPECT_GT(
        Share(img, 0.0f, 0.0f, 1.0f, 1.0f, [](Rgb c) { return c.g > c.r + 50 && c.g > c.b + 50; }),
        0.0002)
        << "no fill on the supplier's bar";
}

}  // namespace
}  // namespace sr::present
