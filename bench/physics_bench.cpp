// One physics step of a level in full swing: the runner carries a stack of
// 1,000 bills along a track lined with 200 trigger volumes (gates, pickups,
// cash drops). Target: well under 0.2 ms per step on one core.
//
// The game's bill (templates/cash/bill.json) is a kinematic body with its
// collider switched off while it sits in the hand; a bill gets a working
// collider only while it drops. BM_StepWithShippedStack carries bills as the
// game does. The other stack benches switch every bill's collider on, as if
// all 1,000 were dropping at once: the worst the physics can be asked for,
// kept to show what many moving colliders cost.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

struct Level {
    std::filesystem::path dir;
    std::unique_ptr<World> world;
    GameObject* player = nullptr;
    Rigidbody* body = nullptr;

    // `stackHeight`: where the hand stack sits on the character; at 0.3 its
    // lower bills pass through the 1 m high trigger volumes.
    Level(int bills, int triggers, bool scattered, float stackHeight = 1.0f,
          bool billColliders = true) {
        dir = std::filesystem::temp_directory_path() /
              ("stackrun-physics-bench-" + std::to_string(::getpid()));
        WorldOptions o;
        o.dataDir = dir;
        o.seeded = true;
        world = std::make_unique<World>(o);
        World& w = *world;

        GameObject& ground = w.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 200});
        ground.AddComponent<BoxCollider>().SetSize({10, 1, 420});

        // Gates, pickups and cash drops every 2 m along the track.
        for (int i = 0; i < triggers; ++i) {
            GameObject& t = w.CreateObject("Trigger" + std::to_string(i));
            t.transform().SetPosition({float(i % 3 - 1) * 1.5f, 0, 5.0f + 2.0f * float(i)});
            auto& c = t.AddComponent<BoxCollider>();
            c.SetTrigger(true);
            c.SetCenter({0, 0.5f, 0});
            c.SetSize(i % 3 == 0 ? Vec3(4.25f, 1, 0.15f) : Vec3(0.8f, 1, 0.8f));
        }

        GameObject& p = w.CreateObject("Player");
        p.tag = "Player";
        p.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
        body = &p.AddComponent<Rigidbody>();
        body->SetFreezeRotation(true);
        player = &p;

        GameObject& stack = w.CreateObject("Stack", &p.transform());
        stack.tag = "Cash";
        stack.transform().SetLocalPosition({0, stackHeight, 0.5f});
        stack.AddComponent<BoxCollider>().SetSize({0.4f, 0.3f, 0.3f});
        for (int i = 0; i < bills; ++i) {
            GameObject& bill = w.CreateObject("Bill", scattered ? nullptr : &stack.transform());
            if (scattered)  // left behind on the track
                bill.transform().SetPosition(
                    {float(i % 7) * 0.5f - 1.5f, 0.01f, 3.0f + 0.4f * float(i)});
            else  // a pile: rows of 2 x 2 bills, layer over layer
                bill.transform().SetLocalPosition(
                    {float(i % 2) * 0.3f, 0.02f * float(i / 4), float((i / 2) % 2) * 0.15f});
            auto& box = bill.AddComponent<BoxCollider>();
            box.SetSize({0.3f, 0.02f, 0.15f});
            if (!billColliders) {  // as the shipped bill in the hand
                box.SetTrigger(true);
                box.SetEnabled(false);
            }
            bill.AddComponent<Rigidbody>().isKinematic = true;
        }
    }
    ~Level() {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // What the runner's controller does before each step: run along +z, and
    // start over at the beginning of the track.
    void Run() {
        if (player->transform().position().z > 400) player->transform().SetPosition({0, 0, 0});
        body->velocity = {0, 0, 6};
    }
};

// Warms the level up (grid cells, pairs), then times one step per iteration;
// counters: colliders, trigger pairs per step.
void TimeSteps(benchmark::State& state, Level& level) {
    PhysicsWorld& physics = level.world->Service<PhysicsWorld>();
    for (int i = 0; i < 50; ++i) {
        level.Run();
        physics.PhysicsStep(0.02f);
    }
    size_t pairs = 0;
    for (auto _ : state) {
        level.Run();
        physics.PhysicsStep(0.02f);
        pairs += physics.triggerPairCount();
    }
    state.counters["colliders"] = double(physics.colliderCount());
    state.counters["pairs/step"] = double(pairs) / double(state.iterations());
}

void BM_StepWithCarriedStack(benchmark::State& state) {
    Level level(int(state.range(0)), int(state.range(1)), false);
    TimeSteps(state, level);
}
BENCHMARK(BM_StepWithCarriedStack)
    ->Args({1000, 200})
    ->Args({250, 200})
    ->Args({0, 200})
    ->Unit(benchmark::kMicrosecond);

// The stack as the game carries it: the bills' colliders are off.
void BM_StepWithShippedStack(benchmark::State& state) {
    Level level(int(state.range(0)), int(state.range(1)), false, 0.3f, false);
    TimeSteps(state, level);
}
BENCHMARK(BM_StepWithShippedStack)->Args({1000, 200})->Unit(benchmark::kMicrosecond);

// The same, with the lower part of the stack running through every gate: each
// bill inside a volume is a trigger pair of its own (enter, stay, exit).
void BM_StepStackThroughGates(benchmark::State& state) {
    Level level(int(state.range(0)), int(state.range(1)), false, 0.3f);
    TimeSteps(state, level);
}
BENCHMARK(BM_StepStackThroughGates)->Args({1000, 200})->Unit(benchmark::kMicrosecond);

void BM_StepWithBillsOnTheTrack(benchmark::State& state) {
    Level level(int(state.range(0)), int(state.range(1)), true);
    TimeSteps(state, level);
}
BENCHMARK(BM_StepWithBillsOnTheTrack)->Args({1000, 200})->Unit(benchmark::kMicrosecond);

// N static trigger boxes on a square grid 1 m apart and one body crossing
// them a row at a time, 1 m a step: every step it enters one trigger and
// leaves the one before. What a step costs should follow the one body that
// moves, not the N triggers that stand still.
void BM_StepBodyCrossingTriggers(benchmark::State& state) {
    test::TempDir dir;
    WorldOptions o;
    o.dataDir = dir.path();
    o.seeded = true;
    World world(o);
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        GameObject& t = world.CreateObject("Trigger");
        t.transform().SetPosition({float(i % side), 0, float(i / side)});
        auto& c = t.AddComponent<BoxCollider>();
        c.SetTrigger(true);
        c.SetSize({0.5f, 1, 0.5f});
    }
    GameObject& ball = world.CreateObject("Ball");
    ball.tag = "Player";
    ball.AddComponent<SphereCollider>().SetRadius(0.2f);
    auto& body = ball.AddComponent<Rigidbody>();
    body.useGravity = false;
    PhysicsWorld& physics = world.Service<PhysicsWorld>();
    int step = 0;
    // Along z through row `row`, one trigger a step; then the next row.
    auto place = [&] {
        int row = (step / side) % side, col = step % side;
        body.MovePosition({float(row), 0, float(col)});
        ++step;
    };
    for (int i = 0; i < 50; ++i) {
        place();
        physics.PhysicsStep(0.02f);
    }
    size_t pairs = 0;
    for (auto _ : state) {
        place();
        physics.PhysicsStep(0.02f);
        pairs += physics.triggerPairCount();
    }
    state.counters["pairs/step"] = double(pairs) / double(state.iterations());
}
BENCHMARK(BM_StepBodyCrossingTriggers)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_RaycastDownOntoSteps(benchmark::State& state) {
    Level level(1000, 200, false);
    World& w = *level.world;
    for (int i = 0; i < 10; ++i) {
        GameObject& s = w.CreateObject(std::to_string(i));
        s.SetLayer(8);
        s.transform().SetPosition({0, 0.125f * float(i + 1), 420.5f + float(i)});
        s.AddComponent<BoxCollider>().SetSize({4, 0.25f * float(i + 1), 1});
    }
    RaycastHit hit;
    float z = 0;
    for (auto _ : state) {
        z = z > 9 ? 0 : z + 0.1f;
        bool found = Physics::Raycast({0, 6, 420.05f + z}, {0, -1, 0}, kInfinity, 1 << 8, hit);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RaycastDownOntoSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
