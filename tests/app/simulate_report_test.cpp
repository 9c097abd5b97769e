// The simulated players' figures and balance rules from small sets of
// records, and the population file's checks and profiles.

#include <gtest/gtest.h>

#include "app/simulate/population.h"
#include "app/simulate/sim_report.h"
#include "engine/content.h"

namespace sr::sim {
namespace {

using Json = nlohmann::json;

// A level record as the tool writes it, with what a test does not care about
// left at a finished, unremarkable level.
Json Record(int player, int level, Json extra = Json::object()) {
    // These defaults describe a player of skill 0.5 who finishes at the first try with 500 coins,
    // too few for the upgrade at 1000. Tests that need every balance rule to hold therefore raise
    // the coins. The level name gets a fixed "Level0" in front, so levels from 10 up read
    // "Level013" unless a test names them.
    Json r = {{"player", player},
              {"level", level},
              {"levelName", "Level0" + std::to_string(level)},
              {"ending", "stairs"},
              {"outcome", "complete"},
              {"attempts", 1},
              {"failWalls", Json::array()},
              {"wallCount", 4},
              {"skill", 0.5},
              {"coinsAfter", 500},
              {"upgradePrice", 1000},
              {"upgrades", Json::array()},
              {"videos", 0},
              {"interstitials", 0},
              {"seconds", 60.0},
              {"stairsStep", "X 1.2"},
              {"store", nullptr}};
    // Replaces whole top-level keys and does not merge nested objects: a "store" or "failWalls"
    // given in `extra` has to be complete.
    r.update(extra);
    return r;
}

// `at` is the wall's place along the level counted from 0, so Wall2 is at 1.
Json Fail(const std::string& level, const std::string& wall, int at) {
    return {{"levelName", level}, {"wall", wall}, {"at", at}};
}

// The pointer leads into `l.walls`, so it is good only as long as those stats live unchanged. A
// wall that is not listed gives null.
const WallStats* FindWall(const LevelStats& l, const std::string& wall) {
    for (const WallStats& w : l.walls)
        if (w.wall == wall) return &w;
    return nullptr;
}

TEST(SimulatedPlayers, WallsCountPlayersWhoReachedAndFailedThem) {
    const BalanceRules rules;
    const std::vector<Json> records = {
        // Failed twice at Wall2 (place 1), then finished: one player failed there.
        Record(0, 1,
               {{"attempts", 3},
                {"failWalls", {Fail("Level01", "Wall2", 1), Fail("Level01", "Wall2", 1)}}}),
        // Failed at Wall1 (place 0) and gave up: reached nothing further.
        Record(
            1, 1,
            {{"attempts", 6}, {"outcome", "quit"}, {"failWalls", {Fail("Level01", "Wall1", 0)}}}),
        Record(2, 1),
    };
    const Stats s = Aggregate(records, rules);
    ASSERT_EQ(s.levels.size(), 1u);
    const LevelStats& l = s.levels[0];
    EXPECT_EQ(l.players, 3);
    EXPECT_EQ(l.completed, 2);
    EXPECT_EQ(l.firstTry, 1);
    EXPECT_EQ(l.quit, 1);
    // Entry i counts the players who finished on attempt i + 1: player 2 is in entry 0 and player
    // 0, with three attempts, in entry 2. The one who gave up after six attempts does not lengthen
    // the list.
    ASSERT_EQ(l.byAttempt.size(), 3u);
    EXPECT_EQ(l.byAttempt[0], 1);
    EXPECT_EQ(l.byAttempt[2], 1);
    const WallStats* first = FindWall(l, "Wall1");
    const WallStats* second = FindWall(l, "Wall2");
    ASSERT_TRUE(first && second);
    // All three got to Wall1: player 1 failed there, and the other two must have passed it to
    // finish.
    EXPECT_EQ(first->reached, 3);
    EXPECT_EQ(first->failed, 1);
    EXPECT_EQ(second->reached, 2);  // the player who gave up at Wall1 never got there
    // Player 0 failed here twice but counts once, because walls count players and not fails.
    EXPECT_EQ(second->failed, 1);
    // The last wall nobody failed at is reached by the two who finished.
    EXPECT_EQ(l.walls.back().reached, 2);
    EXPECT_EQ(l.walls.back().failed, 0);
}

TEST(SimulatedPlayers, ALevelNumberPastTheLastLevelKeepsEachDrawnLevelsWallsApart) {
    // Retries past the last level may draw another level: a fail counts at
    // the level that run played, not at the one the record ends on.
    const std::vector<Json> records = {
        Record(0, 13,
               {{"levelName", "Level05"},
                {"attempts", 2},
                {"failWalls", {Fail("Level02", "Wall3", 2)}}}),
        Record(1, 13, {{"levelName", "Level02"}}),
    };
    const Stats s = Aggregate(records, BalanceRules{});
    // Levels are indexed by number minus one, so entry 12 exists even though no record is from
    // levels 1 to 12.
    const LevelStats& l = s.levels[12];
    // With several levels played under one number no single name fits, and the walls carry their
    // level's name in front instead.
    EXPECT_EQ(l.name, "drawn");
    const WallStats* w = FindWall(l, "Level02/Wall3");
    ASSERT_TRUE(w);
    // Player 0 reached it on the run that drew Level02 and failed, player 1 on the way to
    // finishing that level.
    EXPECT_EQ(w->reached, 2);
    EXPECT_EQ(w->failed, 1);
    // Holds both when the wall is not listed and when it is listed without fails; the first lookup
    // guards the second against null.
    EXPECT_FALSE(FindWall(l, "Level05/Wall3") && FindWall(l, "Level05/Wall3")->failed > 0);
}

// A set of records and the one complaint expected of it.
struct RuleCase {
    const char* name;
    std::vector<Json> records;
    const char* broken;  // a piece of the message, or "" when every rule holds
};

TEST(SimulatedPlayers, BalanceRulesNameWhatBreaksThem) {
    BalanceRules rules;
    // The cases have ten players each, so the number of players the wall rule asks for is lowered
    // to fit such small sets.
    rules.wallMinPlayers = 1;
    // Passes the index on as the player number, so the n records belong to n different players.
    auto many = [](int n, auto make) {
        std::vector<Json> out;
        for (int i = 0; i < n; ++i) out.push_back(make(i));
        return out;
    };
    const RuleCase cases[] = {
        {"all hold",
         many(10,
              [](int i) {
                  // 1200 coins cover the upgrade price of 1000; with the default 500 the upgrade
                  // rule would break here as well.
                  return Record(i, 1, {{"coinsAfter", 1200}});
              }),
         ""},
        {"median-skill players fail level 1 too often",
         many(10,
              [](int i) {
                  // Just the first five players have the median skill, and two of them finish at
                  // the first try: 2 of 5 is 40 %. Counting all ten would give 20 %.
                  return Record(
                      i, 1,
                      {{"coinsAfter", 1200},
                       {"skill", i < 5 ? 0.5 : 0.9},
                       {"attempts", i < 2 ? 1 : 2},
                       {"failWalls",
                        i < 2 ? Json::array() : Json::array({Fail("Level01", "Wall1", 0)})}});
              }),
         "level 1: 40 % of median-skill players"},
        {"a level under the first-try share",
         many(10,
              [](int i) {
                  // Three of ten finish at the first try, which is 30 %. Level 2 keeps the case
                  // away from the rule for level 1.
                  Json r = Record(i, 2, {{"coinsAfter", 1200}, {"attempts", i < 3 ? 1 : 2}});
                  return r;
              }),
         "level 2 (Level02): 30 % finish at the first try"},
        {"a wall failing most who reach it",
         many(10,
              [](int i) {
                  // Six of the ten who reach Wall3 fail there, which is 60 %. A skill of 0.9 keeps
                  // these players out of the median-skill rule.
                  return Record(i, 1,
                                {{"coinsAfter", 1200},
                                 {"skill", 0.9},
                                 {"attempts", i < 6 ? 2 : 1},
                                 {"failWalls", i < 6 ? Json::array({Fail("Level01", "Wall3", 2)})
                                                     : Json::array()}});
              }),
         "Wall3: fails 60 % of the 10 players"},
        {"the first upgrade out of reach",
         many(10,
              [](int i) {
                  // 900 coins stay below the price of 1000 for every player, so no level offers
                  // the median player an upgrade.
                  return Record(i, 1, {{"coinsAfter", 900}});
              }),
         "affords the first upgrade (1000 coins) in none of the levels"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> problems = CheckRules(Aggregate(c.records, rules), rules);
        // The empty text needs its own branch, since find("") matches any message. Here a single
        // complaint of any kind fails the case.
        if (std::string(c.broken).empty()) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
            continue;
        }
        bool found = false;
        // Looks through all the messages, as one set of records may break other rules along with
        // the one it is meant for.
        for (const std::string& p : problems) found |= p.find(c.broken) != std::string::npos;
        EXPECT_TRUE(found) << (problems.empty() ? "no rule broken" : problems[0]);
    }
}

TEST(SimulatedPlayers, TheMedianPlayersFirstAffordableLevel) {
    // Coins after levels 1-4 for five players; the price is 1000. A player who
    // bought an upgrade could afford it, whatever the coins say after.
    const int coins[5][4] = {{200, 1100, 0, 0},     // level 2
                             {1500, 0, 0, 0},       // level 1
                             {100, 200, 300, 400},  // never
                             {100, 200, 1000, 0},   // level 3
                             {100, 200, 300, 400}};
    std::vector<Json> records;
    for (int p = 0; p < 5; ++p)
        for (int l = 0; l < 4; ++l)
            records.push_back(Record(p, l + 1, {{"coinsAfter", coins[p][l]}}));
    // Each player has four records in a row, so 4 * 4 + 3 = 19 is player 4 at level 4. That player
    // holds 400 coins there, and it is the purchase that makes the level count.
    records[4 * 4 + 3]["upgrades"] = {"Speed"};  // the last player bought one at level 4
    const Stats s = Aggregate(records, BalanceRules{});
    EXPECT_EQ(s.firstUpgradePrice, 1000);
    // One entry for each player; 0 stands for never.
    EXPECT_EQ(s.affordLevel, (std::vector<int>{2, 1, 0, 3, 4}));
    // "Never" has to rank after all levels. Sorted as the number 0 it would come first, and the
    // median of 0, 1, 2, 3, 4 would be 2.
    EXPECT_EQ(s.medianAffordLevel, 3);  // 1, 2, 3, 4, never
}

// The values are sorted first, and a quartile falls at a fraction of the last index. For 1, 2, 3,
// 4 the first is at 0.25 * 3 = 0.75, giving 1.75, and the third at 2.25, giving 3.25. No values
// give zeros, and a single value is all three.
TEST(SimulatedPlayers, QuartilesInterpolateBetweenValues) {
    struct {
        std::vector<double> values;
        double q1, median, q3;
    } cases[] = {{{}, 0, 0, 0},
                 {{7}, 7, 7, 7},
                 {{4, 1, 3, 2}, 1.75, 2.5, 3.25},
                 {{10, 0, 5, 5, 0}, 0, 5, 5}};
    for (const auto& c : cases) {
        const Quartiles q = QuartilesOf(c.values);
        EXPECT_DOUBLE_EQ(q.q1, c.q1);
        EXPECT_DOUBLE_EQ(q.median, c.median);
        EXPECT_DOUBLE_EQ(q.q3, c.q3);
    }
}

TEST(SimulatedPlayers, StoreVisitsAreCountedPerPlayer) {
    auto store = [](double collected, double seconds) {
        return Json{
            {"ending", "store"},
            {"store",
             {{"collected", collected}, {"paidAtCounter", collected}, {"seconds", seconds}}}};
    };
    // Visits are numbered per player and not by level: player 0's store at level 6 is a second
    // visit.
    const std::vector<Json> records = {Record(0, 3, store(100, 60)), Record(0, 6, store(300, 30)),
                                       Record(1, 3, store(60, 120))};
    const Stats s = Aggregate(records, BalanceRules{});
    ASSERT_EQ(s.storeVisits.size(), 2u);
    EXPECT_EQ(s.storeVisits[0].players, 2);
    // 60 coins in 120 s are 30 a minute, and the median of two values is their middle: (100 + 30)
    // / 2 = 65.
    EXPECT_DOUBLE_EQ(s.storeVisits[0].incomePerMinute.median, 65);  // 100 and 30 a minute
    EXPECT_EQ(s.storeVisits[1].players, 1);
    // 300 coins in half a minute.
    EXPECT_DOUBLE_EQ(s.storeVisits[1].incomePerMinute.median, 600);
}

TEST(SimulatedPlayers, TheSummaryListsEveryStoreVisitPlayersReached) {
    // Player 0 visits the store nine times, player 1 once.
    std::vector<Json> records;
    // Collecting 60 * n coins in 60 s makes visit n worth 60 * n a minute: 60 for the first and
    // 480 for the eighth.
    for (int n = 1; n <= 9; ++n)
        records.push_back(
            Record(0, 3 * n,
                   {{"ending", "store"}, {"store", {{"collected", 60 * n}, {"seconds", 60.0}}}}));
    records.push_back(
        Record(1, 3, {{"ending", "store"}, {"store", {{"collected", 200}, {"seconds", 60.0}}}}));
    const std::string text = SummaryText(Aggregate(records, BalanceRules{}), BalanceRules{});
    // The first visit has player 0 at 60 and player 1 at 200 a minute, so the median is 130.
    EXPECT_NE(text.find("store visit 1: 2 players, median 130 coins a minute"), std::string::npos)
        << text;
    EXPECT_NE(text.find("store visit 8: 1 players, median 480 coins a minute"), std::string::npos)
        << text;
    EXPECT_NE(text.find("store visit 9: 1 players"), std::string::npos) << text;
    // Nobody came a tenth time, so the list has to end at nine.
    EXPECT_EQ(text.find("store visit 10"), std::string::npos) << text;
}

TEST(SimulatedPlayers, StairsStepsSortByTheStaircase) {
    const std::vector<Json> records = {
        Record(0, 1, {{"stairsStep", "X 2"}}), Record(1, 1, {{"stairsStep", nullptr}}),
        Record(2, 1, {{"stairsStep", "X 1.5"}}), Record(3, 1, {{"stairsStep", "X 10"}})};
    const Stats s = Aggregate(records, BalanceRules{});
    // The steps sort by their number. As plain text "X 10" would come before "X 2". A record with
    // a null step counts as "below" and goes first.
    EXPECT_EQ(s.stepOrder, (std::vector<std::string>{"below", "X 1.5", "X 2", "X 10"}));
}

TEST(Population, MistakesNameTheirPlace) {
    struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"fps": "fast"})", "/fps: expected a number"},
        {R"({"fps": 5})", "/fps: expected a number from 10 to 240"},
        {R"({"skill": [0.8, 0.2]})", "/skill: the high end is below the low end"},
        {R"({"habits": {"watchVideo": [0, 1.5]}})",
         "/habits/watchVideo/1: expected a number from 0 to 1"},
        {R"({"habits": {"napping": [0, 1]}})", "/habits/napping: unknown key \"napping\""},
        {R"({"skilled": {"betterSide": {"worst": 0.5, "best": 2}}})", "/skilled/betterSide/best"},
        {R"({"rules": {"levelFirstTry": -1}})", "/rules/levelFirstTry"},
        {R"({"rule": {}})", "unknown key \"rule\""},
    };
    // Each mistake has to be reported with the path to the value, down to the index within a
    // range: in [0, 1.5] it is entry 1 that is too high.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Population::Parse(Json::parse(c.json), "pop.json");
            // Reached when the parser throws nothing, which would mean the faulty population was
            // accepted.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The name passed to Parse has to be in the message too, so a user can tell which file
            // to mend.
            EXPECT_NE(std::string(e.what()).find("pop.json"), std::string::npos) << e.what();
        }
    }
}

TEST(Population, ProfilesDependOnTheSeedAndThePlayerOnly) {
    const Population pop = Population::Parse(
        Json::parse(R"({"skilled": {"reactionDelay": {"worst": 0.8, "best": 0.2, "spread": 0},
                                     "betterSide": {"worst": 0.5, "best": 1, "spread": 0}},
                        "habits": {"storeSeconds": [30, 30]}})"),
        "pop.json");
    // The second argument is the seed and the third the player. The same pair has to give the same
    // profile again, and changing either one a different profile.
    const Profile a = DrawProfile(pop, 9, 41), again = DrawProfile(pop, 9, 41);
    EXPECT_EQ(a.ToJson(), again.ToJson());
    EXPECT_NE(a.ToJson(), DrawProfile(pop, 9, 42).ToJson());
    EXPECT_NE(a.ToJson(), DrawProfile(pop, 10, 41).ToJson());
    // With no spread a skilled trait is on the line from worst to best.
    for (int p = 0; p < 20; ++p) {
        const Profile q = DrawProfile(pop, 3, p);
        // Follows from worst 0.8 and best 0.2: skill 0 gives 0.8, skill 0.5 gives 0.5 and skill 1
        // gives 0.2.
        EXPECT_NEAR(q.reactionDelay, 0.8 - 0.6 * q.skill, 1e-9);
        EXPECT_NEAR(q.betterSide, 0.5 + 0.5 * q.skill, 1e-9);
        // A habit range with equal ends leaves nothing to draw, so every player gets exactly 30.
        EXPECT_EQ(q.storeSeconds, 30);
    }
}

}  // namespace
}  // namespace sr::sim
