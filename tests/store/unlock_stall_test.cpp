// Unlock zones: the wait, the drain rates, the balance as the limit, saving
// on every step and on leaving, what a customer passing through does, the
// unlocked object, and a restart after each.

#include "store/unlock_stall.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/data/wallet.h"
#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr::test {
namespace {

// A player and a customer off to the side, a zone at the origin that
// unlocks the stall beside it.
std::string ZoneScene(int price, bool byDefault = false) {
    return R"({"objects": [
  {"name": "Hero", "tag": "Player", "position": [10, 0, 0], "components": [
     {"type": "Rigidbody", "useGravity": false},
     {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]},
  {"name": "Shopper", "tag": "Customer", "position": [-10, 0, 0], "components": [
     {"type": "Rigidbody", "useGravity": false},
     {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]},
  {"name": "Lock", "components": [
     {"type": "LockObjManager", "UnlockPanel": "Lock/Zone:UnlockStall", "Obj": "Lock/Stall"}],
   "children": [
     {"name": "Zone", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3], "center": [0, 1, 0]},
        {"type": "UnlockStall", "FileName": "Zone1", "PrizeTxt": "Lock/Zone/Price:Text",
         "Fill": "Lock/Zone/Fill",
         "data": {"IsUnlocked_ByDefulat": )" +
           std::string(byDefault ? "true" : "false") + R"(, "IsUnlocked": false, "Unlock_Cost": )" +
           std::to_string(price) + R"(},
         "OnUnlock": [{"target": "Lock:LockObjManager", "method": "UpdateData"}]}],
      "children": [
        {"name": "Price", "components": [{"type": "Text", "text": "", "fontSize": 60}]},
        {"name": "Fill", "scale": [0, 1, 1]}]},
     {"name": "Stall", "position": [0, 0, 4]}]}]})";
}

class UnlockTest : public WorldTest {
protected:
    void Open(int price, int coins, bool byDefault = false) {
        GameData::Coins(coins);
        scene_ = ZoneScene(price, byDefault);
        LoadSceneJson(scene_);
        Step();
    }
    // A process restart on the same data folder, the same scene.
    void Reopen() {
        Restart();
        LoadSceneJson(scene_);
        Step();
    }
    UnlockStall& zone() { return *Find("Lock/Zone").GetComponent<UnlockStall>(); }
    void Place(const char* who, float x) {
        Find(who).transform().SetPosition({x, 0, 0});
        Step();
    }
    // The zone's save file as it is on disk.
    std::string FileText() {
        std::ifstream in(dataDir() / "Zone1.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    nlohmann::json File() { return nlohmann::json::parse(FileText()); }
    std::string Price() { return Find("Lock/Zone/Price").GetComponent<Text>()->text; }
    // The coin balance as the settings file on disk holds it.
    int CoinsOnDisk() {
        std::ifstream in(dataDir() / "settings.json");
        return nlohmann::json::parse(in)["ints"].value("Coins", 0);
    }
    bool ZoneShown() { return Find("Lock/Zone").activeSelf(); }
    bool StallShown() { return Find("Lock/Stall").activeSelf(); }

    std::string scene_;
};

TEST_F(UnlockTest, TwoThousandFiveHundredTakesFiveSecondsAfterAOneSecondWait) {
    Open(2500, 10000);
    EXPECT_TRUE(ZoneShown());
    EXPECT_FALSE(StallShown());
    EXPECT_EQ(Price(), "2500");
    EXPECT_EQ(File()["Unlock_Cost"], 2500) << "the first load writes the designer's record";

    Place("Hero", 0);
    RunSeconds(0.98f);
    EXPECT_EQ(GameData::Coins(), 10000) << "nothing in the first second";
    // From then on 10 coins a step of 0.02 s, every step saved.
    int steps = 0;
    while (zone().data.Unlock_Cost > 0 && steps < 1000) {
        const int before = GameData::Coins();
        Step();
        const int taken = before - GameData::Coins();
        if (taken == 0) continue;
        EXPECT_EQ(taken % 10, 0);
        steps += taken / 10;
        EXPECT_EQ(File()["Unlock_Cost"], zone().data.Unlock_Cost) << "saved in the same frame";
    }
    EXPECT_EQ(steps, 250) << "5 s of steps of 0.02 s";
    EXPECT_EQ(GameData::Coins(), 7500);
    EXPECT_FALSE(ZoneShown()) << "the zone hides on unlocking";
    EXPECT_TRUE(StallShown()) << "and the stall appears";
    EXPECT_EQ(FileText(), R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":true,"Unlock_Cost":0})");

    Reopen();
    EXPECT_FALSE(ZoneShown());
    EXPECT_TRUE(StallShown());
    EXPECT_EQ(GameData::Coins(), 7500);
}

TEST_F(UnlockTest, SmallPricesDrainAtTheFloorAndTheLastStepTakesTheRest) {
    Open(302, 10000);
    Place("Hero", 0);
    RunSeconds(1.0f);
    std::vector<int> takes;
    while (zone().data.Unlock_Cost > 0 && takes.size() < 200) {
        const int before = GameData::Coins();
        Step();
        for (int left = before - GameData::Coins(); left > 0; left -= 4)
            takes.push_back(std::min(left, 4));
    }
    ASSERT_EQ(takes.size(), 76u);
    EXPECT_EQ(takes.back(), 2);
    EXPECT_EQ(GameData::Coins(), 10000 - 302);
}

TEST_F(UnlockTest, TheBalanceLimitsTheDrainAndLeavingSavesTheRest) {
    Open(300, 50);
    Place("Hero", 0);
    RunSeconds(3);
    EXPECT_EQ(GameData::Coins(), 0);
    EXPECT_EQ(Price(), "250");
    EXPECT_TRUE(ZoneShown());
    EXPECT_NEAR(Find("Lock/Zone/Fill").transform().localScale().x, 50.0f / 300, 1e-4f);
    Place("Hero", 10);
    EXPECT_EQ(File()["Unlock_Cost"], 250);

    Reopen();
    EXPECT_EQ(Price(), "250") << "a price paid in part survives a restart";
    EXPECT_NEAR(Find("Lock/Zone/Fill").transform().localScale().x, 50.0f / 300, 1e-4f)
        << "the whole price is still the designer's";
}

TEST_F(UnlockTest, AtTheEndOfEveryFrameTheDiskHasLostNoCoin) {
    // Whatever frame a kill comes after, the coins on disk plus what the save
    // file says was paid are the balance the player started with.
    Open(2500, 10000);
    Place("Hero", 0);
    int framesOwingASync = 0;
    for (int frame = 0; frame < 60 * 7; ++frame) {
        Step();
        const int paid = 2500 - File()["Unlock_Cost"].get<int>();
        ASSERT_EQ(CoinsOnDisk() + paid, 10000) << "frame " << frame;
        framesOwingASync += world().fileSync().owes();
    }
    EXPECT_EQ(CoinsOnDisk(), 7500);
    // The files were replaced every step but synced about once a second;
    // the finished payment left nothing owed to the disk.
    EXPECT_GT(framesOwingASync, 60 * 3);
    EXPECT_FALSE(world().fileSync().owes());
}

TEST_F(UnlockTest, WalkingAwayOrPausingMidPaymentLeavesNothingOwedToTheDisk) {
    Open(2500, 10000);
    for (const char* how : {"walking away", "the app paused"}) {
        SCOPED_TRACE(how);
        Place("Hero", 0);
        RunSeconds(1.5f);
        ASSERT_TRUE(world().fileSync().owes()) << "a drain in progress syncs once a second";
        if (std::string(how) == "walking away")
            Place("Hero", 10);
        else
            Platform::Get().SetApplicationPaused(true);
        EXPECT_FALSE(world().fileSync().owes());
        EXPECT_EQ(CoinsOnDisk() + 2500 - File()["Unlock_Cost"].get<int>(), 10000);
    }
}

// The game killed with SIGKILL at some moment of an unlock: once the next
// start has settled a step the kill cut short, what the zone's file says was
// paid is exactly what left the balance on disk, to the coin.
TEST_F(UnlockTest, AKillDuringTheUnlockLosesNoCoin) {
    for (int delayMs : {30, 120, 260, 420, 700}) {
        SCOPED_TRACE(delayMs);
        Restart();
        std::filesystem::remove(dataDir() / "Zone1.txt");
        Open(2500, 10000);
        Place("Hero", 0);
        RunSeconds(1.2f);  // draining from here on
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int frame = 0; frame < 60 * 30; ++frame) Step();
            _exit(0);
        }
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        Restart();
        Wallet::Get();  // the next start
        const int paid = 2500 - File()["Unlock_Cost"].get<int>();
        const int coins = CoinsOnDisk();
        EXPECT_EQ(coins + paid, 10000) << "paid " << paid << ", coins " << coins;
    }
}

TEST_F(UnlockTest, OnlyThePlayerLeavingResetsTheWaitAndSaves) {
    Open(2500, 10000);
    Place("Hero", 0);
    RunSeconds(0.6f);
    // A customer walks through while the player waits.
    Place("Shopper", 0);
    RunSeconds(0.2f);
    const std::string before = FileText();
    Place("Shopper", -10);
    EXPECT_EQ(FileText(), before) << "a customer leaving saves nothing";
    RunSeconds(0.3f);
    EXPECT_LT(GameData::Coins(), 10000) << "the player's wait went on";

    // The player leaving: the wait starts again on re-entry.
    Place("Hero", 10);
    const int coins = GameData::Coins();
    EXPECT_EQ(File()["Unlock_Cost"], zone().data.Unlock_Cost);
    Place("Hero", 0);
    RunSeconds(0.9f);
    EXPECT_EQ(GameData::Coins(), coins) << "another second of waiting";
    RunSeconds(0.3f);
    EXPECT_LT(GameData::Coins(), coins);
}

TEST_F(UnlockTest, NothingDrainsOnceTheLevelIsComplete) {
    Open(2500, 10000);
    GameData::IsLvlComplete = true;
    Place("Hero", 0);
    RunSeconds(3);
    EXPECT_EQ(GameData::Coins(), 10000);
    EXPECT_EQ(Price(), "2500");
}

TEST_F(UnlockTest, ZonesUnlockedByDefaultOrFreeNeverShow) {
    for (auto [price, byDefault] : {std::pair{2500, true}, std::pair{0, false}}) {
        SCOPED_TRACE(price);
        Restart();
        std::filesystem::remove(dataDir() / "Zone1.txt");
        Open(price, 100, byDefault);
        EXPECT_FALSE(ZoneShown());
        EXPECT_TRUE(StallShown());
    }
}

TEST_F(UnlockTest, ALockedObjectNeedsItsZone) {
    std::string error;
    try {
        LoadSceneJson(
            R"({"objects": [{"name": "L", "components": [{"type": "LockObjManager"}]}]})");
    } catch (const ContentError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("/objects/0/components/0/UnlockPanel: a locked object needs its unlock "
                         "zone"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace sr::test
