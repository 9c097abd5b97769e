#pragma once
// What the simulated players' records say: the level funnel, where players
// fail, coins against prices, ads, the store's income, the stairs steps; the
// balance rules checked on it; the terminal summary and the HTML report.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/simulate/population.h"

namespace sr::sim {

// Reads records (JSON Lines) from any number of files, in the order given;
// a line that is not a record is a reported error naming the file and line.
std::vector<nlohmann::json> ReadRecords(const std::vector<std::filesystem::path>& files);

struct Quartiles {
    double q1 = 0, median = 0, q3 = 0;
};
Quartiles QuartilesOf(std::vector<double> values);

// One wall's count: players who reached it and players it failed.
struct WallStats {
    int level = 0;
    std::string levelName;  // the level played at that number
    std::string wall;
    int at = 0;
    int reached = 0;
    int failed = 0;
};

struct LevelStats {
    int level = 0;
    std::string name;
    std::string ending;
    int players = 0;             // players with a record of the level
    int completed = 0;           // ... who finished it
    int firstTry = 0;            // ... at the first attempt
    std::vector<int> byAttempt;  // finished at attempt 1, 2, ... (index 0 is attempt 1)
    int quit = 0;                // gave the game up on it
    int medianSkillPlayers = 0, medianSkillFirstTry = 0;
    Quartiles coinsAfter;
    double upgradePrice = 0;               // median cheapest upgrade price at the level's start
    double unlockPrice = 0;                // median cheapest unlock price left (0: none)
    double videos = 0, interstitials = 0;  // per player of the level, on average
    double minutes = 0;                    // play, all players of the level together
    double videosTotal = 0, interstitialsTotal = 0;
    std::vector<WallStats> walls;
    std::map<std::string, int> stairsSteps;  // step label -> rides ending there ("below" for none)
};

// A store visit's income per minute, by the player's count of store visits.
struct StoreVisitStats {
    int visit = 0;
    int players = 0;
    Quartiles incomePerMinute;  // collected from the counter, per minute in the store
    Quartiles paidPerMinute;    // paid at the counter by customers, per minute
};

struct Stats {
    int players = 0;
    int records = 0;
    std::vector<LevelStats> levels;  // by level number, 1 first
    std::vector<StoreVisitStats> storeVisits;
    int firstUpgradePrice = 0;     // the cheapest upgrade's price at level 1
    std::vector<int> affordLevel;  // each player's first level whose coins afford it (0: never)
    double medianAffordLevel = 0;  // 0 when the median player never affords it
    std::vector<std::string> stepOrder;  // stairs step labels in the order of the staircase
};

Stats Aggregate(const std::vector<nlohmann::json>& records, const BalanceRules& rules);

// The balance rules broken, one line each (empty when all hold).
std::vector<std::string> CheckRules(const Stats& stats, const BalanceRules& rules);

// The short text summary for the terminal.
std::string SummaryText(const Stats& stats, const BalanceRules& rules);

// The report as one HTML page with the plotting library's code inline.
std::string ReportHtml(const Stats& stats, const BalanceRules& rules,
                       const std::string& plottingLibrary);

// Where the report's plotting library is: $STACKRUN_CHARTJS, else the copy
// scripts/simulate installs beside the sources. Empty when there is none.
std::filesystem::path FindPlottingLibrary();

}  // namespace sr::sim
