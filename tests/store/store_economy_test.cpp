// Money in the store, through the real game scene on a store level: the
// customers' payments on the counter (kept across a restart), the player
// collecting the pile into the coins, a collection cut short by a kill, the
// unlock zones in front of a stall and a try room, and a store visit played
// with the stick from the supplier to a stall, the counter and a zone.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <set>

#include "cash/cash_controller.h"
#include "engine/input/input_service.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "engine/settings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/platform.h"
#include "store/basic_behaviour.h"
#include "store/coins.h"
#include "store/store_fixture.h"
#include "store/store_ledger.h"
#include "store/suplyer.h"
#include "store/unlock_stall.h"

namespace sr::test {
namespace {

class StoreEconomyTest : public StoreTest {
protected:
    CashController& pile() { return *counter().Cash; }
    UnlockStall& zone(const std::string& name) {
        return *Find("IdleGame/Store/" + name).GetComponent<UnlockStall>();
    }
    // Puts the player on the floor at a point of the store.
    void StandAt(Vec3 p) {
        player().transform().SetPosition({p.x, player().transform().position().y, p.z});
        Step(2);
    }
    // The middle of an object's trigger box, on the floor.
    static Vec3 TriggerSpot(const Component& c) {
        auto* box = c.GetComponent<BoxCollider>();
        Vec3 p = c.transform().TransformPoint(box ? box->center() : Vec3(0));
        return {p.x, 0, p.z};
    }
    Vec3 PileSpot() { return TriggerSpot(*counter().Cash); }

    // The stick, held by a finger toward a point of the store: each frame
    // the finger sits where the point lies as the camera sees it. Returns
    // when the player is within `near` of it (false after `seconds`).
    bool WalkTo(Vec3 goal, float near = 0.4f, float seconds = 20) {
        Joystick& stick = *Find("Canvas/IdleGameScreen/Joystick").GetComponent<Joystick>();
        InputService& input = world().Service<InputService>();
        const Vec2 c = stick.RestCenter();
        input.PointerDown(c.x, c.y);
        bool arrived = false;
        for (int f = 0; f < int(seconds * 60) && !arrived; ++f) {
            Vec3 d = goal - player().transform().position();
            d.y = 0;
            if (glm::length(d) < near) {
                arrived = true;
                break;
            }
            // The store camera looks along +z: screen right is +x, up is +z.
            Vec2 dir = glm::normalize(Vec2(d.x, d.z));
            const float push = std::min(1.0f, glm::length(d) + 0.3f);
            input.PointerMove(c.x + dir.x * push * stick.FullDeflection(),
                              c.y + dir.y * push * stick.FullDeflection());
            Step();
        }
        input.PointerUp(c.x, c.y);
        Step(2);
        return arrived;
    }
};

TEST_F(StoreEconomyTest, ThreePaymentsShowSixtyOnTheTableSavedAndAfterARestart) {
    EnterStore();
    ASSERT_TRUE(world().RunUntil([&] { return counter().data.MoneyOnTable >= 60; }, 60 * 180));
    EXPECT_EQ(counter().data.MoneyOnTable, 60) << "20 a customer";
    EXPECT_EQ(pile().totalCash, 60);
    EXPECT_EQ(SaveFile("CashCounter"), R"({"MoneyOnTable":60})");
    EXPECT_EQ(StoreLedger::Get().paidAtCounter, 60);
    RunSeconds(1);
    EXPECT_EQ(pile().TotalCashObjOnHand, 12) << "one bill per 5";

    Restart();
    PlayStoreLevel();
    EXPECT_EQ(pile().totalCash, 60) << "the money is still on the table";
}

TEST_F(StoreEconomyTest, ThePlayerCollectsThePileIntoTheCoins) {
    WriteSaveFile("CashCounter", R"({"MoneyOnTable":60})");
    EnterStore();
    store().StopCustomers();  // nobody pays in meanwhile
    RunSeconds(1);
    const int coins = GameData::Coins();
    std::set<const MoveCoins*> flying;
    // In front of the desk, where the customers pay and the pile is drawn.
    const Vec3 front = counter().StandingPosition->position();
    StandAt({front.x - 0.3f, 0, front.z});
    for (int f = 0; f < 60 * 3; ++f) {
        Step();
        for (MoveCoins* c : world().FindObjectsOfType<MoveCoins>()) flying.insert(c);
    }
    EXPECT_EQ(GameData::Coins(), coins + 60);
    EXPECT_EQ(pile().totalCash, 0);
    EXPECT_EQ(store().CashOnCanvas->totalNumOfCoins, 12) << "one coin per bill";
    EXPECT_EQ(flying.size(), 12u);
    EXPECT_EQ(SaveFile("CashCounter"), R"({"MoneyOnTable":0})");
    EXPECT_EQ(StoreLedger::Get().collected, 60);
    EXPECT_FALSE(Settings::HasKey("CollectingCashCounter")) << "the collection is complete";
}

// A first visit explains the store one step at a time: each hint goes when
// the player does what it says, the next one shows once it has something to
// point at, and a later visit shows none once all are done.
TEST_F(StoreEconomyTest, AFirstVisitShowsOneHintAtATimeUntilEachIsDone) {
    GameData::Coins(5000);
    EnterStore();
    GameObject& panel = Find("Canvas/IdleGameScreen/Hint");
    auto hint = [&]() -> std::string {
        return panel.activeInHierarchy()
                   ? Find("Canvas/IdleGameScreen/Hint/Text").GetComponent<Text>()->text
                   : "";
    };
    Step();
    EXPECT_EQ(hint(), "Fetch clothes from the supplier");
    StandAt(TriggerSpot(*Find("IdleGame/Store/Supplier").GetComponent<Suplyer>()));
    ASSERT_TRUE(world().RunUntil([&] { return hint() != "Fetch clothes from the supplier"; }, 600));
    EXPECT_EQ(hint(), "Put the clothes on a stall");
    StandAt(TriggerSpot(stall(0)));
    ASSERT_TRUE(world().RunUntil([&] { return hint() != "Put the clothes on a stall"; }, 600));
    // The counter's hint waits for money on the counter.
    ASSERT_TRUE(world().RunUntil([&] { return counter().data.MoneyOnTable > 0; }, 60 * 120));
    Step();
    EXPECT_EQ(hint(), "Collect the money at the counter");
    const Vec3 front = counter().StandingPosition->position();
    StandAt({front.x - 0.3f, 0, front.z});
    ASSERT_TRUE(
        world().RunUntil([&] { return hint() != "Collect the money at the counter"; }, 600));
    EXPECT_EQ(hint(), "Stand on a price to unlock it");
    StandAt(TriggerSpot(zone("UnlockTryRoom2")));
    ASSERT_TRUE(world().RunUntil([&] { return hint().empty(); }, 600));
    EXPECT_EQ(Settings::GetInt("StoreHint"), 4);

    Restart();
    EnterStore();
    RunSeconds(1);
    EXPECT_FALSE(Find("Canvas/IdleGameScreen/Hint").activeInHierarchy()) << "all done before";
}

// A kill between the two saves of a collection: the coins and a note of the
// collected amount reached the disk together, the counter's file either did
// or did not. The next start finishes the collection exactly once.
TEST_F(StoreEconomyTest, ACollectionCutShortByAKillPaysOnce) {
    struct Case {
        const char* what;
        const char* file;  // the counter's file when the game died
        int pileAfter;
    };
    for (const Case& c : {Case{"the file still says 60", R"({"MoneyOnTable":60})", 0},
                          Case{"the file says 0 already", R"({"MoneyOnTable":0})", 0}}) {
        SCOPED_TRACE(c.what);
        Restart();
        GameData::Coins(500 + 60);  // the collected 60 are in the coins
        Settings::SetInt("CollectingCashCounter", 60);
        WriteSaveFile("CashCounter", c.file);
        PlayStoreLevel();
        EXPECT_EQ(pile().totalCash, c.pileAfter);
        EXPECT_EQ(GameData::Coins(), 560);
        EXPECT_EQ(SaveFile("CashCounter"), R"({"MoneyOnTable":0})");
        EXPECT_FALSE(Settings::HasKey("CollectingCashCounter"));
    }
    // A note that does not match the file (customers paid since): the pile stays.
    Restart();
    Settings::SetInt("CollectingCashCounter", 60);
    WriteSaveFile("CashCounter", R"({"MoneyOnTable":40})");
    PlayStoreLevel();
    EXPECT_EQ(pile().totalCash, 40);
}

// The counter's file cannot be written while the pile is collected: the pile
// stays on the table and in its file, and no coin moves, then or after the
// next start.
TEST_F(StoreEconomyTest, ACollectionWhoseCounterFileCannotBeWrittenMovesNothing) {
    WriteSaveFile("CashCounter", R"({"MoneyOnTable":60})");
    EnterStore();
    store().StopCustomers();
    RunSeconds(1);
    const int coins = GameData::Coins();
    const auto file = dataDir() / "CashCounter.txt";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in the way");
    StandAt(PileSpot());
    RunSeconds(3);
    EXPECT_EQ(GameData::Coins(), coins);
    EXPECT_EQ(pile().totalCash, 60) << "the pile is still on the table";
    EXPECT_FALSE(world().saveStatus().ok());

    Restart();
    std::filesystem::remove_all(file);
    WriteSaveFile("CashCounter", R"({"MoneyOnTable":60})");  // what the disk kept
    PlayStoreLevel();
    EXPECT_EQ(pile().totalCash, 60);
    EXPECT_EQ(GameData::Coins(), coins);
}

// Money near the limits: a pile at the largest int takes no more payments
// and never wraps; collecting it moves what the balance can hold and leaves
// the rest on the table; a pile below nothing is a damaged file.
TEST_F(StoreEconomyTest, APileAtTheIntLimitNeitherWrapsNorLosesMoney) {
    WriteSaveFile("CashCounter", R"({"MoneyOnTable":2147483647})");
    EnterStore();
    ASSERT_TRUE(world().RunUntil(
        [&] {
            return StoreLedger::Get().paidAtCounter > 0 ||
                   Platform::Get().events().Count("wallet", "counterPayment") > 0;
        },
        60 * 180));
    EXPECT_EQ(pile().totalCash, INT_MAX);
    EXPECT_EQ(SaveFile("CashCounter"), R"({"MoneyOnTable":2147483647})");
    store().StopCustomers();
    const int coins = GameData::Coins();
    StandAt(PileSpot());
    RunSeconds(2);
    EXPECT_EQ(GameData::Coins(), INT_MAX);
    EXPECT_EQ(pile().totalCash, coins) << "what the balance could not hold stays on the table";
    EXPECT_EQ(SaveFile("CashCounter"), R"({"MoneyOnTable":)" + std::to_string(coins) + "}");
    Restart();
    PlayStoreLevel();
    EXPECT_EQ(GameData::Coins(), INT_MAX);
    EXPECT_EQ(pile().totalCash, coins);
}

TEST_F(StoreEconomyTest, ANegativePileIsADamagedFile) {
    WriteSaveFile("CashCounter", R"({"MoneyOnTable":-500})");
    EnterStore();
    store().StopCustomers();
    EXPECT_EQ(pile().totalCash, 0);
    EXPECT_EQ(SaveFile("CashCounter"), R"({"MoneyOnTable":0})");
    ASSERT_TRUE(std::filesystem::exists(dataDir() / "CashCounter.txt.bad"));
    const auto* aside = Platform::Get().events().Last("savefiles", "movedAside");
    ASSERT_NE(aside, nullptr);
    EXPECT_NE((*aside)["message"].get<std::string>().find("MoneyOnTable: -500 is out of range"),
              std::string::npos)
        << aside->dump();
    const int coins = GameData::Coins();
    StandAt(PileSpot());
    RunSeconds(2);
    EXPECT_EQ(GameData::Coins(), coins) << "stepping on the table takes nothing";
}

// A zone whose file cannot be written (a folder in its place) takes no coins:
// the balance on disk and the price the next start shows agree.
TEST_F(StoreEconomyTest, AZoneWhoseFileCannotBeWrittenTakesNoCoins) {
    GameData::Coins(10000 - 120);
    std::filesystem::create_directories(dataDir() / "UnlockStall3.txt" / "in the way");
    EnterStore();
    store().StopCustomers();
    UnlockStall& z = zone("UnlockStall3");
    StandAt(z.transform().position());
    RunSeconds(4);
    EXPECT_EQ(GameData::Coins(), 10000);
    EXPECT_EQ(z.data.Unlock_Cost, 2500);
    EXPECT_EQ(StoreLedger::Get().spentOnUnlocks, 0);
    EXPECT_FALSE(world().saveStatus().ok()) << "the player is told progress is not saved";
    Restart();
    std::filesystem::remove_all(dataDir() / "UnlockStall3.txt");
    PlayStoreLevel();
    EXPECT_EQ(GameData::Coins(), 10000);
    EXPECT_EQ(zone("UnlockStall3").data.Unlock_Cost, 2500);
}

// The settings file stops taking writes while the zone drains (as on a full
// disk, where the zone's file, refilling its temporary, could still be
// replaced): from then on nothing drains, and after a restart the coins on
// disk plus what the zone's file says was paid are the balance the visit
// started with.
TEST_F(StoreEconomyTest, ADiskFillingMidDrainNeitherLosesNorGivesCoins) {
    GameData::Coins(10000 - 120);
    EnterStore();
    store().StopCustomers();
    UnlockStall& z = zone("UnlockStall3");
    StandAt(z.transform().position());
    RunSeconds(2.5f);
    const int paid = 2500 - z.data.Unlock_Cost;
    ASSERT_GT(paid, 0);
    ASSERT_LT(paid, 2500);
    SettingsStore::crashBeforeRenameForTest = true;  // no settings write reaches the disk
    RunSeconds(3);
    SettingsStore::crashBeforeRenameForTest = false;
    EXPECT_EQ(2500 - z.data.Unlock_Cost, paid) << "nothing drains while the balance cannot save";
    EXPECT_EQ(GameData::Coins(), 10000 - paid);
    Restart();  // the game killed, the next start
    PlayStoreLevel();
    EXPECT_EQ(GameData::Coins() + 2500 - zone("UnlockStall3").data.Unlock_Cost, 10000);
    EXPECT_EQ(zone("UnlockStall3").data.Unlock_Cost, 2500 - paid);
}

TEST_F(StoreEconomyTest, AStallAndATryRoomStartLockedBehindTheirZones) {
    PlayStoreLevel();
    for (auto [zoneName, locked] : {std::pair{"UnlockStall3", "IdleGame/Store/Stall3"},
                                    std::pair{"UnlockTryRoom2", "IdleGame/Store/TryRoom2"}}) {
        SCOPED_TRACE(zoneName);
        EXPECT_TRUE(Find(std::string("IdleGame/Store/") + zoneName).activeSelf());
        EXPECT_FALSE(Find(locked).activeSelf());
        EXPECT_GT(zone(zoneName).data.Unlock_Cost, 0);
        EXPECT_EQ(
            SaveFile(zoneName).rfind(R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":false,)", 0),
            0u);
    }
}

TEST_F(StoreEconomyTest, UnlockingTheStallWithTheRealZone) {
    GameData::Coins(10000 - 120);  // the store banks 120 more
    EnterStore();
    UnlockStall& z = zone("UnlockStall3");
    ASSERT_EQ(z.data.Unlock_Cost, 2500);
    StandAt(z.transform().position());
    RunSeconds(0.9f);
    EXPECT_EQ(GameData::Coins(), 10000);
    RunSeconds(5.3f);
    EXPECT_EQ(GameData::Coins(), 7500);
    EXPECT_TRUE(Find("IdleGame/Store/Stall3").activeSelf()) << "the stall appears";
    EXPECT_FALSE(z.gameObject().activeSelf());
    EXPECT_EQ(SaveFile("UnlockStall3"),
              R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":true,"Unlock_Cost":0})");
    EXPECT_EQ(StoreLedger::Get().spentOnUnlocks, 2500);
    // The new stall takes customers.
    EXPECT_TRUE(world().RunUntil([&] { return stall(2).IsDealingCustomer; }, 60 * 60));
}

// The store as a player plays it with the stick: bags from the supplier to a
// stall, the counter's pile, then a zone; the balance and the files agree.
TEST_F(StoreEconomyTest, AStoreVisitPlayedWithTheStick) {
    WriteSaveFile("CashCounter", R"({"MoneyOnTable":100})");
    GameData::Coins(2000 - 120);
    EnterStore();
    store().StopCustomers();
    const int stock = stall(0).data.CurrentItems;
    ASSERT_TRUE(WalkTo(TriggerSpot(*Find("IdleGame/Store/Supplier").GetComponent<Behaviour>())));
    RunSeconds(3);  // the supplier fills the hands
    ASSERT_TRUE(WalkTo(TriggerSpot(stall(0))));
    RunSeconds(4);  // the bags go onto the stall
    EXPECT_GT(stall(0).data.CurrentItems, stock - 1)
        << "restocked (a customer may have bought one)";
    ASSERT_TRUE(WalkTo(PileSpot()));
    RunSeconds(1);
    const long long collected = StoreLedger::Get().collected;
    EXPECT_GE(collected, 100);
    EXPECT_EQ(GameData::Coins(), 2000 + collected);
    UnlockStall& z = zone("UnlockTryRoom2");
    ASSERT_TRUE(WalkTo(z.transform().position(), 0.3f));
    RunSeconds(2);  // part of the 1500, then out of the zone
    ASSERT_TRUE(WalkTo(Find("IdleGame/StartPoint").transform().position()));
    const int left = z.data.Unlock_Cost;
    EXPECT_LT(left, 1500);
    EXPECT_GT(left, 0);
    // Every coin that left the balance went into a price (the way back may
    // cross the other zone, which takes its share too).
    const long long spent = StoreLedger::Get().spentOnUnlocks;
    EXPECT_GE(spent, 1500 - left);
    EXPECT_EQ(GameData::Coins() + spent, 2000 + collected);
    EXPECT_EQ(spent, (1500 - left) + (2500 - zone("UnlockStall3").data.Unlock_Cost));
    EXPECT_EQ(SaveFile("CashCounter"), R"({"MoneyOnTable":0})");
    EXPECT_EQ(SaveFile("UnlockTryRoom2"),
              R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":false,"Unlock_Cost":)" +
                  std::to_string(left) + "}");
}

}  // namespace
}  // namespace sr::test
