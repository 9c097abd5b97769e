// The meta loop's balance and `stackrun tool economy`.
//
// - The order of play: the game's levels in their list order, then levels
//   drawn from the list (a seeded draw, as the game draws once every level
//   has been completed), until the asked number of levels is played and the
//   eighth store visit has been made.
// - A player's buying, in the order a player meets it: in the store, every
//   unlock offered and affordable with the coins at hand as the visit begins
//   (bought before the visit's play: the customers' first walk through the
//   store takes longer than the zone's drain), then with the visit's
//   takings, cheapest first; on the menu before
//   a level, the cheapest upgrade while affordable, keeping back the price of
//   the cheapest unlock the next store visit offers (saving for the store).
//   Coins are banked without the complete screen's video.
// - Rules: the first upgrade affordable by level 2; each of the first eight
//   store visits offers something new and something affordable; coins never
//   more than the two cheapest things left to buy for more than three levels
//   in a row; the store's takings never fall from one of the first eight
//   visits to the next (by more than 5 %); each payout and customer-pay
//   card changes the run's payout or the store's income by what it says; by
//   the fourth store visit a visit earns at least a quarter of a good run's
//   payout.
// - A store visit's takings are what customers paid in the real store,
//   played headless for the visit's seconds by the good store player
//   (store_play.h), with the zones bought so far unlocked and the upgrades
//   at their levels.
// - "A good run's payout" beside a visit is the payout of the last stairs
//   level played before it, with the payout upgrades bought by then: what
//   the player just earned from a run.

#include "game/analysis/meta_balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>

#include "engine/engine.h"
#include "store/idle_game_manager.h"
#include "store/unlock_stall.h"
#include "store/upgrading.h"
#include "track/finish_line.h"

namespace sr {

namespace {

constexpr int kStoreVisitsChecked = 8;
constexpr int kPileUpLevels = 3;
constexpr int kTakingsSlack = 5;  // percent a visit may take less than the one before

template <class T>
std::vector<T*> AllIn(const std::vector<std::unique_ptr<GameObject>>& roots) {
    std::vector<T*> out;
    for (auto& r : roots) {
        std::vector<T*> some = r->GetComponentsInChildren<T>(true);
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}

std::string Percent(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", v);
    return buf;
}

}  // namespace

float UpgradeCurve::at(int level) const {
    if (steps.empty()) return 0;
    return steps[size_t(std::clamp(level, 1, int(steps.size())) - 1)];
}

MetaModel ReadMetaModel(World& world, const std::string& scene) {
    MetaModel m;
    for (const LevelModel& level : ReadGameLevels(world, scene)) m.levels.push_back(Analyse(level));
    std::vector<std::unique_ptr<GameObject>> roots = world.content().LoadScene(scene, 0);
    LoadContext ctx(world.content().Resolve(scene).string());

    std::vector<Upgrading*> panels = AllIn<Upgrading>(roots);
    if (panels.empty()) ctx.Fail("the balance needs the menu's upgrade panel (an Upgrading)");
    for (const UpgradeThing& u : panels[0]->UpgradeButtons)
        m.upgrades.push_back({u.Name, u.Effect, u.Steps.empty() ? std::vector<float>{0} : u.Steps});

    std::vector<IdleGameManager*> stores = AllIn<IdleGameManager>(roots);
    if (stores.empty()) ctx.Fail("the balance needs the store ending (an IdleGameManager)");
    StoreModel& s = m.store;
    for (LockObjManager* lock : AllIn<LockObjManager>(roots)) {
        const UnlockStall* zone = lock->UnlockPanel.get();
        if (!zone || zone->data.IsUnlocked_ByDefulat) continue;
        StoreUnlock u;
        u.name = zone->FileName;
        u.price = zone->data.Unlock_Cost;
        u.fromVisit = lock->FromVisit;
        s.unlocks.push_back(u);
    }
    std::stable_sort(s.unlocks.begin(), s.unlocks.end(), [](auto& a, auto& b) {
        return a.fromVisit != b.fromVisit ? a.fromVisit < b.fromVisit : a.price < b.price;
    });
    return m;
}

bool MetaReport::pass() const {
    return std::all_of(rules.begin(), rules.end(), [](auto& r) { return r.pass; });
}

namespace {

struct Player {
    const MetaModel& m;
    int coins = 0;
    std::vector<int> levels;  // upgrade levels, by the model's order
    std::vector<bool> unlocked;
    int visits = 0;

    explicit Player(const MetaModel& model)
        : m(model), levels(model.upgrades.size(), 1), unlocked(model.store.unlocks.size(), false) {}

    float Effect(const std::string& effect) const {
        float sum = 0;
        for (size_t i = 0; i < m.upgrades.size(); ++i)
            if (m.upgrades[i].effect == effect) sum += m.upgrades[i].at(levels[i]);
        return sum;
    }
    bool Offered(size_t i, int visit) const {
        return !unlocked[i] && m.store.unlocks[i].fromVisit <= visit;
    }
    // The cheapest upgrade that can still rise, or -1.
    int CheapestUpgrade() const {
        int best = -1;
        for (size_t i = 0; i < m.upgrades.size(); ++i)
            if (levels[i] < m.upgrades[i].maxLevel() &&
                (best < 0 || m.upgrades[i].price(levels[i]) <
                                 m.upgrades[size_t(best)].price(levels[size_t(best)])))
                best = int(i);
        return best;
    }
    // The next two things to buy: the store's next unlock (the cheapest the
    // next visit offers) and the cheapest upgrade; without an unlock on
    // offer, the two cheapest upgrades.
    std::vector<int> NextTwo(int visit) const {
        std::vector<int> ups;
        for (size_t i = 0; i < m.upgrades.size(); ++i)
            if (levels[i] < m.upgrades[i].maxLevel()) ups.push_back(m.upgrades[i].price(levels[i]));
        std::sort(ups.begin(), ups.end());
        std::vector<int> p;
        if (const int unlock = Reserve(visit); unlock > 0) p.push_back(unlock);
        for (int u : ups)
            if (p.size() < 2) p.push_back(u);
        std::sort(p.begin(), p.end());
        return p;
    }
    int Reserve(int visit) const {
        int r = 0;
        for (size_t i = 0; i < unlocked.size(); ++i)
            if (Offered(i, visit) && (r == 0 || m.store.unlocks[i].price < r))
                r = m.store.unlocks[i].price;
        return r;
    }
    void BuyUpgrades(int keep, std::vector<std::string>& bought) {
        for (;;) {
            const int i = CheapestUpgrade();
            if (i < 0) return;
            const int price = m.upgrades[size_t(i)].price(levels[size_t(i)]);
            if (coins - price < keep) return;
            coins -= price;
            levels[size_t(i)] += 1;
            bought.push_back(m.upgrades[size_t(i)].name + " " + std::to_string(levels[size_t(i)]));
        }
    }
    // The store as this player has it, for a visit's play.
    StoreVisitSetup Store(int visit, float seconds) const {
        StoreVisitSetup v;
        v.visit = visit;
        v.seconds = seconds;
        for (size_t i = 0; i < unlocked.size(); ++i)
            if (unlocked[i]) v.unlocked.push_back(m.store.unlocks[i].name);
        for (size_t i = 0; i < m.upgrades.size(); ++i)
            v.upgrades.emplace_back(m.upgrades[i].name, levels[i]);
        return v;
    }
};

}  // namespace

MetaReport PlayMeta(const MetaModel& m, int levelCount, float visitSeconds, unsigned seed,
                    const StoreVisitPlayer& playVisit, const std::filesystem::path& contentDir) {
    MetaReport report;
    report.visitSeconds = visitSeconds;
    if (m.levels.empty()) return report;
    Player p(m);
    std::mt19937 draw(seed);
    const int n = int(m.levels.size());
    std::vector<bool> newEachVisit, affordableEachVisit;
    std::vector<int> visitTakings;
    std::vector<std::string> visitNotes;
    int firstUpgradePrice = 0;
    bool firstUpgradeAffordable = false;
    int pileRun = 0, longestPile = 0;
    std::string pileAt;
    double incomeShare4 = -1;
    std::string incomeNote;
    int lastRunPayout = 0;
    // One visit's play, in the real store unless told otherwise.
    const auto play = [&](StoreVisitSetup v) {
        v.seed = seed;
        v.contentDir = contentDir;
        return playVisit(v);
    };

    for (int step = 1; step <= levelCount || p.visits < kStoreVisitsChecked; ++step) {
        if (step > 400) break;  // content with too few store levels: the rules below say so
        const int index = step <= n ? step - 1 : int(draw() % unsigned(n));
        const LevelReport& level = m.levels[size_t(index)];
        const bool store = level.ending == endingStyle::IdleGameEnding;
        CoinPoint c;
        c.step = step;
        c.level = index;
        c.name = level.name;
        c.store = store;

        // The menu.
        if (step == 2) {
            const int i = p.CheapestUpgrade();
            firstUpgradePrice = i < 0 ? 0 : m.upgrades[size_t(i)].price(p.levels[size_t(i)]);
            firstUpgradeAffordable = i >= 0 && p.coins >= firstUpgradePrice;
        }
        p.BuyUpgrades(p.Reserve(p.visits + 1), c.bought);

        // The run.
        c.payout = FinishLine::WithPayoutBonus(level.good, p.Effect("Payout"));
        p.coins += c.payout;

        // The store.
        if (store) {
            c.visit = ++p.visits;
            bool fresh = false, affordable = false;
            for (size_t i = 0; i < m.store.unlocks.size(); ++i)
                if (m.store.unlocks[i].fromVisit == c.visit) fresh = true;
            // The player unlocks what the coins at hand pay for first,
            // collects the takings, and pays for more with them.
            const auto unlockRound = [&] {
                for (;;) {
                    int pick = -1;
                    for (size_t i = 0; i < m.store.unlocks.size(); ++i)
                        if (p.Offered(i, c.visit) && m.store.unlocks[i].price <= p.coins &&
                            (pick < 0 ||
                             m.store.unlocks[i].price < m.store.unlocks[size_t(pick)].price))
                            pick = int(i);
                    if (pick < 0) return;
                    affordable = true;
                    p.coins -= m.store.unlocks[size_t(pick)].price;
                    p.unlocked[size_t(pick)] = true;
                    c.bought.push_back(m.store.unlocks[size_t(pick)].name);
                }
            };
            unlockRound();
            const StoreVisitPlay visit = play(p.Store(c.visit, visitSeconds));
            if (!visit.opened)
                LoadContext("scenes/game.json").Fail("the store of a store level never opened");
            c.storeIncome = visit.paid;
            c.runPayout = lastRunPayout;
            c.storeNote = visit.Summary();
            p.coins += c.storeIncome;
            unlockRound();
            if (c.visit <= kStoreVisitsChecked) {
                visitTakings.push_back(c.storeIncome);
                newEachVisit.push_back(fresh);
                affordableEachVisit.push_back(affordable);
            }
            if (c.visit == 4) {
                incomeShare4 = lastRunPayout > 0 ? double(c.storeIncome) / lastRunPayout : 0;
                incomeNote =
                    std::to_string(c.storeIncome) + " in " + std::to_string(int(visitSeconds)) +
                    " s against the last run's good payout of " + std::to_string(lastRunPayout);
            }
        } else {
            lastRunPayout = c.payout;
        }

        const std::vector<int> prices = p.NextTwo(p.visits + 1);
        c.next1 = prices.size() > 0 ? prices[0] : 0;
        c.next2 = prices.size() > 1 ? prices[1] : 0;
        c.coins = p.coins;
        const int two = c.next1 + c.next2;
        if (!prices.empty() && p.coins > two) {
            if (++pileRun > longestPile) {
                longestPile = pileRun;
                pileAt =
                    "levels " + std::to_string(step - pileRun + 1) + "-" + std::to_string(step);
            }
        } else {
            pileRun = 0;
        }
        report.curve.push_back(c);
    }

    auto rule = [&](std::string name, bool pass, std::string detail) {
        report.rules.push_back({std::move(name), pass, std::move(detail)});
    };
    rule("first upgrade affordable by level 2", firstUpgradeAffordable,
         "coins at level 2's menu " +
             std::to_string(report.curve.size() > 0 ? report.curve[0].coins : 0) +
             ", the cheapest upgrade " + std::to_string(firstUpgradePrice));
    {
        std::string bad;
        for (size_t v = 0; v < size_t(kStoreVisitsChecked); ++v) {
            if (v >= newEachVisit.size()) {
                bad += " visit " + std::to_string(v + 1) + " never came;";
                continue;
            }
            if (!newEachVisit[v]) bad += " visit " + std::to_string(v + 1) + " offers nothing new;";
            if (!affordableEachVisit[v])
                bad += " nothing affordable on visit " + std::to_string(v + 1) + ";";
        }
        rule("each of the first 8 store visits offers something new and affordable", bad.empty(),
             bad.empty() ? "all 8" : bad);
    }
    {
        // What is bought stays, so a visit takes what the one before took
        // or more (the customers' randomness may take a little off).
        std::string bad, all;
        for (size_t v = 0; v < visitTakings.size(); ++v) {
            all += (v ? ", " : "") + std::to_string(visitTakings[v]);
            if (v > 0 && visitTakings[v] < visitTakings[v - 1] * (100 - kTakingsSlack) / 100)
                bad += " visit " + std::to_string(v + 1) + " took " +
                       std::to_string(visitTakings[v]) + " after " +
                       std::to_string(visitTakings[v - 1]) + ";";
        }
        rule("the store's takings grow with what is open over the first 8 visits", bad.empty(),
             bad.empty() ? all : bad);
    }
    rule("coins never pile up past the next two buys for more than 3 levels",
         longestPile <= kPileUpLevels,
         longestPile == 0 ? "never"
                          : std::to_string(longestPile) + " levels in a row (" + pileAt + ")");
    {
        // Each card's own claim, against the level and the store it changes.
        std::string bad, seen;
        const LevelReport& first = m.levels[0];
        std::optional<StoreVisitPlay> firstVisit;
        for (const UpgradeCurve& u : m.upgrades) {
            for (int lv = 2; lv <= u.maxLevel(); ++lv) {
                const float v = u.at(lv);
                if (u.effect == "Payout") {
                    const double got =
                        double(FinishLine::WithPayoutBonus(first.good, v)) / first.good - 1;
                    if (std::abs(got * 100 - v) > 100.0 / first.good + 1e-6)
                        bad += " " + u.name + " " + std::to_string(lv) + ": " + Percent(got * 100) +
                               " for +" + Percent(v) + ";";
                } else if (u.effect == "CustomerPay" && (lv == 2 || lv == u.maxLevel())) {
                    // The first visit played at level 1 and at this level:
                    // every customer pays the card's coins more.
                    Player base(m), up(m);
                    for (size_t i = 0; i < m.upgrades.size(); ++i)
                        if (&m.upgrades[i] == &u) up.levels[i] = lv;
                    if (!firstVisit) firstVisit = play(base.Store(1, visitSeconds));
                    const StoreVisitPlay& a = *firstVisit;
                    const StoreVisitPlay b = play(up.Store(1, visitSeconds));
                    const int each = a.customersServed > 0 ? a.paid / a.customersServed : 0;
                    const int more = int(std::lround(v));
                    if (a.customersServed <= 0 || b.customersServed <= 0 ||
                        b.paid != b.customersServed * (each + more))
                        bad += " " + u.name + " " + std::to_string(lv) + ": " +
                               std::to_string(b.customersServed) + " customers paid " +
                               std::to_string(b.paid) + ", not " + std::to_string(each) + " + " +
                               std::to_string(more) + " each;";
                }
            }
            if (!u.effect.empty()) seen += " " + u.name + " (" + u.effect + ")";
        }
        rule("upgrade cards change payout or store income as they say", bad.empty(),
             bad.empty() ? "checked" + seen : bad);
    }
    rule("by the 4th store visit a visit earns a quarter of a good run's payout",
         incomeShare4 >= 0.25,
         incomeShare4 < 0 ? "no 4th visit" : incomeNote + " (" + Percent(incomeShare4 * 100) + ")");
    return report;
}

namespace {
constexpr const char* kUsage =
    "usage: stackrun tool economy [--json] [--check] [--levels N] [--visit SECONDS]\n\n"
    "Plays the first N levels (24) well, and on to the eighth store visit, each\n"
    "store visit played in the real store for SECONDS (60) by a good store\n"
    "player, buying upgrades on the menu and the store's unlocks as a player\n"
    "would; prints the coin curve (coins after each level against the two\n"
    "cheapest things left to buy, each visit's takings against the last run's\n"
    "payout), what each visit's play came to, and the balance rules' verdicts.\n"
    "--check exits 1 when a rule fails.\n";

nlohmann::json ReportOf(const MetaReport& r) {
    nlohmann::json out;
    out["visitSeconds"] = r.visitSeconds;
    for (const CoinPoint& c : r.curve)
        out["curve"].push_back({{"step", c.step},
                                {"level", c.name},
                                {"store", c.store},
                                {"visit", c.visit},
                                {"payout", c.payout},
                                {"storeIncome", c.storeIncome},
                                {"runPayout", c.runPayout},
                                {"storePlay", c.storeNote},
                                {"coins", c.coins},
                                {"next", {c.next1, c.next2}},
                                {"bought", c.bought}});
    for (const BalanceRule& b : r.rules)
        out["rules"].push_back({{"rule", b.name}, {"pass", b.pass}, {"detail", b.detail}});
    return out;
}
}  // namespace

int RunEconomyTool(const std::vector<std::string>& args, const std::filesystem::path& contentDir) {
    bool json = false, check = false;
    int levels = 24;
    float visit = 60;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--check") {
            check = true;
        } else if ((a == "--levels" || a == "--visit") && hasValue) {
            const std::string v = args[++i];
            char* end = nullptr;
            const double x = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end != 0 || x <= 0 || x > 1000) {
                std::cerr << "stackrun tool economy: " << a
                          << " needs a number from 1 to 1000, got '" << v << "'\n";
                return 2;
            }
            if (a == "--levels")
                levels = int(x);
            else
                visit = float(x);
        } else {
            std::cerr << "stackrun tool economy: unknown option or missing value '" << a
                      << "' (see --help)\n";
            return 2;
        }
    }
    WorldOptions wo;
    wo.seeded = true;
    wo.contentDir = contentDir;
    wo.headless = true;
    wo.dataDir = std::filesystem::temp_directory_path() / "stackrun-tool";
    wo.holdDataFolder = false;
    MetaModel model;
    {
        // Read, then closed: each store visit plays in a world of its own.
        World world(wo);
        model = ReadMetaModel(world);
    }
    const MetaReport r = PlayMeta(model, levels, visit, 1, PlayStoreVisit, contentDir);
    if (json) {
        std::cout << ReportOf(r).dump(2) << "\n";
    } else {
        std::printf("%-4s %-8s %-6s %7s %6s %5s %7s %11s  %s\n", "#", "level", "store", "payout",
                    "store+", "share", "coins", "next two", "bought");
        for (const CoinPoint& c : r.curve) {
            std::string bought;
            for (const std::string& b : c.bought) bought += (bought.empty() ? "" : ", ") + b;
            const std::string store = c.store ? "v" + std::to_string(c.visit) : "";
            const std::string next = std::to_string(c.next1) + "+" + std::to_string(c.next2);
            // A store visit's takings against the last run's payout.
            const std::string share =
                c.store && c.runPayout > 0
                    ? std::to_string(int(std::lround(100.0 * c.storeIncome / c.runPayout))) + "%"
                    : "";
            std::printf("%-4d %-8s %-6s %7d %6d %5s %7d %11s  %s\n", c.step, c.name.c_str(),
                        store.c_str(), c.payout, c.storeIncome, share.c_str(), c.coins,
                        next.c_str(), bought.c_str());
        }
        std::printf("\nThe store visits, %d s each in the real store with good store play:\n",
                    int(r.visitSeconds));
        for (const CoinPoint& c : r.curve)
            if (c.store)
                std::printf("  visit %d (%s): %d paid; %s\n", c.visit, c.name.c_str(),
                            c.storeIncome, c.storeNote.c_str());
        std::printf("\n");
        for (const BalanceRule& b : r.rules)
            std::printf("%s  %s: %s\n", b.pass ? "ok  " : "FAIL", b.name.c_str(), b.detail.c_str());
    }
    return check && !r.pass() ? 1 : 0;
}

}  // namespace sr
