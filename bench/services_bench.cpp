// Engine services: store customers walking the navigation mesh, planning
// paths, building the mesh, and animators advancing.
//
// Target: 30 agents walking cost under 0.1 ms a frame. The agents keep
// walking the whole run (counter "walking": agents that moved in a frame).

#include <benchmark/benchmark.h>

#include "engine/anim/animation_service.h"
#include "engine/anim/animator.h"
#include "engine/engine.h"
#include "engine/load_context.h"
#include "engine/nav/nav_mesh_agent.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

WorldOptions Options(const test::TempDir& dir) {
    WorldOptions o;
    o.dataDir = dir.path();
    o.seeded = true;
    return o;
}

// A 30 x 30 store floor with two rows of stalls and a counter.
void BuildStore(World& world) {
    GameObject& floor = world.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<NavMeshSurface>().size = {30, 1, 30};
    int n = 0;
    for (float x : {-9.0f, -3.0f, 3.0f, 9.0f})
        for (float z : {-6.0f, 6.0f}) {
            GameObject& stall = world.CreateObject("Stall" + std::to_string(n++));
            stall.transform().SetPosition({x, 0.5f, z});
            stall.transform().SetEulerAngles({0, 15.0f * float(n), 0});
            stall.AddComponent<NavMeshObstacle>().size = {3, 1, 1.5f};
        }
    GameObject& counter = world.CreateObject("Counter");
    counter.transform().SetPosition({0, 0.5f, 12});
    counter.AddComponent<NavMeshObstacle>().size = {6, 1, 1};
}

Vec3 RandomGoal(Random& r) {
    return {r.Range(-13.0f, 13.0f), 0, r.Range(-13.0f, 13.0f)};
}

void BM_AgentsWalking(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    BuildStore(world);
    Random r;
    r.Seed(5);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& g = world.CreateObject("Customer");
        g.transform().SetPosition(RandomGoal(r));
        auto& a = g.AddComponent<NavMeshAgent>();
        a.speed = 2;
        a.stoppingDistance = 0.1f;
        a.SetDestination(RandomGoal(r));
        agents.push_back(&a);
    }
    auto& nav = world.Service<NavigationService>();
    int replans = 0;
    long walking = 0;
    std::vector<Vec3> before(agents.size());
    for (auto _ : state) {
        for (size_t i = 0; i < agents.size(); ++i) before[i] = agents[i]->transform().position();
        nav.Animate(1.0f / 60.0f);
        // Arrived customers head for their next stop, as they do in the store.
        // An agent stops a hair outside its stopping distance (rounding), so
        // "arrived" allows a millimetre.
        for (size_t i = 0; i < agents.size(); ++i) {
            NavMeshAgent* a = agents[i];
            if (a->transform().position() != before[i]) ++walking;
            if (!a->hasPath() || a->remainingDistance() <= a->stoppingDistance + 1e-3f) {
                a->SetDestination(RandomGoal(r));
                ++replans;
            }
        }
    }
    state.counters["replans/frame"] = double(replans) / double(state.iterations());
    // Agents that moved in a frame, on average: all of them but the one or
    // two turning at a stop.
    state.counters["walking"] = double(walking) / double(state.iterations());
}
BENCHMARK(BM_AgentsWalking)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_PathPlanning(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    BuildStore(world);
    Random r;
    r.Seed(9);
    NavMeshPath path;
    NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path);  // builds the mesh
    auto& nav = world.Service<NavigationService>();
    for (auto _ : state) {
        nav.CalculatePath(RandomGoal(r), RandomGoal(r), path);
        benchmark::DoNotOptimize(path.corners.data());
    }
}
BENCHMARK(BM_PathPlanning)->Unit(benchmark::kMicrosecond);

void BM_BuildStoreMesh(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    BuildStore(world);
    auto& nav = world.Service<NavigationService>();
    for (auto _ : state) benchmark::DoNotOptimize(nav.Build(world));
}
BENCHMARK(BM_BuildStoreMesh)->Unit(benchmark::kMillisecond);

void BM_AnimatorsAdvancing(benchmark::State& state) {
    test::TempDir dir;
    World world(Options(dir));
    LoadContext ctx("bench");
    auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
        "default": "Idle", "ik": true,
        "states": {"Idle": {"length": 1, "loop": true}, "Walk": {"length": 0.8, "loop": true},
                   "Pay": {"length": 0.5}},
        "transitions": [
            {"from": "Idle", "to": "Walk", "bools": {"IsMoving": true}},
            {"from": "Walk", "to": "Idle", "bools": {"IsMoving": false}},
            {"from": "any", "to": "Pay", "trigger": "Pay"},
            {"from": "Pay", "to": "Idle", "exitTime": 1}]})"),
                                                ctx);
    std::vector<Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto& a = world.CreateObject("Customer").AddComponent<Animator>();
        a.controller = controller;
        animators.push_back(&a);
    }
    auto& anim = world.Service<AnimationService>();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < animators.size(); ++i) {
            animators[i]->SetBool("IsMoving", (frame / 30 + int(i)) % 2 == 0);
            if ((frame + int(i)) % 90 == 0) animators[i]->SetTrigger("Pay");
        }
        anim.Animate(1.0f / 60.0f);
    }
}
BENCHMARK(BM_AnimatorsAdvancing)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
