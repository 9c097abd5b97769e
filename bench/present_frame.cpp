// Frame time of the window's drawing under the machine's GL (Mesa's software
// renderer on a server), whole frames (world step, reading, drawing, GPU
// finish), at 1280 x 720 unless named. Needs a display (run under
// tests/present/with_display.sh); without one the benchmarks report why.
//
// BM_RunningFrame: the small fixture scene (track, gate, runner, HUD) with
//   0 or 1,000 bills in the runner's hand.
// BM_GameRunFrame/W/H: the real game scene running, the hand stack at its cap
//   of 1,000 bills, gates ahead and the HUD up, a finger steering, at 1280 x 720
//   and at the phone's 1080 x 1920.
//
// What is drawn at which size (quality level 3, the default): the 3D pass
// (sky, meshes, blob shadows, particles) draws at most 1280 x 720's pixels.
// At 1280 x 720 that is the screen itself; at 1080 x 1920 the scene is drawn
// at 720 x 1280 into a texture and stretched over the screen with linear
// filtering. World labels and the interface always draw at the screen's size.
//
// The frames go to an off-screen framebuffer of the asked size without
// multisampling. The visible window asks the system for 4x multisampling; it
// is left out here because the software renderer emulates it by storing and
// resolving four samples a pixel on the CPU, which would time the emulation
// rather than the game's drawing (a phone's GPU resolves it in its tile memory
// at little cost); a stretched scene is drawn single-sampled into its texture
// anyway, so on a phone-sized window the samples only smooth the interface,
// whose shapes and letters smooth their own edges.
//
// The target: a mean frame under 16.7 ms (60 frames a second).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/input/input_service.h"
#include "engine/render/renderer.h"
#include "game/flow/game_manager.h"
#include "present/window.h"
#include "runner/player_movement.h"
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

std::unique_ptr<present::OffscreenRun> Open(benchmark::State& state, World& world, int width = 1280,
                                            int height = 720) {
    try {
        return std::make_unique<present::OffscreenRun>(world, width, height);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// Times each frame to the end of the GPU work; counters: mean and 99th
// percentile frame, drawing alone, instances and draw calls of the last frame.
template <class F>
void TimeFrames(benchmark::State& state, present::OffscreenRun& run, F beforeFrame) {
    std::vector<double> ms;
    double drawMs = 0;
    for (auto _ : state) {
        beforeFrame();
        auto t0 = std::chrono::steady_clock::now();
        run.Frame(true);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        drawMs += run.lastDrawMs();
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    state.counters["mean_ms"] = sum / double(ms.size());
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["draw_ms"] = drawMs / double(ms.size());
    state.counters["instances"] = run.meshInstances();
    state.counters["draw_calls"] = run.drawCalls();
}

void BM_RunningFrame(benchmark::State& state) {
    test::TempDir data;
    auto world = RunScene(data.path(), int(state.range(0)));
    auto run = Open(state, *world);
    if (!run) return;
    for (int i = 0; i < 30; ++i) run->Frame(true);
    TimeFrames(state, *run, [] {});
}
BENCHMARK(BM_RunningFrame)->Arg(0)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_GameRunFrame(benchmark::State& state) {
    test::TempDir data;
    WorldOptions o;
    o.dataDir = data.path();
    o.seeded = true;
    o.seed = 7;
    World world(o);
    world.SetBuildList({"scenes/game.json"});
    world.LoadScene(0);
    auto run = Open(state, world, int(state.range(0)), int(state.range(1)));
    if (!run) return;
    run->Frame();
    GameManager* hub = GameManager::Instance();
    if (!hub || !hub->Player || !hub->Player->_CashController) {
        state.SkipWithError("the game scene has no runner with a hand stack");
        return;
    }
    PlayerMovement& player = *hub->Player;
    CashController& hand = *player._CashController;
    // The stack fills while the runner waits at the start.
    hand.totalCash = 5000;
    for (int i = 0; i < 3000 && hand.TotalCashObjOnHand < 1000; ++i) run->Frame();
    InputService& input = world.Service<InputService>();
    const float w = float(world.screenWidth()), h = float(world.screenHeight());
    input.PointerDown(w * 0.5f, h * 0.3f);
    run->Frame(true);
    const Vec3 start = player.transform().position();
    long frame = 0;
    TimeFrames(state, *run, [&] {
        input.PointerMove(w * ((frame++ / 30) % 2 == 0 ? 0.6f : 0.4f), h * 0.3f);
        hand.totalCash += 5;
        // Keep to the stretch before the first gate, which stays in view.
        if (player.transform().position().z > start.z + 10) player.transform().SetPosition(start);
    });
    state.counters["bills"] = double(hand.TotalCashObjOnHand);
}
BENCHMARK(BM_GameRunFrame)
    ->Args({1280, 720})
    ->Args({1080, 1920})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
