// The store's costs.
//
// BM_StoreFrame: one frame of the real game scene on a store level with 30
// customers walking the store's navigation mesh (spawned as others leave, so
// 30 are always under way). Target: under 100 us a frame.
//
// BM_SaveFileWrite: one stall record written to its save file through a
// synced temporary file and a rename, as every stock change does.

#include <benchmark/benchmark.h>

#include <memory>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "game/game_data.h"
#include "game/game_manager.h"
#include "persistence/file_handler.h"
#include "runner/player_movement.h"
#include "store/customer_ai.h"
#include "store/customer_manager.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/try_room.h"
#include "support/store_entry.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

void BM_StoreFrame(benchmark::State& state) {
    test::TempDir data;
    WorldOptions o;
    o.dataDir = data.path();
    o.seeded = true;
    o.seed = 7;
    World world(o);
    if (!test::OpenStore(world)) {
        state.SkipWithError("the store never opened");
        return;
    }
    IdleGameManager& store = *IdleGameManager::Instance();
    store.StopCustomers();  // the benchmark keeps the store full itself
    for (auto& room : store.AllTryRooms) room->QueueMaxLength = 100;
    for (auto& stall : store.AllStals) {
        stall->data.totalItems = 100000;
        stall->data.CurrentItems = 100000;
    }
    const size_t want = 30;
    size_t next = 0;
    auto fill = [&] {
        while (store.Customer_Manager->CustomersInStore() < int(want)) {
            Stall* stall = store.AllStals[next % store.AllStals.size()].get();
            TryRoom* room = store.AllTryRooms[next % store.AllTryRooms.size()].get();
            room->AssignedCustomers += 1;
            stall->IsDealingCustomer = false;
            store.Customer_Manager->NewCustomer(stall, room);
            ++next;
        }
    };
    fill();
    world.RunFrames(120);  // everyone under way
    for (auto _ : state) {
        fill();
        world.Step();
    }
    state.counters["customers"] = double(store.Customer_Manager->CustomersInStore());
    state.counters["served"] = double(store.CustomersServed);
}
BENCHMARK(BM_StoreFrame)->Unit(benchmark::kMicrosecond);

void BM_SaveFileWrite(benchmark::State& state) {
    test::TempDir data;
    const std::string path = (data.path() / "Stall1.txt").string();
    int i = 0;
    for (auto _ : state) {
        const std::string text =
            R"({"totalItems":10,"CurrentItems":)" + std::to_string(i++ % 10) + R"(,"delay":0.5})";
        benchmark::DoNotOptimize(FileHandler::WriteFile(path, text));
    }
}
BENCHMARK(BM_SaveFileWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
