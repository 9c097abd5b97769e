// Frame time of the window's drawing under the machine's GL (Mesa's software
// renderer on a server): a running scene with a stack of 1,000 bills, a math
// wall and the HUD, at 1280 x 720. Needs a display (run under
// tests/present/with_display.sh); without one the benchmark reports why.
//
// The target: a mean frame under 16.7 ms (60 frames a second).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/engine.h"
#include "engine/render/renderer.h"
#include "present/window.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

std::unique_ptr<World> RunScene(const std::filesystem::path& data, int bills) {
    WorldOptions o;
    o.dataDir = data;
    o.contentDir = STACKRUN_PRESENT_FIXTURES;
    o.seeded = true;
    auto world = std::make_unique<World>(o);
    world->LoadSceneFile("scenes/run.json");
    // The bills in the runner's hand: columns of 50 side by side.
    GameObject& player = *world->FindPath("Player");
    for (int i = 0; i < bills; ++i) {
        GameObject& bill = world->CreateObject("Bill", &player.transform());
        int column = i / 50;
        bill.transform().SetLocalPosition(Vec3(0.35f + 0.22f * float(column % 5),
                                               1.1f + 0.045f * float(i % 50),
                                               0.4f + 0.3f * float(column / 5)));
        bill.AddComponent<MeshRenderer>().mesh = "bill";
    }
    return world;
}

void BM_RunningFrame(benchmark::State& state) {
    test::TempDir data;
    auto world = RunScene(data.path(), int(state.range(0)));
    std::unique_ptr<present::OffscreenRun> run;
    try {
        run = std::make_unique<present::OffscreenRun>(*world, 1280, 720);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (int i = 0; i < 30; ++i) run->Frame(true);
    std::vector<double> ms;
    double drawMs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        run->Frame(true);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        drawMs += run->lastDrawMs();
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    state.counters["mean_ms"] = sum / double(ms.size());
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["draw_ms"] = drawMs / double(ms.size());
    state.counters["instances"] = run->meshInstances();
    state.counters["draw_calls"] = run->drawCalls();
}
BENCHMARK(BM_RunningFrame)->Arg(0)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
