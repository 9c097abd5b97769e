// A simulated player playing the real game: a player who comes back with
// its upgrades at the top level still starts the level, and buys only what
// a card still sells.

#include "app/simulate/sim_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/simulate/population.h"
#include "engine/engine.h"
#include "game/data/game_data.h"
#include "support/world_fixture.h"

namespace sr::sim {
namespace {

using Json = nlohmann::json;

// A deft player who buys every upgrade its coins afford, every time.
Profile Buyer() {
    Profile p;
    p.player = 3;
    p.seed = 77;
    p.skill = 1;
    p.reactionDelay = 0.15;
    p.steeringError = 0.1;
    p.betterSide = 1;
    p.splitBet = 1;
    p.buyUpgrade = 1;
    p.storeSeconds = 20;
    p.fetch = p.stock = p.collect = p.standInZone = 1;
    return p;
}

TEST(SimulatedPlayer, UpgradesAtTheTopLevelDoNotKeepThePlayerInTheMenu) {
    struct Case {
        const char* what;
        int speedLevel;                     // Income and Style are at the top level
        std::vector<std::string> upgrades;  // what the level's record says was bought
        int upgradePrice;
    };
    const Case cases[] = {
        {"every card reads MAX", 10, {}, 0},
        {"one card one level below the top", 9, {"Speed"}, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir data;
        PlayOptions options;
        options.dataDir = data.path() / "player";
        options.levels = 1;
        options.prepare = [&](World&) {
            Settings::SetInt("UpgradeSpeed", c.speedLevel);
            Settings::SetInt("UpgradeIncome", 10);
            Settings::SetInt("UpgradeStyle", 10);
            GameData::Coins(50000);
        };
        std::vector<Json> records;
        PlayGame(Population{}, Buyer(), options, [&](const Json& r) { records.push_back(r); });
        ASSERT_EQ(records.size(), 1u);
        const Json& r = records[0];
        EXPECT_EQ(r["outcome"].get<std::string>(), "complete");
        EXPECT_EQ(r["attempts"], 1);
        EXPECT_EQ(r["upgrades"], Json(c.upgrades));
        EXPECT_EQ(r["upgradePrice"], c.upgradePrice);
        // The card at MAX took no coins: all that went is what was bought.
        EXPECT_GE(r["coinsAfter"].get<int>(), 50000 - 9000 * int(c.upgrades.size()));
    }
}

}  // namespace
}  // namespace sr::sim
