// Engine core costs: behaviour ticks, routine resumes, Instantiate, scene
// loads, and resident memory under steady spawning.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>

#include "engine/engine.h"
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

protected:
    void Update() override {
        ++ticks;
        acc += Time::deltaTime();
    }
};
SR_COMPONENT(Ticker);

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

void BM_BehaviourTicks(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) world.CreateObject("T").AddComponent<Ticker>();
    world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourTicks)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RoutineResumes(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& g = world.CreateObject("R");
        auto& t = g.AddComponent<Idle>();
        auto& ticker = g.AddComponent<Ticker>();
        ticker.SetEnabled(false);  // only the routine runs
        t.StartRoutine(ticker.Loop());
    }
    world.Step();
    for (auto _ : state) world.Step();
    state.counters["ns_per_routine"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResumes)->Arg(10000)->Unit(benchmark::kMicrosecond);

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
