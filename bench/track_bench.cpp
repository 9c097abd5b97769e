// Track costs: a whole frame while a gambling wall drains 5,000 cash from a
// full hand stack (1,000 bills) into its two stake piles, and building a level
// of 20 walls from the game's templates.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include "cash/cash_controller.h"
#include "cash/run_scene.h"
#include "engine/physics/physics.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "track/gambling_wall.h"

namespace sr {
namespace {

WorldOptions Options(const test::TempDir& dir) {
    WorldOptions o;
    o.dataDir = dir.path();
    o.seeded = true;
    o.seed = 1;
    return o;
}

std::filesystem::path WriteScene(const test::TempDir& dir, const std::string& name,
                                 const std::string& json) {
    auto file = dir.path() / name;
    std::ofstream(file) << json;
    return file;
}

// One bet, from the frame the wall fires to the end of the drain: the time
// reported is the mean cost of one frame of it (the setup, filling the hand
// with 1,000 bills and running into the wall, is not timed).
void BM_GamblingDrainFrame(benchmark::State& state) {
    test::TempDir dir;
    auto scene = WriteScene(dir, "bet.json", test::RunSceneJson(R"(
        {"template": "templates/track/gambling_wall.json", "name": "Gamble",
         "position": [0, 0, 10], "set": {":GamblingWall.ObjType": "Rullet"}})"));
    double worst = 0, frames = 0, stakeBills = 0;
    for (auto _ : state) {
        World world(Options(dir));
        world.LoadSceneFile(scene);
        Transform& player = world.FindPath("Player")->transform();
        PlayerMovement& movement = *player.gameObject().GetComponent<PlayerMovement>();
        test::PrepareRunPlayer(movement, 5000);
        CashController& hand = *movement._CashController;
        hand.speed = 200;  // fill the hand quickly, then bet at the game's rate
        world.RunUntil([&] { return hand.TotalCashObjOnHand == 1000; }, 1000);
        hand.speed = 1;
        BoxCollider& trigger = *world.FindPath("Gamble")->GetComponent<BoxCollider>();
        while (trigger.enabled()) {
            player.SetPosition(player.position() + Vec3(0, 0, 0.13f));
            world.Step();
        }
        GamblingObj& g = *world.FindPath("Gamble")->GetComponent<GamblingWall>()->_GamblingObj;
        double total = 0;
        int n = 0;
        while (hand.IsBettitng) {
            // Half a second facing right, half a second left, so both piles grow.
            player.SetLocalEulerAngles({0, n % 60 < 30 ? 30.0f : -30.0f, 0});
            auto t0 = std::chrono::steady_clock::now();
            world.Step();
            double dt =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            total += dt;
            worst = std::max(worst, dt);
            ++n;
        }
        state.SetIterationTime(total / n);
        frames = n;
        stakeBills =
            g.LeftSide.Obj->Cash->TotalCashObjOnHand + g.RightSide.Obj->Cash->TotalCashObjOnHand;
    }
    state.counters["frames_per_bet"] = frames;
    state.counters["worst_frame_us"] = worst * 1e6;
    state.counters["stake_bills_at_end"] = stakeBills;
}
BENCHMARK(BM_GamblingDrainFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

// Baseline: the same scene standing still with 1,000 bills in hand.
void BM_IdleFrameFullHand(benchmark::State& state) {
    test::TempDir dir;
    auto scene = WriteScene(dir, "idle.json", test::RunSceneJson(""));
    World world(Options(dir));
    world.LoadSceneFile(scene);
    PlayerMovement& movement = *world.FindPath("Player")->GetComponent<PlayerMovement>();
    test::PrepareRunPlayer(movement, 5000);
    movement._CashController->speed = 200;
    world.RunUntil([&] { return movement._CashController->TotalCashObjOnHand == 1000; }, 1000);
    world.RunFrames(60);
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_IdleFrameFullHand)->Unit(benchmark::kMicrosecond);

// A level template of 16 math walls and 4 gambling walls (one of each kind
// but chess), built by instancing it and running its first frame, where every
// wall builds itself.
void BM_BuildLevelOf20Walls(benchmark::State& state) {
    test::TempDir dir;
    std::string walls;
    const char* kinds[] = {"Rullet", "coinFlip", "Dice", "BasketBall"};
    for (int i = 0; i < 20; ++i) {
        if (!walls.empty()) walls += ",";
        std::string z = std::to_string(10 * (i + 1));
        if (i % 5 == 4)
            walls += R"({"template": "templates/track/gambling_wall.json", "name": "G)" + z +
                     R"(", "position": [0, 0, )" + z + R"(], "set": {":GamblingWall.ObjType": ")" +
                     kinds[i / 5] + "\"}}";
        else
            walls += R"({"template": "templates/track/math_wall.json", "name": "M)" + z +
                     R"(", "position": [0, 0, )" + z + "]}";
    }
    std::filesystem::create_directories(dir.path() / "content");
    auto level = WriteScene(dir, "level20.json",
                            R"({"object": {"name": "Level20", "components": [
                                {"type": "LevelProperties", "StartingPosition": "Level20/Start"}],
                                "children": [{"name": "Start"}, )" +
                                walls + "]}}");
    World world(Options(dir));
    world.LoadSceneFile(WriteScene(dir, "run.json", test::RunSceneJson("")));
    GameObject& level20 = world.content().Template(level.string());
    for (auto _ : state) {
        GameObject& built = world.Instantiate(level20);
        world.Step();  // the walls' first frame: each one builds itself
        state.PauseTiming();
        world.DestroyImmediate(&built);
        world.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLevelOf20Walls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
