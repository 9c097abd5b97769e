// The simulated players' speed (`stackrun tool simulate`).
//
// BM_SimulatedPlayer/L: one simulated player of the shipped population plays
// L levels of the real game headless in this process, a new player (and data
// folder) each iteration; `players_per_second` is per core, since one
// process plays on one core. The tool runs one such process per core: 1,000
// players x 24 levels in under 2 minutes on 15 cores needs about 0.56
// players a second per core at L = 24. The data folders go where
// STACKRUN_BENCH_DATA says (default /dev/shm, as the tool puts them).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/simulate/population.h"
#include "app/simulate/sim_player.h"
#include "engine/engine.h"

namespace {

std::filesystem::path BenchData() {
    const char* d = std::getenv("STACKRUN_BENCH_DATA");
    const std::filesystem::path root = d && *d ? d : "/dev/shm";
    return root / "stackrun-simulate-bench";
}

void BM_SimulatedPlayer(benchmark::State& state) {
    sr::WorldOptions probe;
    probe.dataDir = BenchData() / "probe";
    const sr::sim::Population pop =
        sr::sim::Population::Load(sr::World(probe).content().Resolve("simulation/population.json"));
    int player = 0;
    long levels = 0;
    double gameSeconds = 0;
    for (auto _ : state) {
        const sr::sim::Profile profile = sr::sim::DrawProfile(pop, 1, player++);
        sr::sim::PlayOptions po;
        po.dataDir = BenchData() / "player";
        po.levels = int(state.range(0));
        gameSeconds +=
            sr::sim::PlayGame(pop, profile, po, [&](const nlohmann::json&) { ++levels; });
    }
    std::error_code ec;
    std::filesystem::remove_all(BenchData(), ec);
    state.counters["players_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["levels_per_second"] =
        benchmark::Counter(double(levels), benchmark::Counter::kIsRate);
    state.counters["game_seconds_per_second"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatedPlayer)->Arg(3)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
