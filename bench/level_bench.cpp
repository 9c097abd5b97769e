// The cost of a running level and the memory of the hand stack.
//
// BM_RunningLevelFrame: one frame of the real game scene while the runner
// carries 5,000 cash (1,000 bills shown, the cap), the "$" label counts
// toward a new amount every frame and a finger drags left and right. Target:
// under 50 us a frame on one core.
//
// BM_StairsRideFrame: the mean frame of the stairs ride with 5,000 cash (the
// stack at its cap of 1,000 bills), from the finish to the end of the drain
// (the setup is not timed).
//
// BM_LiveReload: a content file of the running level changes (a wall's value)
// and the watcher takes it: the game scene built again from disk with every
// template, compared with the running one and the value carried in. Timed
// from the look that takes the change to the end of the reload.
//
// BM_WatchLook: one look at the running game's content files when none changed
// (the watcher does it twice a second).
//
// BM_HandStackRiseAndFall: the hand stack rises to 5,000 and falls to 0 ten
// times; it never holds more than 1,000 pooled bills plus the bills still
// dropping, and after the first cycle nothing more is created for good
// (counters maxPool, maxPoolBeyondDropping, objectsGrownAfterFirstCycle).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "cash/cash_controller.h"
#include "engine/content_watch.h"
#include "engine/engine.h"
#include "engine/input/input_service.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "support/world_fixture.h"
#include "track/slide_on_money.h"

namespace sr {
namespace {

// The game scene, loaded as the game loads it.
struct GameScene {
    test::TempDir data;
    std::unique_ptr<World> world;

    GameScene() {
        WorldOptions o;
        o.dataDir = data.path();
        o.seeded = true;
        o.seed = 7;
        world = std::make_unique<World>(o);
        world->SetBuildList({"scenes/game.json"});
        world->LoadScene(0);
        world->Step();
    }
    GameManager& hub() { return *GameManager::Instance(); }
    PlayerMovement& player() { return *hub().Player; }
    CashController& hand() { return *player()._CashController; }
    InputService& input() { return world->Service<InputService>(); }
    float Width() { return float(world->screenWidth()); }
    float Height() { return float(world->screenHeight()); }
};

void BM_RunningLevelFrame(benchmark::State& state) {
    GameScene g;
    // The stack fills while the runner waits at the start, so that no gate
    // changes the amount on the way.
    g.hand().totalCash = 5000;
    g.world->RunUntil([&] { return g.hand().TotalCashObjOnHand >= 1000; }, 100000);
    if (g.hand().TotalCashObjOnHand < 1000) {
        state.SkipWithError("the hand stack never showed 1,000 bills");
        return;
    }
    // The run starts on the first touch; the finger stays down to steer.
    g.input().PointerDown(g.Width() * 0.5f, g.Height() * 0.3f);
    g.world->Step();
    const Vec3 start = g.player().transform().position();
    long frame = 0;
    for (auto _ : state) {
        // Steer across the track and back; the amount keeps moving, so the
        // label keeps counting while the stack stays at its cap.
        float drag = (frame / 30) % 2 == 0 ? 0.6f : 0.4f;
        g.input().PointerMove(g.Width() * drag, g.Height() * 0.3f);
        g.hand().totalCash += 5;
        g.world->Step();
        // Keep to the stretch before the first pile and gate.
        if (g.player().transform().position().z > start.z + 10)
            g.player().transform().SetPosition(start);
        ++frame;
    }
    state.counters["bills"] = double(g.hand().TotalCashObjOnHand);
    if (g.hand().TotalCashObjOnHand < 1000 || g.player().TempStop)
        state.SkipWithError("the runner stopped or lost bills during the run");
    state.counters["us_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningLevelFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_StairsRideFrame(benchmark::State& state) {
    long frames = 0;
    for (auto _ : state) {
        GameScene g;
        g.hand().totalCash = 5000;
        g.world->RunUntil([&] { return g.hand().TotalCashObjOnHand >= 1000; }, 100000);
        g.input().PointerDown(g.Width() * 0.5f, g.Height() * 0.3f);
        g.world->Step();
        g.input().PointerUp(g.Width() * 0.5f, g.Height() * 0.3f);
        g.world->Step();
        // Just before the finish, on the centre line.
        Vec3 p = g.player().transform().position();
        g.player().transform().SetPosition({0, p.y, 236});
        SlideOnMoney* ride = g.hub().Ending1.get();
        if (!ride || !g.world->RunUntil([&] { return ride->canWork; }, 6000)) {
            state.SkipWithError("the stairs ride never started");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        long ran = 0;
        while (ride->multiplyer >= 1 && ran < 60 * 30) {  // the drain ends: 0.2
            g.world->Step();
            ++ran;
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds / double(std::max(ran, 1L)));
        frames += ran;
    }
    state.counters["frames_of_ride"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_StairsRideFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// The game scene on a copy of the content, its files watched.
struct WatchedGame {
    test::TempDir data, content;
    std::unique_ptr<World> world;
    std::filesystem::path level;
    std::string text;

    WatchedGame() {
        std::filesystem::copy(BuiltInContentDir(), content.path(),
                              std::filesystem::copy_options::recursive);
        // Files saved a while ago, as a designer's are between saves.
        const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& e : std::filesystem::recursive_directory_iterator(content.path()))
            if (e.is_regular_file()) std::filesystem::last_write_time(e.path(), hourAgo);
        WorldOptions o;
        o.dataDir = data.path();
        o.contentDir = content.path();
        o.seeded = true;
        world = std::make_unique<World>(o);
        world->Service<ContentWatcher>().Watch();
        world->SetBuildList({"scenes/game.json"});
        world->LoadScene(0);
        world->Step();
        level = content.path() / "levels/level01.json";
        std::ifstream in(level, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        watcher().Poll();
    }
    ContentWatcher& watcher() { return world->Service<ContentWatcher>(); }
};

void BM_LiveReload(benchmark::State& state) {
    WatchedGame game;
    const std::string from = "\"XValue\": 20", to = "\"XValue\": 21";
    bool changed = false;
    for (auto _ : state) {
        std::string text = game.text;
        if (!changed) text.replace(text.find(from), from.size(), to);
        changed = !changed;
        std::ofstream(game.level, std::ios::binary | std::ios::trunc) << text;
        game.watcher().Poll();  // sees the change, waits a look
        const int before = game.watcher().reloadCount();
        const auto t0 = std::chrono::steady_clock::now();
        game.watcher().Poll();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (game.watcher().reloadCount() != before + 1 ||
            game.watcher().lastReload()->result != ContentWatcher::Reload::Result::Applied)
            state.SkipWithError("the change was not applied");
    }
}
BENCHMARK(BM_LiveReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WatchLook(benchmark::State& state) {
    WatchedGame game;
    for (auto _ : state) game.watcher().Poll();
    if (game.watcher().reloadCount() != 0) state.SkipWithError("a look reloaded");
}
BENCHMARK(BM_WatchLook)->Unit(benchmark::kMicrosecond);

void BM_HandStackRiseAndFall(benchmark::State& state) {
    for (auto _ : state) {
        GameScene g;
        CashController& hand = g.hand();
        size_t objectsAfterFirstCycle = 0;
        size_t maxPool = 0, maxBeyondDropping = 0;
        auto measure = [&] {
            size_t pool = hand.AllPooledCash.size(), dropping = 0;
            for (const Ref<GameObject>& bill : hand.AllPooledCash)
                if (bill && bill->activeSelf() && bill->transform().parent() != &hand.transform())
                    ++dropping;
            maxPool = std::max(maxPool, pool);
            maxBeyondDropping = std::max(maxBeyondDropping, pool - dropping);
        };
        for (int cycle = 0; cycle < 10; ++cycle) {
            hand.totalCash = 5000;
            g.world->RunUntil(
                [&] {
                    measure();
                    return hand.TotalCashObjOnHand >= 1000;
                },
                200000);
            hand.totalCash = 0;
            g.world->RunUntil(
                [&] {
                    measure();
                    return hand.TotalCashObjOnHand == 0;
                },
                200000);
            if (cycle == 0) {
                g.world->RunSeconds(2);
                objectsAfterFirstCycle = ObjectTable::LiveCount();
            }
        }
        g.world->RunSeconds(2);  // the last drops land back in the pool
        measure();
        state.counters["maxPool"] = double(maxPool);
        state.counters["maxPoolBeyondDropping"] = double(maxBeyondDropping);
        state.counters["objectsGrownAfterFirstCycle"] =
            double(ObjectTable::LiveCount()) - double(objectsAfterFirstCycle);
        if (maxBeyondDropping > 1000) state.SkipWithError("more than 1,000 bills held in the pool");
    }
}
BENCHMARK(BM_HandStackRiseAndFall)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
