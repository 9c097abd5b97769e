#pragma once
// The level analyser: what a level can pay, walked through every choice the
// player has, with the game's own rules and the content's values.
//
// A level is read as a run along +z: math walls (a side each), pickups and
// cash piles (taken or missed), gambling walls (a split of the hand between
// the two sides, and either outcome), the finish, and, for the stairs ending,
// the staircase and its cash obstacles. The rules are the components' own:
// CashController::Apply for every cash step, GamblingWall::RewardFor and
// BetSeconds for a bet, SlideOnMoney::RideCash and DrainSeconds for the ride,
// PlayerMovement::RunSpeed for the runner. The level's markers (TrackTrigger)
// narrow the runner's path, which can leave a wall's side or a pickup out of
// reach (or in the way), and walk it along points at 5 units a second.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/data/game_enums.h"

namespace sr {

class World;

// One thing on a level's track, in the order the runner meets it.
struct TrackEvent {
    enum class Kind { Wall, Pickup, Gamble };
    Kind kind = Kind::Wall;
    std::string name;          // the object's path in the level
    float z = 0;               // where the runner meets it (its trigger's near face)
    float x = 0;               // pickups: the lane
    float xMin = 0, xMax = 0;  // pickups: the sides of its trigger
    // Walls: the two sides; pickups: `left` is the operation (cash piles are
    // AddCash of their amount).
    MathTypes leftType = MathTypes::AddCash, rightType = MathTypes::AddCash;
    int leftValue = 0, rightValue = 0;
    float betPause = 0;  // gambling walls: seconds of outcome animation and sinking
    // Which choices the path lets the player make here: walls, the left (0)
    // and right (1) side; pickups, missing (0) and taking (1) it. A narrowed
    // path may leave only one.
    bool possible[2] = {true, true};
};

// The runner's path from `z` on, as the level's markers set it (ChangePathArea).
struct PathArea {
    float z = 0;
    float min = 0, max = 0;
};

// A walk along points the level's markers start (MoveOnPoints): from the
// runner meeting the marker at `z` to the last point at `endZ`.
struct PointWalk {
    std::string name;  // the marker's path
    float z = 0, endZ = 0;
    float seconds = 0;
};

// What the player does at one event: a wall's side (0 left, 1 right), a
// pickup taken (1) or missed (0), or a bet's stakes and winner (0 left, 1 right).
struct Choice {
    int pick = 0;
    int leftStake = 0, rightStake = 0;
};

struct LevelModel {
    std::string file, name;
    endingStyle ending = endingStyle::StairsEnding;
    int initCash = 0;
    float startZ = 0, finishZ = 0;  // the start position; the finish gate's near face
    float speed = 0;                // the runner's forward speed
    std::vector<TrackEvent> events;
    std::vector<PathArea> areas;  // in z order; before the first, the full width
    std::vector<PointWalk> walks;
    // Stairs ending: the ride's start, where each step begins and its name
    // (bottom first), the cash obstacles (z, amount), and the stack's cap.
    float rideStartZ = 0;
    std::vector<float> stepStarts;
    std::vector<std::string> stepNames;
    std::vector<std::pair<float, int>> drops;
    int ratio = 5, maxCashLimit = 1000;
};

// The outcome of one path through a level.
struct PathResult {
    bool failed = false;
    int payout = 0;        // cash carried across the finish
    int step = -1;         // stairs: index of the step the ride ends on, -1 none
    float stepMargin = 0;  // stairs: how far the ride ends from a step's edge
    float seconds = 0;     // from the first touch to the end of the ride (or the finish)
};

struct LevelReport {
    std::string file, name;
    endingStyle ending = endingStyle::StairsEnding;
    int initCash = 0;
    int best = 0, worst = 0;  // over every choice; worst 0 when some choice fails
    bool someChoiceFails = false;
    int good = 0;             // better side of every wall, every bet split evenly
    bool finishable = false;  // good play ends with cash left
    int bestStep = -1, goodStep = -1, steps = 0;
    std::string bestStepLabel, goodStepLabel;
    float goodStepMargin = 0;  // units between good play's ride end and a step's edge
    float seconds = 0;         // good play's run, the slower outcome of each bet
    std::vector<Choice> goodChoices;
    std::vector<std::string> problems;  // balance rules this level breaks
};

// Reads a level (a template file with a LevelProperties root) into a model,
// with the runner, the staircase and the gambling objects of the game scene
// `scene`. Throws ContentError on a content mistake.
LevelModel ReadLevel(World& world, const std::string& levelFile,
                     const std::string& scene = "scenes/game.json");

// Every level of the game scene's GameManager, in order.
std::vector<LevelModel> ReadGameLevels(World& world, const std::string& scene = "scenes/game.json");

// One path: `choices` has one entry per event, in order. Bets pay the
// winner's stake through the gambling wall's rule.
PathResult Evaluate(const LevelModel& level, const std::vector<Choice>& choices);

// The good player's choices: the better side of each wall, good pickups
// taken and bad ones missed, each bet split evenly with the left side winning
// (the split is even, so the outcome changes the payout by at most 2).
std::vector<Choice> GoodChoices(const LevelModel& level);

// Every path walked, good play, the stairs steps and the balance rules.
LevelReport Analyse(const LevelModel& level);

// The balance rules over the whole set; `reports` in level order. Adds the
// problems to the reports and returns the problems of the set as a whole.
std::vector<std::string> CheckBalance(std::vector<LevelReport>& reports);

nlohmann::json ReportJson(const LevelReport& r);

// `stackrun tool levels [--json] [--check] [FILE...]`; returns the exit code.
int RunLevelsTool(const std::vector<std::string>& args,
                  const std::filesystem::path& contentDir = {});

}  // namespace sr
