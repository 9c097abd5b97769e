// The soak run: 10 hours of game time headless, level after level over all
// twelve levels, as a player who starts each level, banks the payout and,
// after a fail, goes on to the next level. Reports the resident memory after
// 1 hour and after 10 hours of play (they should match within a few percent:
// nothing grows with play) and the event log's size on disk; every hour of
// play it prints the resident size and the heap in use on standard error.
//
//     build/soak_bench            (about 2.2 million frames; minutes, not hours)

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "engine/json_util.h"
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

void BM_Soak10Hours(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir dir;
        WorldOptions o;
        o.dataDir = dir.path();
        o.seeded = true;
        o.seed = 7;
        World world(o);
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

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
