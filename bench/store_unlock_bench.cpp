// The store's frame while everything happens at once.
//
// BM_StoreFrameWalkingAndUnlocking: one frame of the real game scene on a
// store level with 30 customers under way, the player walking a circle with
// the stick inside an unlock zone, and the zone draining coins into its
// price (saving its file on every step, as it must). The data folder is the
// one given by STACKRUN_BENCH_DATA (a RAM disk such as /dev/shm shows the
// logic's cost; a disk adds the file system's sync). Target: under 100 us a
// frame of logic.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/engine.h"
#include "engine/input/input_service.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "game/game_data.h"
#include "game/game_manager.h"
#include "runner/player_movement.h"
#include "store/customer_manager.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/store_ledger.h"
#include "store/try_room.h"
#include "store/unlock_stall.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

void BM_StoreFrameWalkingAndUnlocking(benchmark::State& state) {
    test::TempDir scratch;
    std::filesystem::path dir = scratch.path();
    if (const char* d = std::getenv("STACKRUN_BENCH_DATA")) {
        dir = std::filesystem::path(d) / "store_unlock_bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    WorldOptions o;
    o.dataDir = dir;
    o.seeded = true;
    o.seed = 7;
    World world(o);
    GameData::LevelNo(2);  // level 3 ends in the store
    GameData::VisibleLevelId(2);
    GameData::IsRated(1);
    world.SetBuildList({"scenes/game.json"});
    world.LoadScene(0);
    world.Step();
    GameManager& hub = *GameManager::Instance();
    hub.startGame();
    Vec3 p = hub.Player->transform().position();
    hub.Player->transform().SetPosition({0, p.y, 236});
    IdleGameManager& store = *IdleGameManager::Instance();
    world.RunUntil([&] { return store.started(); }, 600);
    world.RunSeconds(2.1f);
    store.StopCustomers();  // the benchmark keeps the store full itself
    for (auto& room : store.AllTryRooms) room->QueueMaxLength = 100;
    for (auto& stall : store.AllStals) {
        stall->data.totalItems = 100000;
        stall->data.CurrentItems = 100000;
    }
    // The zone in front of the locked stall, grown so the player's circle
    // stays inside it, with a price that never runs out.
    UnlockStall& zone = *world.FindPath("IdleGame/Store/UnlockStall3")->GetComponent<UnlockStall>();
    zone.GetComponent<BoxCollider>()->size = Vec3(12, 2, 12);
    auto refill = [&] {
        if (zone.data.Unlock_Cost < 100000000) zone.data.Unlock_Cost = 2000000000;
        if (GameData::Coins() < 100000000) GameData::Coins(2000000000);
    };
    refill();
    hub.Player->transform().SetPosition(zone.transform().position());
    const size_t want = 30;
    size_t next = 0;
    auto fill = [&] {
        while (store.Customer_Manager->CustomersInStore() < int(want)) {
            Stall* stall = store.AllStals[next % 2].get();  // the two open stalls
            TryRoom* room = store.AllTryRooms[0].get();
            room->AssignedCustomers += 1;
            stall->IsDealingCustomer = false;
            store.Customer_Manager->NewCustomer(stall, room);
            ++next;
        }
    };
    // The stick held by a finger going round its centre: the player walks a circle.
    Joystick& stick = *world.FindPath("Canvas/IdleGameScreen/Joystick")->GetComponent<Joystick>();
    InputService& input = world.Service<InputService>();
    const Vec2 c = stick.RestCenter();
    input.PointerDown(c.x, c.y);
    float angle = 0;
    auto steer = [&] {
        angle += 0.03f;
        input.PointerMove(c.x + std::cos(angle) * stick.FullDeflection(),
                          c.y + std::sin(angle) * stick.FullDeflection());
    };
    fill();
    for (int i = 0; i < 120; ++i) {  // everyone under way, the drain going
        steer();
        world.Step();
    }
    const long long spentBefore = StoreLedger::Get().spentOnUnlocks;
    for (auto _ : state) {
        fill();
        refill();
        steer();
        world.Step();
    }
    state.counters["customers"] = double(store.Customer_Manager->CustomersInStore());
    // Coins drained into the zone per frame, on average.
    state.counters["drainedPerFrame"] =
        double(StoreLedger::Get().spentOnUnlocks - spentBefore) / double(state.iterations());
    state.counters["inZone"] = zone.time > 1 ? 1 : 0;
}
BENCHMARK(BM_StoreFrameWalkingAndUnlocking)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
