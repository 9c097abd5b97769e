// Screenshots of a store level: the store seen from its camera with the
// floor, stalls with garments and stock labels, the supplier's bar, customers
// walking with their bags, the try rooms' doors and the DONE button.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "image_checks.h"
#include "present/image.h"
#include "present/present_service.h"
#include "present/presenter.h"
#include "present/window.h"
#include "runner/player_movement.h"
#include "store/bag_in_hand.h"
#include "store/cash_counter.h"
#include "store/customer_ai.h"
#include "store/idle_game_manager.h"
#include "store/idle_player_controller.h"
#include "store/stall.h"
#include "store/suplyer.h"
#include "store/try_room.h"
#include "store/unlock_stall.h"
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

// The store's money: the counter's pile of bills and an unlock zone part paid
// (its green fill across the plate, its price).
TEST_F(StoreScreenshotTest, ThePileOnTheCounterAndAZonePartPaid) {
    std::ofstream(dataDir() / "CashCounter.txt") << R"({"MoneyOnTable":140})";
    std::ofstream(dataDir() / "UnlockStall3.txt")
        << R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":false,"Unlock_Cost":1000})";
    EnterStore(0);
    IdleGameManager& store = *IdleGameManager::Instance();
    store.StopCustomers();
    // The runner next to the zone, so the camera has both in view.
    PlayerMovement& runner = *GameManager::Instance()->Player;
    const Vec3 zone = Find("IdleGame/Store/UnlockStall3").transform().position();
    runner.transform().SetPosition({zone.x - 2.5f, runner.transform().position().y, zone.z - 1.5f});
    world().RunSeconds(1);
    Image img = Shot(2, "store_money.png");
    // The zone's green fill: 60 % of 2500 paid.
    EXPECT_GT(Share(img, 0.4f, 0.0f, 1.0f, 0.8f,
                    [](Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60; }),
              0.004)
        << "no fill on the zone";
    // The pile of bills on the counter: one per 5.
    EXPECT_EQ(store._CashCounter->Cash->TotalCashObjOnHand, 28);
}

// Eight store visits one after another, each with what the visits before it
// unlocked: every visit shows an unlock zone of its own (something new on
// offer) while the ones of later visits wait, and what was bought stands in
// the store. STACKRUN_SHOTS=DIR keeps the pictures (store_visit_N.png).
TEST_F(StoreScreenshotTest, EightStoreVisitsEachOfferSomethingNew) {
    struct Offer {
        const char* zone;
        const char* object;
        int visit;
    };
    const Offer offers[] = {
        {"UnlockTryRoom2", "TryRoom2", 1}, {"UnlockStall3", "Stall3", 1},
        {"UnlockStall4", "Stall4", 2},     {"UnlockTryRoom3", "TryRoom3", 3},
        {"UnlockPlants", "Plants", 4},     {"UnlockStall5", "Stall5", 5},
        {"UnlockTryRoom4", "TryRoom4", 6}, {"UnlockMannequins", "Mannequins", 7},
        {"UnlockStall6", "Stall6", 8},     {"UnlockStylist", "Stylist", 9}};
    for (int visit = 1; visit <= 8; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        Restart();
        Settings::SetInt("StoreVisits", visit - 1);
        for (const Offer& o : offers)
            if (o.visit < visit)
                std::ofstream(world().dataDir() / (std::string(o.zone) + ".txt"))
                    << R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":true,"Unlock_Cost":0})";
        EnterStore(2);
        EXPECT_EQ(IdleGameManager::StoreVisit(), visit);
        int fresh = 0;
        for (const Offer& o : offers) {
            SCOPED_TRACE(o.zone);
            GameObject* zone = world().FindPath(std::string("IdleGame/Store/") + o.zone);
            GameObject* thing = world().FindPath(std::string("IdleGame/Store/") + o.object);
            ASSERT_TRUE(zone && thing);
            EXPECT_EQ(zone->activeSelf(), o.visit == visit) << "a zone shows on its own visit";
            EXPECT_EQ(thing->activeSelf(), o.visit < visit) << "what was bought stands";
            fresh += o.visit == visit;
        }
        EXPECT_GE(fresh, 1) << "something new on offer";
        Image img = Shot(2, ("store_visit_" + std::to_string(visit) + ".png").c_str());
        EXPECT_GT(DistinctColours(img), 300u);
    }
}

// A first visit's hint on small, big and tall phones: a panel of its own,
// clear of the stick, the DONE button, the HUD's texts and the player, with
// its words inside it. STACKRUN_SHOTS=DIR keeps the pictures (hint_<width>.png).
TEST_F(StoreScreenshotTest, TheFirstVisitsHintKeepsClearOfTheStickAndTheHud) {
    EnterStore(1);
    GameObject& hint = Find("Canvas/IdleGameScreen/Hint");
    ASSERT_TRUE(hint.activeInHierarchy()) << "a first visit starts with a hint";
    const std::string words = Find("Canvas/IdleGameScreen/Hint/Text").GetComponent<Text>()->text;
    auto rectOf = [&](const char* path) {
        const Rect r = Find(path).GetComponent<RectTransform>()->screenRect();
        return PixelRect{r.min.x, r.min.y, r.max.x, r.max.y};
    };
    auto overlap = [](const PixelRect& a, const PixelRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    const int sizes[][2] = {{540, 960}, {1080, 1920}, {720, 1600}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<DrawnText> texts;
        PixelRect panel, stick, done, player;
        bool seen = false;
        {
            OffscreenRun run(world(), w, h);
            for (int f = 0; f < 3; ++f) run.Frame();
            texts = run.drawnTexts();
            panel = rectOf("Canvas/IdleGameScreen/Hint");
            stick = rectOf("Canvas/IdleGameScreen/Joystick");
            done = rectOf("Canvas/IdleGameScreen/DoneButton");
            seen = PlayerOnScreen(world().Service<PresentService>().scene(), w, h, player);
            if (const char* dir = std::getenv("STACKRUN_SHOTS"))
                WritePng(std::string(dir) + "/hint_" + std::to_string(w) + ".png", run.Read());
        }
        world().SetScreenSize(540, 960);
        EXPECT_FALSE(overlap(panel, stick)) << "the hint lies over the stick";
        EXPECT_FALSE(overlap(panel, done)) << "the hint lies over DONE";
        ASSERT_TRUE(seen);
        EXPECT_FALSE(overlap(panel, player)) << "the hint hides the player";
        bool drawn = false;
        for (const DrawnText& t : texts) {
            if (t.layer != TextLayer::Interface || t.text.empty()) continue;
            if (t.text == words) {
                drawn = true;
                EXPECT_TRUE(t.rect.x0 >= panel.x0 && t.rect.x1 <= panel.x1 &&
                            t.rect.y0 >= panel.y0 && t.rect.y1 <= panel.y1)
                    << "the hint's words run out of its panel";
            } else {
                EXPECT_FALSE(overlap(panel, t.rect)) << "the hint lies over \"" << t.text << "\"";
            }
        }
        EXPECT_TRUE(drawn) << "\"" << words << "\" is not drawn";
    }
}

// The player standing just in front of a stall's stock label and of an unlock
// zone's price, on a small and a big phone: a label whose letters lie over
// him is dimmed (he stays in sight), and every label is inside the screen.
// STACKRUN_SHOTS=DIR keeps the pictures (label_<where>_<width>.png).
TEST_F(StoreScreenshotTest, LabelsBehindThePlayerDimAndStayOnTheScreen) {
    std::ofstream(dataDir() / "UnlockStall3.txt")
        << R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":false,"Unlock_Cost":1000})";
    EnterStore(0);
    IdleGameManager::Instance()->StopCustomers();
    Stall& stall = *world().FindFirstObjectOfType<Stall>();
    UnlockStall* zone = Find("IdleGame/Store/UnlockStall3").GetComponent<UnlockStall>();
    ASSERT_TRUE(zone && stall.remainingTxt.get() && zone->PrizeTxt.get());
    struct Spot {
        const char* where;
        Text* label;
        float before;  // how far in front of the label the player stands
    };
    const Spot spots[] = {{"stall", stall.remainingTxt.get(), 0.2f},
                          {"zone", zone->PrizeTxt.get(), 0.7f}};
    const int sizes[][2] = {{540, 960}, {1080, 1920}};
    for (const Spot& spot : spots) {
        Transform& runner = GameManager::Instance()->Player->transform();
        const Vec3 at = spot.label->transform().position();
        runner.SetPosition({at.x, runner.position().y, at.z - spot.before});
        world().RunSeconds(0.5f);
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            SCOPED_TRACE(std::string(spot.where) + " at " + std::to_string(w));
            std::vector<DrawnText> texts;
            PixelRect player;
            bool seen = false;
            {
                OffscreenRun run(world(), w, h);
                for (int f = 0; f < 3; ++f) run.Frame();
                Image img = run.Read();
                texts = run.drawnTexts();
                seen = PlayerOnScreen(world().Service<PresentService>().scene(), w, h, player);
                if (const char* dir = std::getenv("STACKRUN_SHOTS"))
                    WritePng(std::string(dir) + "/label_" + spot.where + "_" + std::to_string(w) +
                                 ".png",
                             img);
            }
            world().SetScreenSize(540, 960);
            ASSERT_TRUE(seen) << "the player is not on the screen";
            bool overHim = false;
            for (const DrawnText& t : texts) {
                if (t.layer != TextLayer::World || t.text.empty()) continue;
                const PixelRect& r = t.rect;
                EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= float(w) && r.y1 <= float(h))
                    << "\"" << t.text << "\" at " << r.x0 << "," << r.y0 << " - " << r.x1 << ","
                    << r.y1 << " is not inside the screen";
                const bool covers =
                    r.x0 < player.x1 && player.x0 < r.x1 && r.y0 < player.y1 && player.y0 < r.y1;
                if (!covers) continue;
                if (t.text == spot.label->text) overHim = true;
                EXPECT_LE(t.alpha, kLabelOverPlayerAlpha + 0.01f)
                    << "\"" << t.text << "\" covers the player at full strength";
            }
            EXPECT_TRUE(overHim) << "the label \"" << spot.label->text
                                 << "\" is not over the player: the spot misses it";
        }
    }
}

}  // namespace
}  // namespace sr::present
