#pragma once
// The meta loop's balance: the first levels played well one after another,
// with coins banked, upgrades bought on the menu and the store's unlocks
// bought on each visit, as a player would; the coin curve that comes out and
// the rules it must keep.
//
// The runs come from the level analyser (good play, Analyse), the upgrades
// from the menu's upgrade panel (their Effect and Steps), the store from the
// store ending (its unlock zones with their prices and visits). A store
// visit lasts a stated time (60 s) and earns what the customers pay in the
// real store in that time, played headless by a good store player with what
// the player has bought by then (PlayStoreVisit).

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/analysis/level_analysis.h"
#include "game/analysis/store_play.h"

namespace sr {

class World;

struct UpgradeCurve {
    std::string name, effect;
    std::vector<float> steps;  // the effect at each level, level 1 first
    int price(int level) const { return level * 1000; }
    int maxLevel() const { return int(steps.size()); }
    float at(int level) const;
};

// Something the store offers behind an unlock zone.
struct StoreUnlock {
    std::string name;   // the zone's save file name
    int price = 0;      // the designer's price
    int fromVisit = 1;  // the store visit it is offered from
};

struct StoreModel {
    std::vector<StoreUnlock> unlocks;
};

struct MetaModel {
    std::vector<LevelReport> levels;  // the game's levels, in order
    std::vector<UpgradeCurve> upgrades;
    StoreModel store;
};

struct CoinPoint {
    int step = 0;   // 1 = the first level played
    int level = 0;  // the level's index in the game's list
    std::string name;
    bool store = false;
    int visit = 0;             // store visit number, 0 on a stairs level
    int payout = 0;            // the run's payout with the payout upgrades
    int storeIncome = 0;       // what the customers paid in the store visit
    int runPayout = 0;         // on a store level: the last stairs level's payout
    std::string storeNote;     // on a store level: what the visit's play came to
    int coins = 0;             // after the level and what was bought
    int next1 = 0, next2 = 0;  // the two cheapest things left to buy (0: none)
    std::vector<std::string> bought;
};

struct BalanceRule {
    std::string name;
    bool pass = true;
    std::string detail;
};

struct MetaReport {
    float visitSeconds = 60;
    std::vector<CoinPoint> curve;
    std::vector<BalanceRule> rules;
    bool pass() const;
};

// Reads the levels, the upgrade panel and the store of the game scene.
// Throws ContentError on a content mistake.
MetaModel ReadMetaModel(World& world, const std::string& scene = "scenes/game.json");

// Plays a store visit: the real store by default (PlayStoreVisit).
using StoreVisitPlayer = std::function<StoreVisitPlay(const StoreVisitSetup&)>;

// Plays `levels` levels (and on until the eighth store visit) in the game's
// order (the list, then draws from it with `seed`), each store visit lasting
// `visitSeconds`, and checks the rules.
MetaReport PlayMeta(const MetaModel& model, int levels = 24, float visitSeconds = 60,
                    unsigned seed = 1, const StoreVisitPlayer& playVisit = PlayStoreVisit,
                    const std::filesystem::path& contentDir = {});

// `stackrun tool economy [--json] [--check] [--levels N] [--visit SECONDS]`.
int RunEconomyTool(const std::vector<std::string>& args,
                   const std::filesystem::path& contentDir = {});

}  // namespace sr
