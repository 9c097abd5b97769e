// Engine core costs: behaviour ticks and routines waiting for each kind of
// moment (the next frame, game seconds, a condition, the physics step,
// another routine) at 1,000 to 100,000 (a cost per item that stays flat as
// the world grows), stopping a behaviour's routines (a toggle, destroying
// owners, tearing a world down), Instantiate, scene loads, and resident
// memory under steady spawning.
//
// The worlds here have no services (no physics, input or drawing: a service
// is made when first asked for), so a frame is the engine's own walks: the
// hooks, the routines and the physics steps' routine walk. Counters named
// time_per_... are seconds per item, printed with their unit (ns, us).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>

#include "engine/engine.h"
#include "engine/routine_scheduler.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

class Ticker : public Behaviour {
public:
    int ticks = 0;
    float acc = 0;
    static void Describe(TypeInfo<Ticker>& t) {
        t.field("ticks", &Ticker::ticks).field("acc", &Ticker::acc);
    }
    Routine Loop() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    // Waits a tenth of a second of game time, again and again.
    Routine Wait() {
        for (;;) {
            ++ticks;
            co_await WaitForSeconds(0.1f);
        }
    }
    // Waits for longer than any benchmark runs.
    Routine Sleep() { co_await WaitForSeconds(1e9f); }
    // Waits until the shared gate opens (one frame in six), again and again.
    Routine Gated(const int* gate) {
        for (;;) {
            ++ticks;
            co_await WaitUntil([this, gate] { return *gate != seen; });
            seen = *gate;
        }
    }
    // Resumes after every physics step.
    Routine Physical() {
        for (;;) {
            ++ticks;
            co_await WaitForFixedUpdate();
        }
    }
    // Runs a one-frame routine as its child and waits for it, again and again.
    Routine OneFrame() {
        ++ticks;
        co_await NextFrame();
    }
    Routine Parent() {
        for (;;) co_await OneFrame();
    }
    int seen = 0;

protected:
    void Update() override {
        ++ticks;
        acc += Time::deltaTime();
    }
};
SR_COMPONENT(Ticker);

// Ticks in all three of the frame's walks.
class EveryHookTicker : public Ticker {
public:
    static void Describe(TypeInfo<EveryHookTicker>&) {}

protected:
    void FixedUpdate() override { ++ticks; }
    void LateUpdate() override { ++ticks; }
};
SR_COMPONENT(EveryHookTicker);

class Idle : public Behaviour {
public:
    static void Describe(TypeInfo<Idle>&) {}
};
SR_COMPONENT(Idle);

WorldOptions Options(const test::TempDir& dir) {
    WorldOptions o;
    o.dataDir = dir.path();
    o.seeded = true;
    return o;
}

// Frames of N behaviours of type T ticking.
template <class T>
void TickFrames(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) world.CreateObject("T").AddComponent<T>();
    world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["time_per_behaviour"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BehaviourTicks(benchmark::State& state) {
    TickFrames<Ticker>(state);
}
BENCHMARK(BM_BehaviourTicks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same with every behaviour taking Update, FixedUpdate and LateUpdate: a
// frame visits each about three times.
void BM_BehaviourTicksEveryHook(benchmark::State& state) {
    TickFrames<EveryHookTicker>(state);
}
BENCHMARK(BM_BehaviourTicksEveryHook)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// Objects each owning a routine started by `start`, on a disabled Ticker (only
// the routine runs); the routine belongs to another behaviour of the object.
// With `spread`, a frame passes after every `spread` objects.
template <class Start>
void SpawnRoutines(World& world, int n, Start start, int spread = 0) {
    for (int i = 0; i < n; ++i) {
        GameObject& g = world.CreateObject("R");
        auto& owner = g.AddComponent<Idle>();
        auto& ticker = g.AddComponent<Ticker>();
        ticker.SetEnabled(false);
        owner.StartRoutine(start(ticker));
        if (spread > 0 && i % spread == spread - 1) world.Step();  // waits spread over frames
    }
}

void PerRoutine(benchmark::State& state, int n) {
    state.counters["time_per_routine"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// N routines waiting for the next frame: a frame resumes them all.
void BM_RoutineResumes(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    SpawnRoutines(world, n, [](Ticker& t) { return t.Loop(); });
    world.Step();
    for (auto _ : state) world.Step();
    PerRoutine(state, n);
}
BENCHMARK(BM_RoutineResumes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// N routines each waiting 0.1 s of game time at 60 frames a second (six
// frames): every frame checks them all and resumes about one in six.
void BM_TimedWaits(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    SpawnRoutines(
        world, n, [](Ticker& t) { return t.Wait(); }, 6);
    world.Step();
    for (auto _ : state) world.Step();
    PerRoutine(state, n);
}
BENCHMARK(BM_TimedWaits)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// N routines each waiting until a shared gate moves, which it does one frame
// in six: every frame asks every condition, and all resume on the sixth.
void BM_ConditionWaits(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    static int gate = 0;
    SpawnRoutines(world, n, [](Ticker& t) { return t.Gated(&gate); });
    world.Step();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 6 == 0) ++gate;
        world.Step();
    }
    PerRoutine(state, n);
}
BENCHMARK(BM_ConditionWaits)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// N routines waiting for the physics step, at one physics step a frame.
void BM_PhysicsWaits(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    world.clock().fixedDeltaTime = world.options().frameTime;
    const int n = int(state.range(0));
    SpawnRoutines(world, n, [](Ticker& t) { return t.Physical(); });
    world.Step();
    for (auto _ : state) world.Step();
    PerRoutine(state, n);
}
BENCHMARK(BM_PhysicsWaits)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// N routines each awaiting a child routine that lasts one frame: every frame
// each child resumes and ends, its parent goes on and starts the next child.
void BM_ChildRoutineWaits(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    SpawnRoutines(world, n, [](Ticker& t) { return t.Parent(); });
    world.Step();
    for (auto _ : state) world.Step();
    PerRoutine(state, n);
}
BENCHMARK(BM_ChildRoutineWaits)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The routine walk of one physics step while N routines wait for something
// else (game seconds) and none for physics.
void BM_PhysicsStepWithOtherRoutines(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    world.clock().fixedDeltaTime = world.options().frameTime;
    SpawnRoutines(world, int(state.range(0)), [](Ticker& t) { return t.Sleep(); });
    world.Step();
    for (auto _ : state) world.routines().ResumePhysics();
}
BENCHMARK(BM_PhysicsStepWithOtherRoutines)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Objects each owning one routine that waits.
void SpawnSleepers(World& world, int n) {
    for (int i = 0; i < n; ++i) {
        auto& t = world.CreateObject("S").AddComponent<Ticker>();
        t.SetEnabled(false);
        t.StartRoutine(t.Sleep());
    }
}

// Switching one object off and on again while N routines run elsewhere: the
// switch stops the object's routine and a new one starts each time, as a
// behaviour's OnEnable does, and the stopped one is freed as at a frame's
// end. The cost must not follow N.
void BM_ToggleWithRoutinesElsewhere(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    SpawnSleepers(world, int(state.range(0)));
    GameObject& g = world.CreateObject("Toggled");
    auto& t = g.AddComponent<Ticker>();
    t.SetEnabled(false);
    t.StartRoutine(t.Sleep());
    world.Step();
    RoutineScheduler& routines = world.routines();
    for (auto _ : state) {
        g.SetActive(false);
        g.SetActive(true);
        t.StartRoutine(t.Sleep());
        routines.Collect();
    }
    if (routines.count() != size_t(state.range(0)) + 1)
        state.SkipWithError("the toggled object does not own exactly one routine");
}
BENCHMARK(BM_ToggleWithRoutinesElsewhere)->Arg(0)->Arg(1000)->Arg(30000)->Arg(100000);

// Destroying N objects that each own a routine, all in one frame: the time
// per object must stay flat as N grows.
void BM_DestroyRoutineOwners(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    std::vector<GameObject*> made;
    for (auto _ : state) {
        state.PauseTiming();
        made.clear();
        for (int i = 0; i < n; ++i) {
            GameObject& g = world.CreateObject("S");
            auto& t = g.AddComponent<Ticker>();
            t.SetEnabled(false);
            t.StartRoutine(t.Sleep());
            made.push_back(&g);
        }
        world.Step();
        state.ResumeTiming();
        for (GameObject* g : made) Destroy(g);
        world.Step();
    }
    state.counters["time_per_object"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyRoutineOwners)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Destroying N children of one parent in one frame, first to last (a pile
// of bills, a rack of garments): the time per child must stay flat as N grows.
void BM_DestroyChildrenOfOneParent(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    GameObject& parent = world.CreateObject("Parent");
    const int n = int(state.range(0));
    std::vector<GameObject*> made;
    for (auto _ : state) {
        state.PauseTiming();
        made.clear();
        for (int i = 0; i < n; ++i) made.push_back(&world.CreateObject("C", &parent.transform()));
        world.Step();
        state.ResumeTiming();
        for (GameObject* g : made) Destroy(g);
        world.Step();
    }
    state.counters["time_per_child"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyChildrenOfOneParent)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// A world of N objects each owning a waiting routine, torn down.
void BM_WorldTeardown(benchmark::State& state) {
    test::TempDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(Options(dir));
        SpawnSleepers(*world, int(state.range(0)));
        world->Step();
        state.ResumeTiming();
        world.reset();
    }
}
BENCHMARK(BM_WorldTeardown)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Instantiate(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    // A template of 5 objects with 5 components in all.
    GameObject& root = world.CreateObject("Root");
    root.AddComponent<Ticker>();
    for (int i = 0; i < 4; ++i)
        world.CreateObject("Part", &root.transform()).AddComponent<Ticker>();
    root.SetActive(false);
    std::vector<GameObject*> made;
    made.reserve(1000);
    for (auto _ : state) {
        made.push_back(&world.Instantiate(root));
        if (made.size() == 1000) {
            state.PauseTiming();
            for (GameObject* g : made) world.DestroyImmediate(g);
            made.clear();
            world.Step();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad2000(benchmark::State& state) {
    test::TempDir dir;
    std::ofstream out(dir.path() / "big.json");
    out << "{\"objects\": [";
    for (int i = 0; i < 2000; ++i)
        out << (i ? "," : "") << "{\"name\": \"O" << i << "\", \"position\": [" << i
            << ", 0, 0], \"components\": [{\"type\": \"Ticker\", \"ticks\": " << i << "}]}";
    out << "]}";
    out.close();
    World world(Options(dir));
    for (auto _ : state) world.LoadSceneFile(dir.path() / "big.json");
}
BENCHMARK(BM_SceneLoad2000)->Unit(benchmark::kMillisecond);

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// 100,000 frames, each spawning and destroying 100 objects: the peak resident
// size after the first 10,000 frames must not grow any further.
void BM_SpawnDestroyMemory(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    long after10k = 0;
    for (auto _ : state) {
        for (int f = 0; f < 100000; ++f) {
            for (int i = 0; i < 100; ++i) {
                GameObject& g = world.CreateObject("Spawned");
                g.AddComponent<Ticker>();
                Destroy(&g);
            }
            world.Step();
            if (f == 10000) after10k = PeakRssKb();
        }
    }
    state.counters["peak_rss_kb_at_10k"] = double(after10k);
    state.counters["peak_rss_kb_at_100k"] = double(PeakRssKb());
}
BENCHMARK(BM_SpawnDestroyMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
