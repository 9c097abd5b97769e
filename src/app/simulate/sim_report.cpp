// The balance report of the simulated players.
//
// - Every figure comes from the records alone, so a report of shard files
//   read together is the report of the whole run.
// - A player "reaches" a wall when one of its runs of that level got to the
//   wall (it failed there or later, or finished the level); a wall "fails" a
//   player when at least one of that player's runs ended there.
// - The page holds its data and the plotting library inline: it opens from
//   disk with no network.

#include "app/simulate/sim_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

namespace sr::sim {

namespace {

using Json = nlohmann::json;

// Takes its list by value because QuartilesOf sorts the copy it is given, so the caller's order
// stays as it was. It follows QuartilesOf for an empty list too.
double Median(std::vector<double> v) {
    return QuartilesOf(std::move(v)).median;
}

// A whole of zero gives a share of 0, so a level number that no record names shows as 0 % and
// never divides by zero. The cast comes before the division: 3 of 4 is 0.75, where integer
// division would give 0.
double Share(int part, int whole) {
    return whole > 0 ? double(part) / whole : 0;
}

// For display only. The rules compare the unrounded share, so 0.596 prints as "60 %" and can still
// break a rule that wants at least 60 %.
std::string Percent(double share) {
    char b[16];
    std::snprintf(b, sizeof b, "%.0f %%", share * 100);
    return b;
}

// The numeric value of a stairs step label ("X 1.5" -> 1.5); labels without
// a number sort after those with one.
double StepValue(const std::string& label) {
    // Tries each place that could start a number and takes the first that parses. For "X 1.5" the
    // scan stops at the 1 and strtod reads 1.5. A dot with no digits after it parses nothing,
    // leaves end where it began, and the scan goes on.
    for (size_t i = 0; i < label.size(); ++i)
        if ((label[i] >= '0' && label[i] <= '9') || label[i] == '.') {
            char* end = nullptr;
            const double v = std::strtod(label.c_str() + i, &end);
            if (end != label.c_str() + i) return v;
        }
    // Infinity compares greater than every number read from a label, which puts labels without a
    // number last. Two such labels compare as equal, so the sort in Aggregate still has a
    // consistent order.
    return std::numeric_limits<double>::infinity();
}

// Quotes pass through unchanged, so the result belongs between tags and not inside an attribute
// value.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// A script's text that cannot end the script element early.
std::string ScriptSafe(std::string text) {
    // Writes the slash as an escaped slash, which means the same character inside a JavaScript or
    // JSON string, so the names in the data read back unchanged. The step of 3 moves past the
    // three characters just written, so the search goes on behind them.
    for (size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3)
        text.replace(at, 2, "<\\/");
    return text;
}

// Rounds to the nearest multiple of unit: 3.14159 gives 3.14 with the default, and a percentage of
// 33.333 with unit 0.1 gives 33.3. It trims the figures put into the page's data; the rule checks
// work on the unrounded values.
double Round(double v, double unit = 0.01) {
    return std::round(v / unit) * unit;
}

}  // namespace

// Reads one JSON object per line and keeps the order of the files and of the lines in them.
// Aggregate depends on that order: it counts store visits and finds the first affordable level by
// walking a player's records as they come. The first bad line or unreadable file throws, so no
// partial list is returned.
std::vector<Json> ReadRecords(const std::vector<std::filesystem::path>& files) {
    std::vector<Json> out;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + f.string());
        std::string line;
        // The line number goes up for blank lines too, so the number in the error message is the
        // one an editor shows.
        for (int n = 1; std::getline(in, line); ++n) {
            if (line.empty()) continue;
            // With exceptions turned off, a syntax error comes back as a discarded value. It then
            // takes the same path as a well-formed line with the wrong fields, and both get the
            // message with file and line.
            Json j = Json::parse(line, nullptr, false);
            // These are the fields Aggregate reads without a default. Player and level must be
            // integers because it groups and indexes by them; most other fields may be absent and
            // fall back to a default there.
            if (j.is_discarded() || !j.is_object() || !j.contains("player") ||
                !j["player"].is_number_integer() || !j.contains("level") ||
                !j["level"].is_number_integer() || !j.contains("outcome"))
                throw std::runtime_error(f.string() + ":" + std::to_string(n) +
                                         ": not a record of `stackrun tool simulate` (expected "
                                         "a JSON object with player, level and outcome)");
            out.push_back(std::move(j));
        }
    }
    return out;
}

// Interpolates linearly between the two nearest sorted values. For 1, 2, 3, 4 the first quartile
// sits at position 0.25 * 3 = 0.75, giving 1 * 0.25 + 2 * 0.75 = 1.75; the median is 2.5 and the
// third quartile 3.25.
Quartiles QuartilesOf(std::vector<double> v) {
    Quartiles q;
    // An empty list returns the default Quartiles. It must leave here, because size() - 1 below is
    // unsigned and would wrap round to a huge position.
    if (v.empty()) return q;
    std::sort(v.begin(), v.end());
    auto at = [&](double p) {
        const double x = p * double(v.size() - 1);
        const size_t i = size_t(x);
        const double f = x - double(i);
        // The last value has no neighbour to blend with. With a single value every quartile takes
        // this branch and equals that value.
        return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
    };
    q.q1 = at(0.25);
    q.median = at(0.5);
    q.q3 = at(0.75);
    return q;
}

// Works in two passes. The first walks each player's records in order and adds to the level totals
// and to per-level lists; the second reduces those lists to medians and labels, which need every
// record to be in. The store visits and the first upgrade follow, and the latter needs the price
// found over all players.
Stats Aggregate(const std::vector<Json>& records, const BalanceRules& rules) {
    Stats s;
    s.records = int(records.size());
    // Holds pointers into records, which stays unchanged for the whole call. A player's records
    // are gathered from all files under its number, so player numbers have to be unique over the
    // shards that are read together.
    std::map<int, std::vector<const Json*>> byPlayer;
    int maxLevel = 0;
    for (const Json& r : records) {
        byPlayer[r["player"].get<int>()].push_back(&r);
        maxLevel = std::max(maxLevel, r["level"].get<int>());
    }
    s.players = int(byPlayer.size());
    // One entry for each level number from 1 to the highest played, with level n at index n - 1. A
    // number that nobody played keeps its entry with zero players, which is why later divisions
    // check the count.
    s.levels.resize(size_t(maxLevel));
    for (int i = 0; i < maxLevel; ++i) s.levels[size_t(i)].level = i + 1;

    // Raw material for one level that Stats does not keep: lists waiting for their median, walls
    // waiting for their final label, and the level names seen under this number.
    struct LevelWork {
        std::vector<double> coins, upgrade, unlock;
        std::map<std::pair<std::string, int>, WallStats> walls;  // by level played and place
        std::set<std::string> names;
    };
    // Runs parallel to s.levels: the same index means the same level number in both.
    std::vector<LevelWork> work(static_cast<size_t>(maxLevel));
    std::map<int, std::vector<const Json*>> visits;  // store visit number -> records
    std::vector<double> firstPrices;
    std::set<std::string> steps;

    for (const auto& [player, recs] : byPlayer) {
        int visit = 0;
        for (const Json* rp : recs) {
            const Json& r = *rp;
            const int n = r["level"].get<int>();
            LevelStats& l = s.levels[size_t(n - 1)];
            LevelWork& w = work[size_t(n - 1)];
            const std::string levelName = r.value("levelName", "");
            w.names.insert(levelName);
            if (l.ending.empty()) l.ending = r.value("ending", "");
            // Each outcome other than "complete" counts as giving up, so completed and quit
            // together always make up the level's players.
            const bool complete = r["outcome"] == "complete";
            // A missing or zero count is taken as one attempt, which keeps the index attempts - 1
            // below from going negative.
            const int attempts = std::max(1, r.value("attempts", 1));
            // Counts records, which equals players as long as each player has one record per level
            // number.
            ++l.players;
            if (complete) {
                ++l.completed;
                if (attempts == 1) ++l.firstTry;
                // Grows the list only as far as needed, filling with zeros. A first finisher on
                // attempt 3 turns an empty list into 0, 0, 1, and a later finisher on attempt 1
                // makes it 1, 0, 1.
                if (int(l.byAttempt.size()) < attempts) l.byAttempt.resize(size_t(attempts));
                ++l.byAttempt[size_t(attempts - 1)];
            } else {
                ++l.quit;
            }
            const double skill = r.value("skill", 0.0);
            // Both ends of the band are included. A record without a skill counts as skill 0.
            if (skill >= rules.medianSkillLow && skill <= rules.medianSkillHigh) {
                ++l.medianSkillPlayers;
                if (complete && attempts == 1) ++l.medianSkillFirstTry;
            }
            w.coins.push_back(r.value("coinsAfter", 0.0));
            // Records without a positive price are left out rather than entered as 0, so the
            // median speaks only of players who had an upgrade to buy.
            if (r.value("upgradePrice", 0) > 0)
                w.upgrade.push_back(r["upgradePrice"].get<double>());
            // The type is tested as well as the presence, so a field that holds something other
            // than a number is passed over instead of throwing.
            if (r.contains("unlockPrice") && r["unlockPrice"].is_number())
                w.unlock.push_back(r["unlockPrice"].get<double>());
            l.videosTotal += r.value("videos", 0);
            l.interstitialsTotal += r.value("interstitials", 0);
            l.minutes += r.value("seconds", 0.0) / 60.0;
            // Walls: each failed run names its level and where it ended; the
            // finishing run got past every wall of its level.
            std::map<std::string, int> reachedTo;
            // The index of the last wall. With a wall count of 0 this is -1 and the counting loop
            // below does nothing for the level.
            if (complete) reachedTo[levelName] = r.value("wallCount", 0) - 1;
            // A set, so several runs that ended at the same wall count as one failure of this
            // player there.
            std::set<std::pair<std::string, int>> failedAt;
            if (r.contains("failWalls"))
                for (const Json& f : r["failWalls"]) {
                    const int at = f.value("at", -1);
                    // A negative or missing place means the run did not end at a wall; it adds
                    // neither a reach nor a failure.
                    if (at < 0) continue;
                    const std::string ln = f.value("levelName", levelName);
                    w.names.insert(ln);
                    // Keeps the furthest place per level name. After a finish over 5 walls the
                    // entry is 4, and a failed run at place 2 leaves it at 4: walls 0 to 4 count
                    // as reached once each and only wall 2 as failed. For a player who gave up,
                    // the furthest failure sets the end.
                    auto [it, fresh] = reachedTo.try_emplace(ln, at);
                    it->second = std::max(it->second, at);
                    failedAt.insert({ln, at});
                    WallStats& ws = w.walls[{ln, at}];
                    // The first label found for a wall is kept. A label comes only from a failed
                    // run, so walls that failed nobody get a numbered one in the second pass.
                    if (ws.wall.empty() && f["wall"].is_string()) ws.wall = f["wall"];
                }
            // Adds one to each wall up to the furthest place, once per record however many runs
            // passed it. Since failures never lie beyond that place, failed can never exceed
            // reached.
            for (const auto& [ln, to] : reachedTo)
                for (int i = 0; i <= to; ++i) {
                    WallStats& ws = w.walls[{ln, i}];
                    ws.level = n;
                    ws.levelName = ln;
                    ws.at = i;
                    ++ws.reached;
                    if (failedAt.count({ln, i})) ++ws.failed;
                }
            // Gave-up records are left out, so the step counts add up to the finished rides. A
            // finish without a step name is counted as "below", a word that the sort further down
            // and ReportHtml both look for.
            if (complete && l.ending == "stairs") {
                const std::string step = r.contains("stairsStep") && r["stairsStep"].is_string()
                                             ? r["stairsStep"].get<std::string>()
                                             : "below";
                ++l.stairsSteps[step];
                steps.insert(step);
            }
            // The visit number goes up only for records that hold a store, so it is the player's
            // own count of visits. Stores after levels 4 and 8 are visits 1 and 2, and they are
            // grouped with other players' first and second visits whatever level those came at.
            if (r.contains("store") && r["store"].is_object()) visits[++visit].push_back(&r);
            // Only level 1 records set the price of the first upgrade; later ones may quote the
            // price of a further upgrade.
            if (n == 1 && r.value("upgradePrice", 0) > 0) firstPrices.push_back(r["upgradePrice"]);
        }
    }
    for (size_t i = 0; i < s.levels.size(); ++i) {
        LevelStats& l = s.levels[i];
        LevelWork& w = work[i];
        l.coinsAfter = QuartilesOf(w.coins);
        l.upgradePrice = Median(w.upgrade);
        l.unlockPrice = Median(w.unlock);
        l.videos = l.players ? l.videosTotal / l.players : 0;
        l.interstitials = l.players ? l.interstitialsTotal / l.players : 0;
        // Past the last level the game draws levels at random: a level number
        // then stands for several levels.
        l.name = w.names.size() == 1 ? *w.names.begin() : "drawn";
        // The map is ordered by level name and then by place, so a level's walls come out in track
        // order within each name.
        for (auto& [key, ws] : w.walls)
            if (ws.reached > 0) {
                // Places count from 0 and labels from 1: place 2 becomes "#3".
                if (ws.wall.empty()) ws.wall = "#" + std::to_string(key.second + 1);
                // When several levels share this number, the same wall label can occur in more
                // than one of them, so the level name goes in front. ReportHtml cuts this prefix
                // off again at the first slash, so the two must change together.
                if (w.names.size() > 1) ws.wall = key.first + "/" + ws.wall;
                l.walls.push_back(ws);
            }
    }
    for (const auto& [visit, recs] : visits) {
        StoreVisitStats v;
        v.visit = visit;
        v.players = int(recs.size());
        std::vector<double> income, paid;
        for (const Json* r : recs) {
            const Json& st = (*r)["store"];
            const double minutes = st.value("seconds", 0.0) / 60.0;
            // A visit with no time has no rate and is left out of the quartiles, though it still
            // counts in the visit's players.
            if (minutes <= 0) continue;
            income.push_back(st.value("collected", 0.0) / minutes);
            paid.push_back(st.value("paidAtCounter", 0.0) / minutes);
        }
        v.incomePerMinute = QuartilesOf(income);
        v.paidPerMinute = QuartilesOf(paid);
        s.storeVisits.push_back(v);
    }
    // Drops any fraction: prices with a median of 12.5 give 12. If no level 1 record has a price,
    // this is 0 and the coin test below is switched off.
    s.firstUpgradePrice = int(Median(firstPrices));
    // When each player could first afford the first upgrade.
    std::vector<double> afford;
    for (const auto& [player, recs] : byPlayer) {
        int level = 0;
        for (const Json* r : recs)
            if ((s.firstUpgradePrice > 0 && r->value("coinsAfter", 0) >= s.firstUpgradePrice) ||
                (r->contains("upgrades") && !(*r)["upgrades"].empty())) {
                level = (*r)["level"].get<int>();
                break;
            }
        // 0 stands for a player who never got there. The list has one entry per player, in order
        // of player number.
        s.affordLevel.push_back(level);
        // Infinity sorts those players behind all others, so they pull the median up; a 0 would
        // pull it down.
        afford.push_back(level > 0 ? double(level) : std::numeric_limits<double>::infinity());
    }
    std::sort(afford.begin(), afford.end());
    if (!afford.empty()) {
        // Takes the lower middle value instead of interpolating, so the result is a level someone
        // reached or infinity, never a blend of both. For 2, 3, inf, inf it is 3; for 2, inf, inf
        // it is infinity, stored as 0 for "never".
        const double m = afford[(afford.size() - 1) / 2];
        s.medianAffordLevel = std::isinf(m) ? 0 : m;
    }
    s.stepOrder.assign(steps.begin(), steps.end());
    // The set gave alphabetical order, where "X 10" comes before "X 2"; this puts the steps in
    // order of their number.
    std::sort(s.stepOrder.begin(), s.stepOrder.end(),
              [](const std::string& a, const std::string& b) {
                  // "below" goes ahead of every step. When both sides are "below" the result is
                  // false, as std::sort requires for equal elements.
                  if (a == "below" || b == "below") return a == "below" && b != "below";
                  return StepValue(a) < StepValue(b);
              });
    return s;
}

// Returns one message per broken rule and an empty list when all hold. SummaryText and ReportHtml
// both call it on the same figures, so the console and the page give the same verdict.
std::vector<std::string> CheckRules(const Stats& s, const BalanceRules& rules) {
    std::vector<std::string> out;
    char b[256];
    if (!s.levels.empty()) {
        const LevelStats& l = s.levels[0];
        const double share = Share(l.medianSkillFirstTry, l.medianSkillPlayers);
        // With nobody in the skill band the share would be 0 and read as a failed rule, so the
        // lack of data gets its own message.
        if (l.medianSkillPlayers == 0) {
            out.push_back("level 1: no player of median skill played it");
        } else if (share < rules.firstLevelFirstTry) {
            // The strings made by Percent live until the end of this statement, long enough for
            // snprintf to copy them. Text longer than the buffer is cut off.
            std::snprintf(b, sizeof b,
                          "level 1: %s of median-skill players finish at the first try (at "
                          "least %s wanted)",
                          Percent(share).c_str(), Percent(rules.firstLevelFirstTry).c_str());
            out.push_back(b);
        }
    }
    // Level 1 is judged here again, this time over players of all skills and against the general
    // limit, so it can appear twice in the list.
    for (const LevelStats& l : s.levels) {
        const double share = Share(l.firstTry, l.players);
        if (l.players > 0 && share < rules.levelFirstTry) {
            std::snprintf(b, sizeof b,
                          "level %d (%s): %s finish at the first try (at least %s wanted)", l.level,
                          l.name.c_str(), Percent(share).c_str(),
                          Percent(rules.levelFirstTry).c_str());
            out.push_back(b);
        }
        for (const WallStats& w : l.walls) {
            const double fail = Share(w.failed, w.reached);
            // A wall needs enough players behind it before it is judged, since 1 failure among 2
            // players would already be 50 %. A share exactly at the limit still passes.
            if (w.reached >= rules.wallMinPlayers && fail > rules.wallFailShare) {
                std::snprintf(b, sizeof b,
                              "level %d (%s), %s: fails %s of the %d players who reach it (at most "
                              "%s wanted)",
                              l.level, l.name.c_str(), w.wall.c_str(), Percent(fail).c_str(),
                              w.reached, Percent(rules.wallFailShare).c_str());
                out.push_back(b);
            }
        }
    }
    if (s.players > 0) {
        // 0 means never afforded and has to be tested on its own: as a plain number it would pass
        // as earlier than any wanted level.
        if (s.medianAffordLevel == 0 || s.medianAffordLevel > rules.firstUpgradeBy) {
            std::snprintf(b, sizeof b,
                          "the median player affords the first upgrade (%d coins) %s (by level %d "
                          "wanted)",
                          s.firstUpgradePrice,
                          s.medianAffordLevel == 0
                              ? "in none of the levels played"
                              : ("at level " + std::to_string(int(s.medianAffordLevel))).c_str(),
                          rules.firstUpgradeBy);
            out.push_back(b);
        }
    }
    return out;
}

std::string SummaryText(const Stats& s, const BalanceRules& rules) {
    std::ostringstream o;
    char b[256];
    o << s.players << " players, " << s.records << " level records\n";
    // The column widths here match those of the row format in the loop below; change both together
    // or the table loses its alignment.
    std::snprintf(b, sizeof b, "%-6s %-8s %-6s %7s %9s %7s %6s %8s %8s  %s\n", "level", "name",
                  "ending", "players", "first-try", "finish", "quit", "coins", "ads/min",
                  "worst wall");
    o << b;
    for (const LevelStats& l : s.levels) {
        const WallStats* worst = nullptr;
        // Picks by share of failures, not by their number: 3 of 4 beats 10 of 40. On a tie the
        // earlier wall stays, and a level where no wall failed anyone shows a dash.
        for (const WallStats& w : l.walls)
            if (w.failed > 0 &&
                (!worst || Share(w.failed, w.reached) > Share(worst->failed, worst->reached)))
                worst = &w;
        std::string wall =
            worst ? worst->wall + " " + Percent(Share(worst->failed, worst->reached)) : "-";
        // All ads of the level over all its minutes, not an average of each player's rate: 6
        // videos and 2 interstitials in 40 minutes give 0.20.
        const double adsPerMin =
            l.minutes > 0 ? (l.videosTotal + l.interstitialsTotal) / l.minutes : 0;
        std::snprintf(b, sizeof b, "%-6d %-8s %-6s %7d %9s %7s %6d %8.0f %8.2f  %s\n", l.level,
                      l.name.c_str(), l.ending.c_str(), l.players,
                      Percent(Share(l.firstTry, l.players)).c_str(),
                      Percent(Share(l.completed, l.players)).c_str(), l.quit, l.coinsAfter.median,
                      adsPerMin, wall.c_str());
        o << b;
    }
    if (s.medianAffordLevel > 0)
        o << "the median player affords the first upgrade (" << s.firstUpgradePrice
          << " coins) at level " << int(s.medianAffordLevel) << "\n";
    else
        o << "the median player never affords the first upgrade (" << s.firstUpgradePrice
          << " coins)\n";
    for (const StoreVisitStats& v : s.storeVisits) {
        std::snprintf(b, sizeof b,
                      "store visit %d: %d players, median %.0f coins a minute collected\n", v.visit,
                      v.players, v.incomePerMinute.median);
        o << b;
    }
    const std::vector<std::string> problems = CheckRules(s, rules);
    if (problems.empty()) {
        o << "balance rules: all hold\n";
    } else {
        o << "balance rules: " << problems.size() << " broken\n";
        for (const std::string& p : problems) o << "  " << p << "\n";
    }
    return o.str();
}

// Builds one JSON object for the charts, then writes the page around it. The script at the end
// reads that object by key, so a key renamed here must be renamed there too. The caller passes the
// plotting library as text in lib.
std::string ReportHtml(const Stats& s, const BalanceRules& rules, const std::string& lib) {
    Json d;
    Json levels = Json::array(), first = Json::array(), finish = Json::array(),
         players = Json::array();
    // Starts at 1 so that the first-try column exists even when nobody finished a level.
    int maxAttempts = 1;
    for (const LevelStats& l : s.levels)
        maxAttempts = std::max(maxAttempts, int(l.byAttempt.size()));
    // The script has four bar colours, one for each attempt column; a higher cap needs more
    // colours there.
    const int shownAttempts = std::min(maxAttempts, 4);
    Json attempts = Json::array();
    for (int a = 0; a < shownAttempts; ++a) attempts.push_back(Json::array());
    Json quit = Json::array();
    Json coinsQ1 = Json::array(), coinsMed = Json::array(), coinsQ3 = Json::array(),
         upPrice = Json::array(), unlockPrice = Json::array();
    Json videos = Json::array(), inters = Json::array(), perMinute = Json::array();
    for (const LevelStats& l : s.levels) {
        levels.push_back("L" + std::to_string(l.level) + (l.ending == "store" ? " store" : ""));
        players.push_back(l.players);
        for (int a = 0; a < shownAttempts; ++a) {
            int n = 0;
            // For finishers 50, 20, 10, 5, 3 by attempt, the first three columns take 50, 20 and
            // 10 and stop after one step; the fourth runs on and takes 5 + 3 = 8.
            for (size_t k = size_t(a); k < l.byAttempt.size(); ++k) {
                n += l.byAttempt[k];
                if (a < shownAttempts - 1) break;  // the last column holds this and later
            }
            attempts[size_t(a)].push_back(Round(100 * Share(n, l.players), 0.1));
        }
        // The attempt columns and this one cover each player of the level once, so a played
        // level's stacked bar comes to 100 apart from rounding.
        quit.push_back(Round(100 * Share(l.quit, l.players), 0.1));
        coinsQ1.push_back(l.coinsAfter.q1);
        coinsMed.push_back(l.coinsAfter.median);
        coinsQ3.push_back(l.coinsAfter.q3);
        // A level without a price gets null, which the chart draws as a gap; a 0 would draw the
        // line down to the axis.
        upPrice.push_back(l.upgradePrice > 0 ? Json(l.upgradePrice) : Json(nullptr));
        unlockPrice.push_back(l.unlockPrice > 0 ? Json(l.unlockPrice) : Json(nullptr));
        videos.push_back(Round(l.videos));
        inters.push_back(Round(l.interstitials));
        perMinute.push_back(
            Round(l.minutes > 0 ? (l.videosTotal + l.interstitialsTotal) / l.minutes : 0));
    }
    d["levels"] = levels;
    d["players"] = players;
    d["attempts"] = attempts;
    d["attemptLabels"] = Json::array();
    // Only the last column can say "or later", and only when attempts were folded into it. With at
    // most 4 attempts in the data it keeps its plain label.
    for (int a = 0; a < shownAttempts; ++a)
        d["attemptLabels"].push_back(a == shownAttempts - 1 && maxAttempts > shownAttempts
                                         ? "attempt " + std::to_string(a + 1) + " or later"
                                     : a == 0 ? std::string("first try")
                                              : "attempt " + std::to_string(a + 1));
    d["quit"] = quit;
    d["coins"] = {{"q1", coinsQ1},
                  {"median", coinsMed},
                  {"q3", coinsQ3},
                  {"upgrade", upPrice},
                  {"unlock", unlockPrice}};
    d["ads"] = {{"videos", videos}, {"interstitials", inters}, {"perMinute", perMinute}};
    // Walls of the levels in their fixed order by level number; those of the
    // levels drawn past the last one by the level played, all draws together.
    Json walls = Json::array();
    std::map<std::pair<std::string, int>, WallStats> drawn;
    // Leaves out walls that failed nobody and those with too few players. Because drawn levels are
    // added up first, 6 and 8 players at two level numbers are tested as 14.
    auto addWall = [&](const std::string& label, const WallStats& w) {
        if (w.failed > 0 && w.reached >= rules.wallMinPlayers)
            walls.push_back({{"label", label},
                             {"share", Round(100 * Share(w.failed, w.reached), 0.1)},
                             {"failed", w.failed},
                             {"reached", w.reached}});
    };
    for (const LevelStats& l : s.levels)
        for (const WallStats& w : l.walls) {
            if (l.name != "drawn") {
                addWall("L" + std::to_string(l.level) + " " + w.wall, w);
                continue;
            }
            WallStats& m = drawn[{w.levelName, w.at}];
            // Drops the level name that Aggregate put in front. If there is no slash, find returns
            // npos, and npos + 1 wraps to 0, which keeps the whole label.
            const std::string name = w.wall.substr(w.wall.find('/') + 1);
            // A wall may be only a number at one level number and have a real label at another; a
            // real label replaces the number and is then kept.
            if (m.wall.empty() || m.wall[0] == '#') m.wall = name;
            m.levelName = w.levelName;
            m.reached += w.reached;
            m.failed += w.failed;
        }
    for (const auto& [key, w] : drawn) addWall("drawn " + w.levelName + " " + w.wall, w);
    d["walls"] = walls;
    // In percent, like the shares of the walls, because the script compares the two to choose the
    // darker bar colour.
    d["wallLimit"] = rules.wallFailShare * 100;
    Json visits = Json::array();
    for (const StoreVisitStats& v : s.storeVisits)
        if (v.players >= rules.wallMinPlayers)
            visits.push_back({{"visit", v.visit},
                              {"players", v.players},
                              {"q1", Round(v.incomePerMinute.q1)},
                              {"median", Round(v.incomePerMinute.median)},
                              {"q3", Round(v.incomePerMinute.q3)},
                              {"paid", Round(v.paidPerMinute.median)}});
    d["store"] = visits;
    // Stairs levels along the axis; each step's share of the level's rides.
    Json stepLevels = Json::array(), stepSets = Json::array();
    // Both the axis labels and the shares below follow this list, so position k means the same
    // level in each.
    std::vector<const LevelStats*> stairs;
    for (const LevelStats& l : s.levels)
        if (!l.stairsSteps.empty()) {
            stairs.push_back(&l);
            stepLevels.push_back("L" + std::to_string(l.level));
        }
    for (const std::string& st : s.stepOrder) {
        Json shares = Json::array();
        for (const LevelStats* l : stairs) {
            // Never 0 here, since a level enters the list only when it has at least one counted
            // ride.
            int rides = 0;
            for (const auto& [step, n] : l->stairsSteps) rides += n;
            auto it = l->stairsSteps.find(st);
            // A step that a level never saw gets an explicit 0, so each step has one value per
            // level. Rides of 3 on one step and 1 on another give 75, 25 and 0 for the rest.
            shares.push_back(
                Round(100 * Share(it == l->stairsSteps.end() ? 0 : it->second, rides), 0.1));
        }
        // The script paints a label that starts with "below" grey, so this wording and the test
        // there belong together.
        stepSets.push_back(
            {{"label", st == "below" ? std::string("below the first step") : "step " + st},
             {"data", shares}});
    }
    d["steps"] = {{"levels", stepLevels}, {"steps", stepSets}};

    const std::vector<std::string> problems = CheckRules(s, rules);
    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         "<title>Stack Run: simulated players</title>\n"
         "<style>body{font-family:sans-serif;margin:24px;max-width:1100px;color:#222}"
         "h1{font-size:22px}h2{font-size:17px;margin-top:28px}"
         ".plot{position:relative;height:340px;margin-bottom:8px}"
         "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;"
         "padding:3px 8px;text-align:right}th{background:#f2f2f2}"
         ".bad{color:#b00020}.good{color:#1b5e20}p.note{color:#555;font-size:13px}</style>\n"
         "</head><body>\n<h1>Stack Run: "
      << s.players << " simulated players, " << s.levels.size() << " levels</h1>\n";
    if (problems.empty()) {
        h << "<p class=\"good\">Balance rules: all hold.</p>\n";
    } else {
        h << "<p class=\"bad\">Balance rules: " << problems.size()
          << " broken</p><ul class=\"bad\">";
        // The messages carry level names and wall labels from the records, so they are escaped
        // before they go into the page.
        for (const std::string& p : problems) h << "<li>" << Escape(p) << "</li>";
        h << "</ul>\n";
    }
    h << "<p class=\"note\">The median player affords the first upgrade (" << s.firstUpgradePrice
      << " coins) "
      << (s.medianAffordLevel > 0 ? "at level " + std::to_string(int(s.medianAffordLevel))
                                  : std::string("in none of the levels played"))
      << " (by level " << rules.firstUpgradeBy << " wanted).</p>\n";
    // The id becomes the canvas id that the script looks up, so each call needs a chart of the
    // same name below. Title and note are written as they stand, without escaping.
    auto plot = [&](const char* id, const char* title, const char* note) {
        h << "<section id=\"" << id << "-plot\"><h2>" << title << "</h2><p class=\"note\">" << note
          << "</p><div class=\"plot\"><canvas id=\"" << id << "\"></canvas></div></section>\n";
    };
    plot("funnel", "Level funnel",
         "Share of the players who played each level that finished it at the first try, at a "
         "later attempt, or gave the game up there; the line is how many played it.");
    plot("walls", "Where players fail",
         "Per wall, pickup or bet that failed anyone: the share of the players who reached it "
         "that it failed at least once (walls fewer players reached than the rules judge are "
         "left out). Past the last level the game draws levels at random: those walls are "
         "counted by the level played, every draw together. The dashed line is the balance "
         "rule's limit.");
    plot("coins", "Coins over levels",
         "Coins after each level (median, with the quartiles shaded) against the cheapest "
         "upgrade and the cheapest unlock still to buy.");
    plot("ads", "Ads",
         "Rewarded videos watched and interstitials seen per player of the level (bars), and "
         "ads per minute of play (line).");
    plot("store", "Store income by visit",
         "Coins collected from the counter per minute in the store, by the player's count of "
         "store visits (median and quartiles; visits fewer players made than the rules judge are "
         "left out); the dotted line is what customers paid in.");
    plot("steps", "Stairs steps reached",
         "Where the rides of each stairs level ended: each step's share of the level's rides.");
    h << "<h2>Levels</h2><table><tr><th>level</th><th>name</th><th>ending</th><th>players</th>"
         "<th>first try</th><th>finished</th><th>gave up</th><th>coins (median)</th>"
         "<th>videos</th><th>interstitials</th><th>minutes</th></tr>\n";
    for (const LevelStats& l : s.levels) {
        char row[512];
        std::snprintf(row, sizeof row,
                      "<tr><td>%d</td><td>%s</td><td>%s</td><td>%d</td><td>%s</td><td>%s</td>"
                      "<td>%d</td><td>%.0f</td><td>%.2f</td><td>%.2f</td><td>%.1f</td></tr>\n",
                      l.level, Escape(l.name).c_str(), l.ending.c_str(), l.players,
                      Percent(Share(l.firstTry, l.players)).c_str(),
                      Percent(Share(l.completed, l.players)).c_str(), l.quit, l.coinsAfter.median,
                      l.videos, l.interstitials, l.players ? l.minutes / l.players : 0.0);
        h << row;
    }
    // The library has its own script element ahead of the charts, because the second one uses
    // Chart as soon as it runs. The data is written as a plain JSON literal, so the page has
    // nothing to fetch or parse.
    h << "</table>\n<script>" << ScriptSafe(lib)
      << "</script>\n<script>\nconst D = " << ScriptSafe(d.dump()) << ";\n"
      << R"JS(
Chart.defaults.animation = false;
Chart.defaults.maintainAspectRatio = false;
const colours = ['#2e7d32', '#66bb6a', '#a5d6a7', '#dcedc8'];
new Chart(document.getElementById('funnel'), {
  data: {labels: D.levels, datasets: [
    ...D.attempts.map((a, i) => ({type: 'bar', label: D.attemptLabels[i], data: a,
                                  backgroundColor: colours[i], stack: 's', yAxisID: 'y'})),
    {type: 'bar', label: 'gave up', data: D.quit, backgroundColor: '#e57373', stack: 's', yAxisID: 'y'},
    {type: 'line', label: 'players', data: D.players, borderColor: '#1565c0', yAxisID: 'p'}]},
  options: {scales: {y: {stacked: true, max: 100, title: {display: true, text: '% of the players of the level'}},
                     x: {stacked: true},
                     p: {position: 'right', beginAtZero: true, grid: {drawOnChartArea: false},
                         title: {display: true, text: 'players'}}}}});
new Chart(document.getElementById('walls'), {
  type: 'bar',
  data: {labels: D.walls.map(w => w.label), datasets: [
    {label: '% of the players reaching it that it failed', data: D.walls.map(w => w.share),
     backgroundColor: D.walls.map(w => w.share > D.wallLimit ? '#c62828' : '#ef9a9a')},
    {type: 'line', label: 'limit', data: D.walls.map(() => D.wallLimit), borderColor: '#555',
     borderDash: [6, 4], pointRadius: 0}]},
  options: {scales: {y: {beginAtZero: true, max: 100, title: {display: true, text: '%'}}},
            plugins: {tooltip: {callbacks: {afterLabel: c => c.datasetIndex ? '' :
              D.walls[c.dataIndex].failed + ' of ' + D.walls[c.dataIndex].reached + ' players'}}}}});
new Chart(document.getElementById('coins'), {
  type: 'line',
  data: {labels: D.levels, datasets: [
    {label: 'coins, 1st quartile', data: D.coins.q1, borderColor: '#90caf9', pointRadius: 0},
    {label: 'coins, 3rd quartile', data: D.coins.q3, borderColor: '#90caf9', pointRadius: 0,
     backgroundColor: 'rgba(144,202,249,0.3)', fill: '-1'},
    {label: 'coins, median', data: D.coins.median, borderColor: '#1565c0', borderWidth: 3},
    {label: 'cheapest upgrade', data: D.coins.upgrade, borderColor: '#ef6c00', borderDash: [6, 4], stepped: true},
    {label: 'cheapest unlock left', data: D.coins.unlock, borderColor: '#6a1b9a', borderDash: [2, 3], stepped: true}]},
  options: {scales: {y: {beginAtZero: true, title: {display: true, text: 'coins'}}}}});
new Chart(document.getElementById('ads'), {
  data: {labels: D.levels, datasets: [
    {type: 'bar', label: 'videos watched per player', data: D.ads.videos, backgroundColor: '#7986cb', yAxisID: 'y'},
    {type: 'bar', label: 'interstitials per player', data: D.ads.interstitials, backgroundColor: '#ffb74d', yAxisID: 'y'},
    {type: 'line', label: 'ads per minute of play', data: D.ads.perMinute, borderColor: '#d84315', yAxisID: 'm'}]},
  options: {scales: {y: {beginAtZero: true, title: {display: true, text: 'per player'}},
                     m: {position: 'right', beginAtZero: true, grid: {drawOnChartArea: false},
                         title: {display: true, text: 'per minute'}}}}});
new Chart(document.getElementById('store'), {
  type: 'line',
  data: {labels: D.store.map(v => 'visit ' + v.visit + ' (' + v.players + ')'), datasets: [
    {label: '1st quartile', data: D.store.map(v => v.q1), borderColor: '#a5d6a7', pointRadius: 0},
    {label: '3rd quartile', data: D.store.map(v => v.q3), borderColor: '#a5d6a7', pointRadius: 0,
     backgroundColor: 'rgba(165,214,167,0.35)', fill: '-1'},
    {label: 'collected per minute, median', data: D.store.map(v => v.median), borderColor: '#2e7d32', borderWidth: 3},
    {label: 'paid at the counter per minute, median', data: D.store.map(v => v.paid), borderColor: '#555', borderDash: [2, 3]}]},
  options: {scales: {y: {beginAtZero: true, title: {display: true, text: 'coins a minute'}}}}});
// Low steps pale, high steps dark: the staircase's own order.
const stepColour = i => 'hsl(' + (50 - 50 * i / Math.max(1, D.steps.steps.length - 1)) + ', 85%, ' +
                        (82 - 50 * i / Math.max(1, D.steps.steps.length - 1)) + '%)';
new Chart(document.getElementById('steps'), {
  type: 'bar',
  data: {labels: D.steps.levels, datasets: D.steps.steps.map((st, i) => ({label: st.label, data: st.data,
         backgroundColor: st.label.startsWith('below') ? '#bdbdbd' : stepColour(i), stack: 's'}))},
  options: {scales: {y: {stacked: true, max: 100, title: {display: true, text: '% of the level\'s rides'}},
                     x: {stacked: true, title: {display: true, text: 'stairs level'}}}}});
</script>
</body></html>
)JS";
    return h.str();
}

// The environment variable comes first and is returned without a check that the file exists. The
// path set at build time is used only if it exists at run time. An empty path means that neither
// gave one.
std::filesystem::path FindPlottingLibrary() {
    if (const char* e = std::getenv("STACKRUN_CHARTJS"); e && *e) return e;
#ifdef STACKRUN_REPORT_LIBRARY
    const std::filesystem::path p = STACKRUN_REPORT_LIBRARY;
    if (std::filesystem::exists(p)) return p;
#endif
    return {};
}

}  // namespace sr::sim
