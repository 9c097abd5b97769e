#pragma once
// The simulated players' population and the balance rules on their play, as
// the designer sets them in content (simulation/population.json), and the
// profile each player draws from it.
//
// - A player's profile depends only on the run's seed and the player's number,
//   never on how the players are split over processes or shards.
// - Skilled traits move from `worst` to `best` with the player's skill, with
//   a normal spread around that line; habits are drawn evenly between their
//   two bounds, whatever the skill.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace sr::sim {

// A trait that grows with skill: worst at skill 0, best at skill 1.
struct SkilledTrait {
    double worst = 0, best = 0, spread = 0;
};

// A habit drawn evenly in [low, high].
struct Habit {
    double low = 0, high = 0;
};

struct BalanceRules {
    double medianSkillLow = 0.4, medianSkillHigh = 0.6;  // who counts as median skill
    double firstLevelFirstTry = 0.7;  // least share of them finishing level 1 at the first try
    double levelFirstTry = 0.4;       // least first-try share of any level
    double wallFailShare = 0.5;       // most share of the players reaching a wall it fails
    int wallMinPlayers = 20;          // walls fewer players reach are not judged
    int firstUpgradeBy = 3;           // the median player affords the first upgrade by this level
};

struct Population {
    double fps = 60;
    std::string platform;  // platform settings (content name), or empty
    int maxAttempts = 6;   // a player who fails this often in a row gives up the game
    double skillLow = 0, skillHigh = 1;
    SkilledTrait reactionDelay, steeringError, betterSide, splitBet;
    Habit watchVideo, buyUpgrade, storeSeconds, fetch, stock, collect, standInZone;
    BalanceRules rules;

    // Reads a population file; a mistake is a ContentError naming the file
    // and the JSON path.
    static Population Load(const std::filesystem::path& file);
    static Population Parse(const nlohmann::json& doc, const std::string& source);
};

// One player's way of playing.
struct Profile {
    int player = 0;
    uint64_t seed = 0;         // the player's own random stream and game seed
    double skill = 0;          // 0 ... 1
    double reactionDelay = 0;  // seconds from passing a wall to turning for the next
    double steeringError = 0;  // metres off the aimed line (standard deviation)
    double betterSide = 0;     // chance to take the better side of a wall or pickup
    double splitBet = 0;       // chance to split a bet over both sides
    double watchVideo = 0;     // chance to watch a video when one is offered
    double buyUpgrade = 0;     // chance to buy an upgrade that is affordable
    double storeSeconds = 0;   // how long a store visit lasts
    double fetch = 0, stock = 0, collect = 0, standInZone = 0;  // store habits, per round

    nlohmann::json ToJson() const;
};

// The seed of player `player` in a run seeded `runSeed`.
uint64_t PlayerSeed(uint64_t runSeed, int player);
Profile DrawProfile(const Population& population, uint64_t runSeed, int player);

// A small seedable generator for the players' choices (not the game's).
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    double Uniform();                     // [0, 1)
    double Uniform(double lo, double hi)  // [lo, hi)
    {
        return lo + (hi - lo) * Uniform();
    }
    double Normal();  // mean 0, deviation 1
    bool Chance(double p) { return Uniform() < p; }

private:
    uint64_t state_;
};

}  // namespace sr::sim
