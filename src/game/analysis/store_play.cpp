// A store visit played in the real store (see store_play.h).
//
// - The player walks with the stick along the navigation mesh's path to
//   each errand (the stall tables, the supplier's crates and the counter
//   stand in the way of a straight line), one errand at a time:
//   1. no bags, or some but no open stall with room: the supplier, until the
//      hands are full (or hold what the stalls lack);
//   2. bags in hand: the open stall with the fewest garments, until the bags
//      are out or the stall is full;
//   3. the stalls full and the hands full: the counter's pile, and once more
//      in the visit's last seconds.
//   An errand that makes no headway for 2 s is dropped and the next chosen.
// - The takings are what the store's ledger says customers paid onto the
//   counter from the walk-in's end for the stated seconds.

#include "game/analysis/store_play.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/input/input_service.h"
#include "engine/input/joystick.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "store/bag_in_hand.h"
#include "store/cash_counter.h"
#include "store/customer_ai.h"
#include "store/customer_manager.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/store_ledger.h"
#include "store/suplyer.h"
#include "store/try_room.h"
#include "store/unlock_stall.h"
#include "store/upgrading.h"
#include "track/finish_line.h"

namespace sr {

namespace {

constexpr float kNear = 0.35f;     // on the spot: within this of an errand's point
constexpr float kNoHeadway = 2;    // seconds without getting nearer: the errand is dropped
constexpr float kLastCollect = 6;  // seconds before the end: the pile once more

// The middle of a component's trigger box, on the floor.
Vec3 SpotOf(const Component& c) {
    Vec3 p = c.transform().position();
    if (const auto* box = c.GetComponent<BoxCollider>())
        p = c.transform().TransformPoint(box->center());
    return {p.x, 0, p.z};
}

std::filesystem::path FreshFolder(unsigned seed, int visit) {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("stackrun-store-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(seed) + "-" + std::to_string(visit));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

class StorePlayer {
public:
    StorePlayer(World& world, IdleGameManager& store, Transform& body)
        : world_(world), store_(store), body_(body) {
        stick_ = world.FindFirstObjectOfType<Joystick>();
        supplier_ = world.FindFirstObjectOfType<Suplyer>();
    }
    ~StorePlayer() { Release(); }

    // One look before the frame; `left` is the visit's time still to play.
    void Look(float left) {
        const Vec3 at = Here();
        CashController* pile = Pile();
        const bool lastCall = left < kLastCollect && pile && pile->totalCash > 0;
        if (errand_ && (Done(*errand_) || world_.clock().time - headwayAt_ > kNoHeadway ||
                        (lastCall && errand_->kind != Kind::Collect))) {
            errand_.reset();
            path_.clear();
        }
        if (!errand_) Choose(left);
        if (!errand_) {
            Release();
            return;
        }
        const Vec3 goal = errand_->spot;
        if (Flat(goal - at) < kNear) {
            Release();  // stand on it
            headwayAt_ = world_.clock().time;
            return;
        }
        if (Flat(goal - at) < best_ - 0.05f) {
            best_ = Flat(goal - at);
            headwayAt_ = world_.clock().time;
        }
        Walk(at, NextCorner(at, goal));
        walking_ += 1;
    }
    int walkingFrames() const { return walking_; }
    int stocked() const { return stocked_; }
    void CountStocking(int before, int after) {
        if (after > before) stocked_ += after - before;
    }

private:
    enum class Kind { Fetch, Stock, Collect };
    struct Errand {
        Kind kind;
        Ref<Component> what;
        Vec3 spot;
    };

    Vec3 Here() const { return body_.position(); }
    static float Flat(Vec3 d) { return std::sqrt(d.x * d.x + d.z * d.z); }
    BagInHand* Bags() const { return BagInHand::OfPlayer(); }
    CashController* Pile() const {
        return store_._CashCounter ? store_._CashCounter->Cash.get() : nullptr;
    }

    std::vector<Stall*> OpenStalls() const {
        std::vector<Stall*> out;
        for (const Ref<Stall>& s : store_.AllStals)
            if (s && s->gameObject().activeInHierarchy() && s->Unlocked) out.push_back(s.get());
        return out;
    }
    int Missing() const {
        int n = 0;
        for (Stall* s : OpenStalls()) n += std::max(s->data.totalItems - s->data.CurrentItems, 0);
        return n;
    }
    Stall* Emptiest() const {
        Stall* best = nullptr;
        for (Stall* s : OpenStalls())
            if (s->data.CurrentItems < s->data.totalItems &&
                (!best || s->data.CurrentItems < best->data.CurrentItems))
                best = s;
        return best;
    }

    bool Done(const Errand& e) const {
        if (!e.what) return true;
        BagInHand* bags = Bags();
        const int count = bags ? bags->BagCount : 0;
        switch (e.kind) {
            case Kind::Fetch:
                return !bags || count >= bags->MaxBagLimit || (count > 0 && count >= Missing());
            case Kind::Stock: {
                const auto* s = static_cast<const Stall*>(e.what.get());
                return count <= 0 || s->data.CurrentItems >= s->data.totalItems;
            }
            case Kind::Collect:
                return static_cast<const CashController*>(e.what.get())->totalCash <= 0;
        }
        return true;
    }

    void Start(Kind kind, Component& c) {
        errand_ = Errand{kind, Ref<Component>(&c), SpotOf(c)};
        best_ = Flat(errand_->spot - Here());
        headwayAt_ = world_.clock().time;
        path_.clear();
    }

    void Choose(float left) {
        BagInHand* bags = Bags();
        const int count = bags ? bags->BagCount : 0;
        CashController* pile = Pile();
        if (left < kLastCollect && pile && pile->totalCash > 0) return Start(Kind::Collect, *pile);
        Stall* stall = Emptiest();
        if (count > 0 && stall) return Start(Kind::Stock, *stall);
        if (bags && supplier_ && count < bags->MaxBagLimit && Missing() > count)
            return Start(Kind::Fetch, *supplier_);
        if (pile && pile->totalCash > 0) return Start(Kind::Collect, *pile);
    }

    // The next point of the mesh's path toward `goal` (straight on without a path).
    Vec3 NextCorner(Vec3 at, Vec3 goal) {
        if (path_.empty() || ++pathAge_ > 30) {
            pathAge_ = 0;
            NavMeshPath p;
            path_.clear();
            if (NavMesh::CalculatePath(at, goal, p) && p.corners.size() >= 2)
                path_.assign(p.corners.begin() + 1, p.corners.end());
        }
        while (!path_.empty() && Flat(path_.front() - at) < 0.25f) path_.erase(path_.begin());
        return path_.empty() ? goal : path_.front();
    }

    void Walk(Vec3 from, Vec3 to) {
        Joystick* stick = stick_.get();
        if (!stick) return;
        Vec2 d{to.x - from.x, to.z - from.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < 1e-4f) return;
        // The store camera looks along +z: screen right is +x, up is +z.
        d = d / len * std::min(1.0f, std::max(len, Flat(errand_->spot - from)) + 0.3f);
        InputService& input = world_.Service<InputService>();
        if (!held_) {
            centre_ = stick->RestCenter();
            input.PointerDown(centre_.x, centre_.y);
            held_ = true;
        }
        const Vec2 f = centre_ + d * stick->FullDeflection();
        input.PointerMove(f.x, f.y);
    }
    void Release() {
        if (!held_) return;
        world_.Service<InputService>().PointerUp(centre_.x, centre_.y);
        held_ = false;
    }

    World& world_;
    IdleGameManager& store_;
    Transform& body_;
    Ref<Joystick> stick_;
    Ref<Suplyer> supplier_;
    std::optional<Errand> errand_;
    std::vector<Vec3> path_;
    int pathAge_ = 0;
    float best_ = 0;
    double headwayAt_ = 0;
    bool held_ = false;
    Vec2 centre_{0, 0};
    int walking_ = 0, stocked_ = 0;
};

}  // namespace

std::string StoreVisitPlay::Summary() const {
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "%d stalls, %d try rooms; %d customers sent, %d paid %d each (%d gave up), "
                  "first payment at %.1f s; %d garments stocked; stalls empty %.0f %%, try rooms "
                  "all taken %.0f %%, player walking %.0f %% of the time",
                  stallsOpen, roomsOpen, customersSent, customersServed, pay, customersGaveUp,
                  firstPayment, garmentsStocked, stallsEmpty * 100, roomsFull * 100,
                  playerWalking * 100);
    return buf;
}

StoreVisitPlay PlayStoreVisit(const StoreVisitSetup& setup) {
    StoreVisitPlay out;
    const std::filesystem::path dir = FreshFolder(setup.seed, setup.visit);
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{dir};
    {
        WorldOptions wo;
        wo.dataDir = dir;
        wo.contentDir = setup.contentDir;
        wo.seed = setup.seed;
        wo.seeded = true;
        wo.headless = true;
        World world(wo);
        GameData::LevelNo(setup.storeLevel);
        GameData::VisibleLevelId(setup.storeLevel);
        GameData::IsRated(1);
        Settings::SetInt("StoreVisits", std::max(setup.visit - 1, 0));
        world.SetBuildList({"scenes/game.json"});
        world.LoadSceneFile(world.buildList()[0], 0);
        // What earlier visits bought, before the store's pieces read their files.
        for (UnlockStall* z : world.FindObjectsOfType<UnlockStall>(true))
            if (std::find(setup.unlocked.begin(), setup.unlocked.end(), z->FileName) !=
                setup.unlocked.end()) {
                z->data.IsUnlocked = true;
                z->data.Unlock_Cost = 0;
                z->saveData();
            }
        for (Upgrading* panel : world.FindObjectsOfType<Upgrading>(true))
            for (UpgradeThing& u : panel->UpgradeButtons)
                for (const auto& [name, level] : setup.upgrades)
                    if (u.Name == name) u.currentLvl(level);
        world.Step();
        GameManager* hub = GameManager::Instance();
        IdleGameManager* store = IdleGameManager::Instance();
        if (!hub || !hub->Player || !store) return out;
        hub->startGame();
        world.Step();
        // Over the finish with a hand of cash (banked before the visit; the
        // takings are counted apart from it).
        FinishLine* finish = world.FindFirstObjectOfType<FinishLine>();
        if (!finish) return out;
        if (CashController* hand = hub->HandStack()) hand->totalCash = 100;
        Transform& runner = hub->Player->transform();
        runner.SetPosition({0, runner.position().y, finish->transform().position().z - 1.5f});
        if (!world.RunUntil([&] { return store->started(); }, 600)) return out;
        world.RunSeconds(2.05f);  // the walk-in
        out.opened = true;

        const StoreLedger start = StoreLedger::Get();
        StorePlayer player(world, *store, runner);
        const double t0 = world.clock().time;
        std::vector<Ref<CustomerAI>> seen;
        int frames = 0, emptyFrames = 0, fullFrames = 0;
        for (const Ref<Stall>& s : store->AllStals)
            out.stallsOpen += s && s->gameObject().activeInHierarchy();
        for (const Ref<TryRoom>& r : store->AllTryRooms)
            out.roomsOpen += r && r->gameObject().activeInHierarchy();
        for (;;) {
            const float played = float(world.clock().time - t0);
            if (played >= setup.seconds) break;
            player.Look(setup.seconds - played);
            std::vector<int> before;
            for (const Ref<Stall>& s : store->AllStals)
                before.push_back(s ? s->data.CurrentItems : 0);
            world.Step();
            ++frames;
            int empty = 0, open = 0;
            for (size_t i = 0; i < store->AllStals.size(); ++i) {
                Stall* s = store->AllStals[i].get();
                if (!s || !s->gameObject().activeInHierarchy()) continue;
                ++open;
                empty += s->data.CurrentItems <= 0;
                // A customer takes one at a time; the player puts them on.
                player.CountStocking(before[i], s->data.CurrentItems);
            }
            if (open > 0) emptyFrames += empty;
            bool anyRoom = false;
            for (const Ref<TryRoom>& r : store->AllTryRooms)
                if (r && r->gameObject().activeInHierarchy() && r->IsAvailable()) anyRoom = true;
            fullFrames += !anyRoom;
            for (CustomerAI* c : world.FindObjectsOfType<CustomerAI>())
                if (std::none_of(seen.begin(), seen.end(),
                                 [&](const Ref<CustomerAI>& s) { return s.get() == c; }))
                    seen.push_back(Ref<CustomerAI>(c));
            if (out.firstPayment < 0 && StoreLedger::Get().paidAtCounter > start.paidAtCounter)
                out.firstPayment = float(world.clock().time - t0);
        }
        const StoreLedger end = StoreLedger::Get();
        out.paid = int(end.paidAtCounter - start.paidAtCounter);
        out.collected = int(end.collected - start.collected);
        out.pay = CashCounter::Payment();
        out.customersSent = int(seen.size());
        out.customersServed = store->CustomersServed;
        out.customersGaveUp = store->CustomersGaveUp;
        out.garmentsStocked = player.stocked();
        if (frames > 0) {
            out.stallsEmpty =
                out.stallsOpen > 0 ? float(emptyFrames) / float(frames * out.stallsOpen) : 0;
            out.roomsFull = float(fullFrames) / float(frames);
            out.playerWalking = float(player.walkingFrames()) / float(frames);
        }
    }
    return out;
}

}  // namespace sr
