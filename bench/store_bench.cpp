// The store's costs.
//
// BM_StoreFrame: one frame of the real game scene on a store level with 30
// customers walking to the stalls, buying, queueing, changing in the try
// rooms, paying at the counter and walking out (spawned as others leave, so
// 30 are always under way; see BusyStore for the rooms that keep them
// moving). Counters: customers on each leg (mean), customers served per
// minute of game time. Target: under 100 us a frame.
//
// BM_StoreFrameWalkingAndUnlocking: the same with the player walking a tight
// circle with the stick inside an unlock zone (the store's own, 2.2 x 2.2
// units) while the zone drains coins into its price, replacing its file and
// the settings file (the coin balance) on every step as it must; their disk
// syncs come about once a second. Target: under 100 us a frame. The data
// folder is the one STACKRUN_BENCH_DATA names (a RAM disk such as /dev/shm
// shows the logic's cost; a disk adds the file system's own).
//
// BM_SaveFileWrite: one stall record written to its save file through a
// temporary file and a rename, synced (/1) as a lone write is, or with the
// sync left for later (/0) as the writes of a burst are.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/file_io.h"
#include "engine/input/input_service.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "persistence/file_handler.h"
#include "runner/player_movement.h"
#include "store/customer_ai.h"
#include "store/customer_manager.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/store_ledger.h"
#include "store/try_room.h"
#include "store/unlock_stall.h"
#include "support/store_entry.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// The store kept busy: stock that never runs out, rooms that take everyone,
// and as many customers as asked for, spawned as others leave (the store's
// own cycle stopped). Customers go only to stalls and rooms that are open:
// a locked room's routine does not run, so a customer sent there would stand
// in its queue for good. A room lets one customer in every 4 s (the door,
// the walk in, 2.5 s of changing), so thirty customers keep moving only with
// about ten rooms: copies of the store's rooms stand on the same spots
// (customers do not push each other, so a copy's queue and cubicle overlap
// the original's without getting in its way).
class BusyStore {
public:
    // `openLocked`: the locked stall and room are opened as if bought.
    BusyStore(World& world, bool openLocked, size_t rooms) : store_(*IdleGameManager::Instance()) {
        store_.StopCustomers();
        for (auto& stall : store_.AllStals) {
            if (openLocked) stall->gameObject().SetActive(true);
            if (!stall->gameObject().activeInHierarchy()) continue;
            stall->data.totalItems = 100000;
            stall->data.CurrentItems = 100000;
            stalls_.push_back(stall.get());
        }
        std::vector<TryRoom*> own;
        for (auto& room : store_.AllTryRooms) {
            if (openLocked) room->gameObject().SetActive(true);
            if (room->gameObject().activeInHierarchy()) own.push_back(room.get());
        }
        rooms_ = own;
        while (rooms_.size() < rooms) {
            const GameObject& original = own[rooms_.size() % own.size()]->gameObject();
            GameObject& copy = world.Instantiate(original, original.transform().parent());
            rooms_.push_back(copy.GetComponent<TryRoom>());
        }
        for (TryRoom* room : rooms_) room->QueueMaxLength = 100;
        world.Step();  // the copies' routines start
    }
    // Customers for the open stalls and the rooms, in turn, up to `want`.
    void Fill(int want) {
        while (store_.Customer_Manager->CustomersInStore() < want) {
            Stall* stall = stalls_[next_ % stalls_.size()];
            TryRoom* room = rooms_[next_ % rooms_.size()];
            room->AssignedCustomers += 1;
            stall->IsDealingCustomer = false;
            store_.Customer_Manager->NewCustomer(stall, room);
            ++next_;
        }
    }
    IdleGameManager& store() { return store_; }

private:
    IdleGameManager& store_;
    std::vector<Stall*> stalls_;
    std::vector<TryRoom*> rooms_;
    size_t next_ = 0;
};

// What the customers are doing, counted every frame of a run: the counters
// are the mean number of customers on each leg of their visit, and the
// customers served per minute of game time.
class Legs {
public:
    void Count(World& world) {
        for (CustomerAI* c : world.FindObjectsOfType<CustomerAI>()) ++legs_[size_t(c->leg())];
        ++frames_;
    }
    void Report(benchmark::State& state, World& world, int servedBefore, int servedAfter) {
        const char* names[] = {"toStall", "queueing", "inRoom", "toCounter", "toExit", "leaving"};
        for (size_t i = 0; i < 6; ++i)
            state.counters[names[i]] = double(legs_[i]) / double(std::max<int64_t>(frames_, 1));
        const double minutes = double(state.iterations()) * world.options().frameTime / 60.0;
        state.counters["servedPerMinute"] = double(servedAfter - servedBefore) / minutes;
    }

private:
    int64_t legs_[6] = {};
    int64_t frames_ = 0;
};

// The folder a bench writes its files in: the one STACKRUN_BENCH_DATA names
// (emptied), else the scratch folder.
std::filesystem::path BenchDataDir(const test::TempDir& scratch, const char* name) {
    const char* d = std::getenv("STACKRUN_BENCH_DATA");
    if (!d) return scratch.path();
    std::filesystem::path dir = std::filesystem::path(d) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The store's bench world: the game on `dir`, seeded.
WorldOptions StoreOptions(const std::filesystem::path& dir) {
    WorldOptions o;
    o.dataDir = dir;
    o.seeded = true;
    o.seed = 7;
    return o;
}

void BM_StoreFrame(benchmark::State& state) {
    test::TempDir data;
    World world(StoreOptions(data.path()));
    if (!test::OpenStore(world)) {
        state.SkipWithError("the store never opened");
        return;
    }
    BusyStore busy(world, true, 10);
    IdleGameManager& store = busy.store();
    busy.Fill(30);
    world.RunFrames(600);  // everyone under way, the first ones served
    Legs legs;
    const int served = store.CustomersServed;
    int frame = 0;
    for (auto _ : state) {
        busy.Fill(30);
        world.Step();
        if (++frame % 16 == 0) {  // a sample of the frames: the count is not the game's
            state.PauseTiming();
            legs.Count(world);
            state.ResumeTiming();
        }
    }
    state.counters["customers"] = double(store.Customer_Manager->CustomersInStore());
    legs.Report(state, world, served, store.CustomersServed);
    if (store.CustomersServed == served && state.iterations() > 600)
        state.SkipWithError("nobody was served: the store stopped serving");
}
BENCHMARK(BM_StoreFrame)->Unit(benchmark::kMicrosecond);

void BM_StoreFrameWalkingAndUnlocking(benchmark::State& state) {
    test::TempDir scratch;
    World world(StoreOptions(BenchDataDir(scratch, "store_unlock_bench")));
    if (!test::OpenStore(world)) {
        state.SkipWithError("the store never opened");
        return;
    }
    BusyStore busy(world, false, 10);
    IdleGameManager& store = busy.store();
    GameManager& hub = *GameManager::Instance();
    // The zone in front of the locked stall, as the store has it, with a
    // price that never runs out.
    UnlockStall& zone = *world.FindPath("IdleGame/Store/UnlockStall3")->GetComponent<UnlockStall>();
    auto refill = [&] {
        if (zone.data.Unlock_Cost < 100000000) zone.data.Unlock_Cost = 2000000000;
        if (GameData::Coins() < 100000000) GameData::Coins(2000000000);
    };
    refill();
    hub.Player->transform().SetPosition(zone.transform().position());
    auto fill = [&] { busy.Fill(30); };  // the open stalls and rooms
    // The stick held by a finger going round its centre: the player walks a circle.
    Joystick& stick = *world.FindPath("Canvas/IdleGameScreen/Joystick")->GetComponent<Joystick>();
    InputService& input = world.Service<InputService>();
    const Vec2 c = stick.RestCenter();
    input.PointerDown(c.x, c.y);
    // A tight circle (about 0.6 units across) that stays inside the zone's
    // 2.2 x 2.2 units.
    constexpr float kTurn = 0.1f;
    float angle = 0;
    auto steer = [&] {
        angle += kTurn;
        input.PointerMove(c.x + std::cos(angle) * stick.FullDeflection(),
                          c.y + std::sin(angle) * stick.FullDeflection());
    };
    fill();
    for (int i = 0; i < 120; ++i) {  // everyone under way, the drain going
        steer();
        world.Step();
    }
    const long long spentBefore = StoreLedger::Get().spentOnUnlocks;
    int exits = 0;
    for (auto _ : state) {
        fill();
        refill();
        steer();
        const float before = zone.time;
        world.Step();
        if (zone.time < before) ++exits;
    }
    state.counters["customers"] = double(store.Customer_Manager->CustomersInStore());
    // Coins drained into the zone per frame, on average.
    state.counters["drainedPerFrame"] =
        double(StoreLedger::Get().spentOnUnlocks - spentBefore) / double(state.iterations());
    state.counters["inZone"] = zone.time > 1 ? 1 : 0;
    state.counters["zoneExits"] = exits;  // 0: the player never left the zone
}
BENCHMARK(BM_StoreFrameWalkingAndUnlocking)->Unit(benchmark::kMicrosecond);

void BM_SaveFileWrite(benchmark::State& state) {
    test::TempDir scratch;
    const std::string path = (BenchDataDir(scratch, "save_file_bench") / "Stall1.txt").string();
    const bool sync = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        const std::string text =
            R"({"totalItems":10,"CurrentItems":)" + std::to_string(i++ % 10) + R"(,"delay":0.5})";
        benchmark::DoNotOptimize(WriteFileAtomic(path, text, nullptr, false, sync));
    }
}
// 1: synced, as a lone write is; 0: the sync left for later, as a burst's are.
BENCHMARK(BM_SaveFileWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
