// The soak runs.
//
// BM_Soak10Hours: 10 hours of game time headless, level after level over all
// twelve levels, as a player who starts each level, banks the payout and,
// after a fail, goes on to the next level. Reports the resident memory after
// 1 hour and after 10 hours of play (they should match within a few percent:
// nothing grows with play) and the event log's size on disk; every hour of
// play it prints the resident size and the heap in use on standard error.
//
// BM_SoakStoreHour: a store level left open for an hour of game time, with a
// player who keeps it going: fills the hand at the supplier, unloads at each
// open stall, collects the money on the counter, again and again (standing
// on each spot in turn). Reports the resident memory after the first and the
// last minute and the customers served in each minute (the first, the last,
// the fewest and the most of minutes 2 to 60): both should hold steady.
//
//     build/soak_bench            (about 2.4 million frames; minutes, not hours)

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "engine/json_util.h"
#include "engine/physics/collider.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "store/bag_in_hand.h"
#include "store/cash_counter.h"
#include "store/idle_game_manager.h"
#include "store/idle_player_controller.h"
#include "store/stall.h"
#include "store/suplyer.h"
#include "support/store_entry.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the allocator has handed out and not had back.
double HeapInUseMB() {
    return double(::mallinfo2().uordblks) / (1024.0 * 1024.0);
}

uint64_t LogBytes(const std::filesystem::path& log) {
    uint64_t n = 0;
    std::error_code ec;
    for (const auto& f : {log, std::filesystem::path(log.string() + ".1")})
        if (std::filesystem::exists(f, ec)) n += std::filesystem::file_size(f, ec);
    return n;
}

bool Active(World& w, const char* path) {
    GameObject* g = w.FindPath(path);
    return g && g->activeInHierarchy();
}

// A soak's world: the game on a scratch folder, seeded.
WorldOptions SoakOptions(const test::TempDir& dir) {
    WorldOptions o;
    o.dataDir = dir.path();
    o.seeded = true;
    o.seed = 7;
    return o;
}

void BM_Soak10Hours(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir dir;
        World world(SoakOptions(dir));
        nlohmann::json build = ReadJsonFile(world.contentDir() / "build.json");
        world.SetBuildList(build["scenes"].get<std::vector<std::string>>());
        world.LoadScene(0);
        auto& player = world.Service<ScriptPlayer>();
        auto act = [&](const std::string& json) { player.Play(InputScript::Parse(json, "soak")); };
        act(R"([{"at": 0.3, "press": "Canvas/PP/Box/AcceptBtn"}])");

        const long hour = 60L * 60 * 60;
        double rss1h = 0;
        long levels = 0, fails = 0;
        double busyUntil = 0;  // the last action's script is still playing
        for (long frame = 1; frame <= 10 * hour; ++frame) {
            world.Step();
            if (frame == hour) rss1h = ResidentMB();
            if (frame % hour == 0)
                std::fprintf(stderr, "hour %ld: resident %.1f MB, heap in use %.1f MB\n",
                             frame / hour, ResidentMB(), HeapInUseMB());
            if (frame % 30 != 0 || world.clock().unscaledTime < busyUntil) continue;
            if (Active(world, "Canvas/RatePanel")) {
                act(R"([{"at": 0, "press": "Canvas/RatePanel/Box/CloseBtn"}])");
            } else if (Active(world, "Canvas/IdleGameScreen/DoneButton")) {
                // A store level: leave the store, which completes the level.
                act(R"([{"at": 0, "press": "Canvas/IdleGameScreen/DoneButton"}])");
            } else if (Active(world, "Canvas/LevelComplete")) {
                ++levels;
                act(Active(world, "Canvas/LevelComplete/RewardNeedle")
                        ? R"([{"at": 0, "press": "Canvas/LevelComplete/RewardNeedle/NormalBtn"}])"
                        : R"([{"at": 0, "press": "Canvas/LevelComplete/RewardBar/NormalBtn"}])");
            } else if (Active(world, "Canvas/LevelFail")) {
                ++fails;
                // Go on to the next level rather than replaying this one.
                Settings::SetInt("LevelNo", Settings::GetInt("LevelNo") + 1);
                act(R"([{"at": 0, "press": "Canvas/LevelFail/NormalBtn"}])");
            } else if (Active(world, "Canvas/MainMenu")) {
                act(R"([{"at": 0, "tap": [0.5, 0.3]}])");
            } else {
                continue;
            }
            busyUntil = world.clock().unscaledTime + 2;
        }
        const double rss10h = ResidentMB();
        state.counters["rss_1h_MB"] = rss1h;
        state.counters["rss_10h_MB"] = rss10h;
        state.counters["rss_growth_pct"] = 100.0 * (rss10h - rss1h) / rss1h;
        state.counters["event_log_MB"] =
            double(LogBytes(dir.path() / "events.jsonl")) / (1024.0 * 1024.0);
        state.counters["levels_completed"] = double(levels);
        state.counters["levels_failed"] = double(fails);
    }
}
BENCHMARK(BM_Soak10Hours)->Iterations(1)->Unit(benchmark::kSecond);

// The player of the store hour: stands at the supplier until the hand is
// full, at each open stall until the hand is empty or the stall full, then on
// the money on the counter for a second; and round again.
class StoreKeeper {
public:
    explicit StoreKeeper(World& world) : world_(world), store_(*IdleGameManager::Instance()) {
        bags_ = IdlePlayerController::Instance()->_Bags.get();
        supplier_ = world.FindFirstObjectOfType<Suplyer>();
    }
    bool ready() const { return bags_ && supplier_ && store_._CashCounter; }
    void Frame() {
        const float dt = world_.options().frameTime;
        at_ += dt;
        switch (spot_) {
            case 0:  // the supplier
                StandAt(supplier_->transform().position());
                if (bags_->BagCount >= bags_->MaxBagLimit || at_ > 10) Next();
                break;
            case 1: {  // the stalls, one after the other
                std::vector<Stall*> open;
                for (auto& s : store_.AllStals)
                    if (s && s->gameObject().activeInHierarchy()) open.push_back(s.get());
                if (stall_ >= open.size()) {
                    Next();
                    break;
                }
                Stall& s = *open[stall_];
                StandAt(s.transform().position());
                if (bags_->BagCount == 0 || s.data.CurrentItems >= s.data.totalItems || at_ > 6) {
                    ++stall_;
                    at_ = 0;
                }
                break;
            }
            default: {  // the money on the counter
                const CashController& pile = *store_._CashCounter->Cash;
                const auto* box = pile.GetComponent<BoxCollider>();
                StandAt(pile.transform().TransformPoint(box ? box->center() : Vec3(0)));
                if (at_ > 1) Next();
            }
        }
    }

private:
    void StandAt(Vec3 p) {
        Transform& t = GameManager::Instance()->Player->transform();
        t.SetPosition({p.x, t.position().y, p.z});
    }
    void Next() {
        spot_ = (spot_ + 1) % 3;
        stall_ = 0;
        at_ = 0;
    }
    World& world_;
    IdleGameManager& store_;
    BagInHand* bags_ = nullptr;
    Suplyer* supplier_ = nullptr;
    int spot_ = 0;
    size_t stall_ = 0;
    float at_ = 0;
};

void BM_SoakStoreHour(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir dir;
        World world(SoakOptions(dir));
        if (!test::OpenStore(world)) {
            state.SkipWithError("the store never opened");
            return;
        }
        StoreKeeper keeper(world);
        if (!keeper.ready()) {
            state.SkipWithError("the store has no supplier, hand or counter");
            return;
        }
        IdleGameManager& store = *IdleGameManager::Instance();
        const long minute = 60L * 60;
        std::vector<int> served;  // customers served in each minute
        double rssFirst = 0;
        int before = store.CustomersServed;
        for (long frame = 1; frame <= 60 * minute; ++frame) {
            keeper.Frame();
            world.Step();
            if (frame % minute != 0) continue;
            served.push_back(store.CustomersServed - before);
            before = store.CustomersServed;
            if (frame == minute) rssFirst = ResidentMB();
            if (frame % (10 * minute) == 0)
                std::fprintf(stderr,
                             "minute %ld: served %d in the minute, %d in all, resident %.1f MB, "
                             "heap in use %.1f MB\n",
                             frame / minute, served.back(), store.CustomersServed, ResidentMB(),
                             HeapInUseMB());
        }
        const double rssLast = ResidentMB();
        state.counters["rss_first_min_MB"] = rssFirst;
        state.counters["rss_last_min_MB"] = rssLast;
        state.counters["rss_growth_pct"] = 100.0 * (rssLast - rssFirst) / rssFirst;
        state.counters["served_first_min"] = served.front();
        state.counters["served_last_min"] = served.back();
        state.counters["served_fewest_min"] = *std::min_element(served.begin() + 1, served.end());
        state.counters["served_most_min"] = *std::max_element(served.begin() + 1, served.end());
        state.counters["served"] = store.CustomersServed;
        state.counters["gave_up"] = store.CustomersGaveUp;
    }
}
BENCHMARK(BM_SoakStoreHour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
