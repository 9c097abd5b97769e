// The wallet: amounts held within their limits, one record per movement, and
// the two-file rule (both files or neither) through failed writes and a
// kill's leftovers at the next start.

#include "game/data/wallet.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/settings.h"
#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr::test {
namespace {

class WalletTest : public WorldTest {
protected:
    Wallet& wallet() { return Wallet::Get(); }
    std::filesystem::path Other() { return dataDir() / "Pile.txt"; }
    std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int CoinsOnDisk() {
        std::ifstream in(dataDir() / "settings.json");
        return nlohmann::json::parse(in)["ints"].value("Coins", 0);
    }
    // A movement of `coins` with the pile's file going from 60 to 0; `writes`
    // says whether the file's write succeeds.
    bool MovePile(int coins, bool writes, int* calls = nullptr) {
        Wallet::OtherFile f{Other(), R"({"MoneyOnTable":60})", R"({"MoneyOnTable":0})", 0,
                            [=, this] {
                                if (calls) ++*calls;
                                if (!writes) return false;
                                std::ofstream(Other()) << R"({"MoneyOnTable":0})";
                                return true;
                            }};
        return wallet().Move("collect", coins, f);
    }
    std::vector<const nlohmann::json*> Records(std::string_view kind = {}) {
        return Platform::Get().events().Find("wallet", kind);
    }
};

TEST_F(WalletTest, AmountsStayWithinTheirLimits) {
    struct Case {
        const char* what;
        int balance, earn;
        int added, after;
    };
    const Case earns[] = {
        {"plain", 100, 20, 20, 120},
        {"up to the largest int", INT_MAX - 5, 20, 5, INT_MAX},
        {"at the largest int", INT_MAX, 1, 0, INT_MAX},
        {"nothing", 100, 0, 0, 100},
        {"a negative gain is no gain", 100, -50, 0, 100},
    };
    for (const Case& c : earns) {
        SCOPED_TRACE(c.what);
        wallet().Set(c.balance);
        EXPECT_EQ(wallet().Earn("payout", c.earn), c.added);
        EXPECT_EQ(wallet().Balance(), c.after);
    }
    // Spending is all or nothing.
    wallet().Set(999);
    EXPECT_FALSE(wallet().Spend("upgrade", 1000));
    EXPECT_EQ(wallet().Balance(), 999);
    EXPECT_TRUE(wallet().Spend("upgrade", 999));
    EXPECT_EQ(wallet().Balance(), 0);
    wallet().Set(-5);
    EXPECT_EQ(wallet().Balance(), 0) << "never below nothing";

    // Money held in a file: a pile at the limit takes no more, never wraps.
    EXPECT_EQ(wallet().AddToHeld("counterPayment", INT_MAX, 20, Other()), INT_MAX);
    EXPECT_EQ(wallet().AddToHeld("counterPayment", INT_MAX - 7, 20, Other()), INT_MAX);
    EXPECT_EQ(wallet().AddToHeld("counterPayment", 40, 20, Other()), 60);
    // A gain the balance cannot hold whole does not move (the pile would be
    // emptied into coins that are then lost).
    wallet().Set(INT_MAX - 10);
    int calls = 0;
    EXPECT_FALSE(MovePile(60, true, &calls));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(wallet().Balance(), INT_MAX - 10);
}

TEST_F(WalletTest, EveryMovementIsOneRecordAndTheTotalsAreTheirSums) {
    wallet().Set(500);
    wallet().Earn("bank", 120);
    wallet().Spend("upgrade", 100);
    ASSERT_TRUE(MovePile(60, true));
    wallet().AddToHeld("counterPayment", 0, 20, Other());
    ASSERT_EQ(Records().size(), 5u);
    const nlohmann::json& bank = *Records("bank").at(0);
    EXPECT_EQ(bank["coins"], 120);
    EXPECT_EQ(bank["balance"], 620);
    const nlohmann::json& collect = *Records("collect").at(0);
    EXPECT_EQ(collect["coins"], 60);
    EXPECT_EQ(collect["balance"], 580);
    EXPECT_EQ(collect["file"], "Pile.txt");
    EXPECT_EQ(collect["held"], 0);
    EXPECT_EQ((*Records("counterPayment").at(0))["money"], 20);
    EXPECT_EQ(wallet().Total("upgrade"), -100);
    EXPECT_EQ(wallet().Total("collect"), 60);
    EXPECT_EQ(wallet().Total("counterPayment"), 20);
    // A refused movement is no movement: no record.
    EXPECT_FALSE(wallet().Spend("upgrade", 100000));
    EXPECT_EQ(Records().size(), 5u);
}

TEST_F(WalletTest, ANegativeBalanceInTheSettingsFileIsDamage) {
    std::ofstream(dataDir() / "settings.json")
        << R"({"ints": {"Coins": -2147480912, "LevelNo": 3}})";
    testing::internal::CaptureStderr();
    Restart();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("/ints/Coins: -2147480912 is out of range (from 0 to 2147483647)"),
              std::string::npos)
        << said;
    EXPECT_EQ(wallet().Balance(), 0);
    EXPECT_EQ(Settings::GetInt("LevelNo"), 3) << "the other keys are kept";
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "settings.json.damaged"));
}

// Both files or neither, whichever write fails.
TEST_F(WalletTest, AMovementWhoseWriteFailsMovesNothing) {
    wallet().Set(500);
    world().settings().Flush();
    std::ofstream(Other()) << R"({"MoneyOnTable":60})";

    // The other file cannot be written: the balance goes back, on disk too,
    // and the file is left alone for a while.
    int calls = 0;
    EXPECT_FALSE(MovePile(60, false, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(wallet().Balance(), 500);
    EXPECT_EQ(CoinsOnDisk(), 500);
    EXPECT_FALSE(Settings::HasKey(Wallet::kNoteKey));
    EXPECT_FALSE(MovePile(60, true, &calls));
    EXPECT_EQ(calls, 1) << "not tried again at once";
    RunSeconds(float(Wallet::kBlockSeconds) + 0.1f);
    EXPECT_TRUE(MovePile(60, true, &calls));
    EXPECT_EQ(CoinsOnDisk(), 560);
    EXPECT_EQ(Read(Other()), R"({"MoneyOnTable":0})");

    // The settings file cannot be written (a full disk, here a folder in its
    // place): the other file is never touched.
    std::ofstream(Other()) << R"({"MoneyOnTable":60})";
    std::filesystem::remove(dataDir() / "settings.json");
    std::filesystem::create_directories(dataDir() / "settings.json" / "in the way");
    calls = 0;
    EXPECT_FALSE(MovePile(60, true, &calls));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(wallet().Balance(), 560);
    EXPECT_EQ(Read(Other()), R"({"MoneyOnTable":60})");
    std::filesystem::remove_all(dataDir() / "settings.json");
}

// What a kill between the two writes leaves: the new balance and the note in
// the settings file. The next start reads the other file to know which.
TEST_F(WalletTest, TheNextStartSettlesAMovementAKillCutShort) {
    struct Case {
        const char* what;
        const char* otherOnDisk;
        int balance;
    };
    const Case cases[] = {
        {"killed before the pile's file was written", R"({"MoneyOnTable":60})", 500},
        {"killed after it, before the note went", R"({"MoneyOnTable":0})", 560},
        {"the pile has moved on since (customers paid)", R"({"MoneyOnTable":40})", 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json note = {{"file", "Pile.txt"},
                                     {"before", R"({"MoneyOnTable":60})"},
                                     {"after", R"({"MoneyOnTable":0})"},
                                     {"coins", 60}};
        std::ofstream(dataDir() / "settings.json") << nlohmann::json{
            {"ints", {{"Coins", 560}}},
            {"strings",
             {{Wallet::kNoteKey, note.dump()}}}}.dump();
        std::ofstream(Other()) << c.otherOnDisk;
        Restart();
        EXPECT_EQ(wallet().Balance(), c.balance);
        EXPECT_EQ(CoinsOnDisk(), c.balance) << "settled on disk at once";
        EXPECT_FALSE(Settings::HasKey(Wallet::kNoteKey));
        EXPECT_EQ(Records("undone").size(), c.balance == 500 ? 1u : 0u);
        EXPECT_EQ(Read(Other()), c.otherOnDisk) << "the other file is not the wallet's to change";
    }
}

}  // namespace
}  // namespace sr::test
