// The engine instance (see world.h for the frame order).
//
// - Hooks are delivered from here only. Walks over the live behaviours cover
//   the list as it was when the walk began; removals leave a null that the end
//   of the frame compacts.
// - Destroyed objects run their hooks and read empty at once, but their
//   memory is kept until the end of the frame, so a hook that destroys its own
//   object can still return safely.

#include "engine/world.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "engine/assert.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/routine_scheduler.h"
#include "engine/types.h"

namespace sr {

namespace {
// Owns a tree of objects through its roots, ticks services and component hooks frame by frame, and
// creates, copies, activates and destroys objects. Objects enter through Attach, whose
// DeliverActivation runs Awake and OnEnable and queues Start for the next RunStart. Destroyed ones
// pass through DestroyNow into the graveyards that EndOfFrame empties. The hook lists hold plain
// component pointers and each component knows its place in them, so code that moves or clears an
// entry must keep both sides in step. g_current is the world that World::Current returns; Step and
// LoadSceneFile set it and put the former one back.
World* g_current = nullptr;

// Filled by static registration before main and only read after: the same
// for every world.
std::vector<SummaryProvider>& SummaryProviders() {
    // A static inside the function is built on the first call, so registrations from other source
    // files work whatever order their static initialisers run in.
    static std::vector<SummaryProvider> fns;
    return fns;
}
std::vector<ServiceMaker>& StartingServices() {
    static std::vector<ServiceMaker> fns;
    return fns;
}

std::filesystem::path FindContentDir() {
    // A variable that is set but empty counts as unset.
    if (const char* c = std::getenv("STACKRUN_CONTENT"); c && *c) return c;
    return BuiltInContentDir();
}

// Pre-order list of a subtree.
void Collect(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (auto& ch : g.children()) Collect(*ch, out);
}
}  // namespace

std::filesystem::path BuiltInContentDir() {
    return STACKRUN_SOURCE_CONTENT_DIR;
}

bool RegisterSummaryProvider(SummaryProvider fn) {
    SummaryProviders().push_back(fn);
    return true;
}

bool RegisterStartingService(ServiceMaker make) {
    StartingServices().push_back(make);
    return true;
}

World& World::Current() {
    SR_ASSERT(g_current, "no World exists: create one first");
    return *g_current;
}
World* World::CurrentOrNull() {
    return g_current;
}

World::World(WorldOptions o)
    : options_(std::move(o)),
      screenWidth_(options_.screenWidth),
      screenHeight_(options_.screenHeight) {
    // The new world becomes current before its parts are built, so code they run that asks for
    // World::Current gets this one. The destructor puts previous_ back, which fits only if nested
    // worlds are destroyed in reverse order of creation.
    previous_ = g_current;
    g_current = this;
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    // With an error_code a folder that cannot be made does not throw here.
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (options_.holdDataFolder) dataLock_ = std::make_unique<DataFolderLock>(dataDir_);
    contentDir_ = options_.contentDir.empty() ? FindContentDir() : options_.contentDir;
    if (options_.seeded)
        random_.Seed(options_.seed);
    else
        random_.Seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    device_.developmentBuild = options_.developmentBuild;
    device_.editor = options_.editor;
    settings_ =
        std::make_unique<SettingsStore>(dataDir_ / "settings.json", &saveStatus_, &fileSync_);
    content_ = std::make_unique<ContentLibrary>(*this, contentDir_);
    routines_ = std::make_unique<RoutineScheduler>(clock_);
    // Starting services are made last, so settings, content and routines already exist when they
    // run.
    for (ServiceMaker make : StartingServices()) make(*this);
    summaryProviders.assign(SummaryProviders().begin(), SummaryProviders().end());
}

World::~World() {
    // Hooks and services called during the teardown may ask for World::Current, so this world
    // stays current until the last line.
    g_current = this;
    // Keeps TearDown from emptying the graveyards after each root. A root destroyed by another
    // root's hook is then still in memory when the loop below reaches it, and DestroyNow skips it
    // as no longer alive.
    tearingDown_ = true;
    settings_->Flush();
    // Services let go first: nothing reacts to the objects going away at exit.
    for (auto& svc : services_) svc->SceneUnloading();
    fileSync_.SetNow(clock_.unscaledTime);
    // Comes after the settings flush and SceneUnloading, so whatever those two left to fileSync_
    // is covered as well.
    fileSync_.PayAll();
    for (GameObject* r : Roots()) DestroyNow(r);
    routines_.reset();
    graveyard_.clear();
    componentGraveyard_.clear();
    roots_.clear();
    services_.clear();
    locals_.clear();
    content_.reset();
    g_current = previous_;
}

// ---- frames ---------------------------------------------------------------------------

void World::Step(float realDelta) {
    // Put back at the end, so a world stepped from inside another world's code leaves that one
    // current.
    World* prev = g_current;
    g_current = this;
    // While this is set, TearDown and UnloadScene leave destroyed objects in the graveyards for
    // EndOfFrame to free.
    inFrame_ = true;
    // A negative delta stands for the frame time set in the options.
    clock_.BeginFrame(realDelta < 0 ? options_.frameTime : realDelta);
    ForEachService([&](WorldService& s) { s.BeginFrame(); });
    ForEachService([&](WorldService& s) { s.SampleInput(); });
    // Start runs ahead of physics and Update, so a component has had its Start before its first
    // tick.
    RunStart();
    DoPhysics();
    // The number picks the list in hooks_ and is also the bit in the frameHooks() mask: 0 is
    // Update, 1 FixedUpdate, 2 LateUpdate.
    CallHook(&Component::Update, 0);
    routines_->ResumeFrame();
    ForEachService([&](WorldService& s) { s.Animate(clock_.deltaTime); });
    CallHook(&Component::LateUpdate, 2);
    ForEachService([&](WorldService& s) { s.AfterLateUpdate(); });
    ForEachService([&](WorldService& s) { s.Present(); });
    EndOfFrame();
    inFrame_ = false;
    g_current = prev;
}

void World::InsertService(std::unique_ptr<WorldService> s, ServiceOrder order) {
    // A service created while the world walks its services (a callback that
    // builds interface, say) joins after the walk, so no service of the walk
    // runs twice or is skipped.
    if (walkingServices_) {
        pendingServices_.push_back({std::move(s), order});
        return;
    }
    // After every service of the same place: creation order breaks ties.
    auto at = std::upper_bound(serviceOrders_.begin(), serviceOrders_.end(), order);
    // services_ and serviceOrders_ run in parallel, so the place found in one is used for both.
    // With orders 1, 3, 3, 5 a new 3 goes in at index 3, behind the other two.
    services_.insert(services_.begin() + (at - serviceOrders_.begin()), std::move(s));
    serviceOrders_.insert(at, order);
}

void World::ForEachService(const std::function<void(WorldService&)>& fn) {
    walkingServices_ = true;
    for (auto& s : services_) fn(*s);
    walkingServices_ = false;
    // The flag is down by now, so InsertService places each waiting service instead of queueing it
    // again.
    for (auto& p : std::exchange(pendingServices_, {}))
        InsertService(std::move(p.service), p.order);
}

void World::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void World::RunSeconds(float seconds) {
    // The small allowance keeps rounding from adding a frame: one second at 0.25 per frame ends
    // after four steps even if the clock stands a hair below 1.
    double end = clock_.time + seconds - 1e-6;
    // Ends the loop if the clock does not advance, as with a frame time of zero.
    int guard = 0;
    while (clock_.time < end && guard++ < 10000000) Step();
}

bool World::RunUntil(const std::function<bool()>& done, int maxFrames) {
    // The condition is asked before each step and once more after the last: with maxFrames 3 there
    // are at most three steps and four checks, and a condition that already holds costs no frame.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

void World::RunStart() {
    std::vector<Ref<Component>> queue;
    // The swap leaves an empty queue behind, so components enabled by a Start below wait for the
    // next frame and do not disturb this walk.
    queue.swap(startQueue_);
    for (auto& r : queue) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared before the checks, so a component found disabled here can be queued again by
        // ComponentAdded.
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_) continue;
        if (!c->enabledInWorld_) continue;  // queued again when enabled
        c->started_ = true;
        // The hook entries carry their own copy of the started flag, which CallHook reads, so it
        // has to be raised here too. An index past the end of a list means the component is not in
        // that list.
        for (int k = 0; k < 3; ++k)
            if (size_t i = c->hookIndex_[k]; i < hooks_[k].size()) hooks_[k][i].started = true;
        c->Start();
    }
}

void World::DoPhysics() {
    const float fixed = clock_.fixedDeltaTime;
    // A step length of zero or less turns physics off.
    if (fixed <= 0) return;
    physicsAccumulator_ += clock_.deltaTime;
    int steps = 0;
    constexpr int kMaxSteps = 8;
    // Time left over carries to the next frame: at a step of 0.02, a frame of 0.05 runs two steps
    // and keeps 0.01. The 1e-7 lets a step through that rounding left just short. A frame of 0.5
    // stops after eight steps, 0.16 seconds, and the remaining 0.34 is dropped below.
    while (physicsAccumulator_ + 1e-7 >= fixed && steps < kMaxSteps) {
        physicsAccumulator_ -= fixed;
        ++steps;
        clock_.inPhysicsStep = true;
        clock_.fixedTime += fixed;
        ++clock_.physicsStepCount;
        // Each step runs FixedUpdate first, then the services' physics, then the routines, which
        // therefore resume after the services have done their step.
        CallHook(&Component::FixedUpdate, 1);
        ForEachService([&](WorldService& s) { s.PhysicsStep(fixed); });
        routines_->ResumePhysics();
        clock_.inPhysicsStep = false;
    }
    if (steps == kMaxSteps) physicsAccumulator_ = 0;  // too far behind: drop the rest
}

void World::CallHook(void (Component::*hook)(), int list) {
    const std::vector<HookEntry>& walk = hooks_[list];
    const size_t n = walk.size();  // what is added during the walk waits for the next
    // Ask for the behaviours a few places ahead (their table pointer and
    // first fields) while this one ticks, so a tick costs the same with
    // 100,000 as with 1,000.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const char* ahead = reinterpret_cast<const char*>(walk[i + kAhead].component);
            if (ahead) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
        }
        // Looked up by index again for each entry, because a hook that enables a component may
        // grow the list and move its storage. The reference must not be used after the call below
        // for the same reason.
        const HookEntry& e = walk[i];
        // A null component was removed since the last compaction; an entry not yet started waits
        // for RunStart.
        if (!e.component || !e.started) continue;
        (e.component->*hook)();
    }
}

namespace {
// An object's components as they are now, held by reference so that a hook
// removing one (or adding one) does not upset the walk. Most objects have a
// few: they are held without allocating.
class ComponentsNow {
public:
    // Up to eight components go into few_, inside the object itself. From nine on all of them go
    // into many_, so the two stores are never mixed.
    explicit ComponentsNow(const GameObject& obj) {
        const auto& all = obj.components();
        if (all.size() > few_.size()) many_.reserve(all.size());
        for (auto& c : all) {
            if (all.size() > few_.size())
                many_.emplace_back(c.get());
            else
                few_[n_++] = Ref<Component>(c.get());
        }
    }
    // many_ is empty exactly when the components fitted into few_, which tells begin and end which
    // store to use.
    const Ref<Component>* begin() const { return many_.empty() ? few_.data() : many_.data(); }
    const Ref<Component>* end() const { return begin() + (many_.empty() ? n_ : many_.size()); }

private:
    std::array<Ref<Component>, 8> few_;
    std::vector<Ref<Component>> many_;
    size_t n_ = 0;
};
}  // namespace

void World::SendTrigger(detail::EngineKey, GameObject& obj, Collider& other, TriggerPhase phase) {
    if (!obj.alive() || !obj.activeInHierarchy()) return;
    // The copy of references lets a handler add or remove components. One destroyed by an earlier
    // handler reads null and is skipped. Whether a component is enabled is not asked here, unlike
    // in SendAnimatorIK.
    ComponentsNow comps(obj);
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        switch (phase) {
            case TriggerPhase::Enter:
                c->OnTriggerEnter(other);
                break;
            case TriggerPhase::Stay:
                c->OnTriggerStay(other);
                break;
            case TriggerPhase::Exit:
                c->OnTriggerExit(other);
                break;
        }
    }
}

void World::SendAnimatorIK(detail::EngineKey, GameObject& obj, int layer) {
    if (!obj.alive() || !obj.activeInHierarchy()) return;
    ComponentsNow comps(obj);
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->IsEnabled() && c->enabledInWorld_)
            c->OnAnimatorIK(layer);
}

void World::EndOfFrame() {
    // Delayed destruction that fell due.
    for (size_t i = 0; i < delayedDestroy_.size();) {
        // The tolerance takes targets due within 1e-5 seconds, so rounding does not hold them for
        // another frame. Erasing brings the next entry to index i, which is why i moves on only in
        // the other branch.
        if (clock_.time + 1e-5 >= delayedDestroy_[i].at) {
            destroyQueue_.push_back(delayedDestroy_[i].target);
            delayedDestroy_.erase(delayedDestroy_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // OnDestroy hooks may destroy more: drain until empty.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<Object>> q;
        // Hooks that call Destroy fill the emptied queue while q is walked; the outer loop then
        // takes those in another round.
        q.swap(destroyQueue_);
        // In a batch TearDown only notes the parent, and the sweep afterwards closes up each child
        // list once. Destroying 1,000 children of one parent then costs one pass over its list
        // instead of 1,000 searches and erases.
        batchUnlink_ = true;
        for (auto& r : q)
            if (Object* o = r.get()) DestroyNow(o);
        batchUnlink_ = false;
        SweepDestroyedChildren();
    }
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Cleared before loading, so a LoadScene called by a hook of the new scene is kept for the
        // end of the next frame.
        pendingScene_ = -1;
        DoSceneLoad(index);
    }
    ForEachService([&](WorldService& s) { s.EndFrame(); });
    routines_->Collect();
    if (liveRemoved_ > 0) {
        for (int k = 0; k < 3; ++k) {
            auto& list = hooks_[k];
            size_t n = 0;
            for (const HookEntry& e : list)
                if (e.component) {
                    // Live entries close up in their old order, so the order of ticks stays the
                    // same, and each component learns its new index for RunStart and
                    // RemoveFromLive.
                    e.component->hookIndex_[k] = n;
                    list[n++] = e;
                }
            list.resize(n);
        }
        liveRemoved_ = 0;
    }
    // Memory is freed only after the sweep and the hook compaction, the last steps here that
    // follow plain pointers to components or parents that may have been destroyed this frame.
    graveyard_.clear();
    componentGraveyard_.clear();
    settings_->FlushIfDue(clock_.unscaledTime);
    fileSync_.SetNow(clock_.unscaledTime);
    fileSync_.PayDue();
}

// ---- objects ----------------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, Transform* parent) {
    return Attach(detail::EngineKey{}, std::make_unique<GameObject>(std::move(name)),
                  parent ? &parent->gameObject() : nullptr);
}

GameObject& World::Attach(detail::EngineKey, std::unique_ptr<GameObject> owned, GameObject* parent,
                          bool deliver) {
    // Taken before the pointer is moved on; the object itself stays where it is when its owner
    // changes.
    GameObject& obj = *owned;
    SR_ASSERT(!obj.parent_, "the object still has a parent: detach it first");
    obj.parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(owned));
    } else {
        // A kept root holds on to its former scene handle; others take that of the current scene.
        if (!obj.keptRoot_) obj.sceneHandle_ = sceneHandle_;
        obj.rootIndex_ = roots_.size();
        roots_.push_back(std::move(owned));
    }
    // Only a tree without a world needs this: new objects, copies and scene content. One that is
    // merely re-parented already carries it throughout.
    if (!obj.world_) {
        std::vector<GameObject*> all;
        Collect(obj, all);
        for (GameObject* g : all) {
            g->world_ = this;
            g->isTemplate_ = false;
        }
    }
    // LoadSceneFile passes false and delivers for all roots together once they are attached.
    if (deliver) DeliverActivation(detail::EngineKey{}, {&obj});
    return obj;
}

std::unique_ptr<GameObject> World::Detach(detail::EngineKey, GameObject& obj) {
    std::unique_ptr<GameObject> owned = Unlink(obj);
    SR_ASSERT(owned,
              "object not found under its parent: the hierarchy is out of step, re-parent through "
              "Transform::SetParent");
    return owned;
}

std::unique_ptr<GameObject> World::Unlink(GameObject& obj) {
    if (!obj.parent_) {
        // A root knows its slot, so it is found without a search. The slot is left empty instead
        // of erased, which keeps the other indices valid. Compaction waits until more than half
        // the slots are holes: with ten slots, the sixth hole triggers it.
        size_t i = obj.rootIndex_;
        if (i >= roots_.size() || roots_[i].get() != &obj) return nullptr;
        std::unique_ptr<GameObject> owned = std::move(roots_[i]);
        obj.rootIndex_ = SIZE_MAX;
        if (++rootHoles_ * 2 > roots_.size()) CompactRoots();
        return owned;
    }
    auto& list = obj.parent_->children_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &obj) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            list.erase(it);
            obj.parent_ = nullptr;
            return owned;
        }
    // Null tells the caller that the object was not under its parent; Detach asserts on it,
    // TearDown carries on.
    return nullptr;
}

void World::SweepDestroyedChildren() {
    // A parent destroyed in the same batch lies in the graveyard until the
    // end of the frame, so every queued pointer is still valid here.
    for (GameObject* parent : sweepParents_) {
        parent->sweepQueued_ = false;
        auto& list = parent->children_;
        size_t n = 0;
        for (auto& child : list) {
            if (child->alive()) {
                // Living children move up over the gaps and keep their order: {A, destroyed, C}
                // becomes {A, C}. The test spares a child that is already in its place.
                if (&list[n] != &child) list[n] = std::move(child);
                ++n;
                continue;
            }
            child->parent_ = nullptr;
            // Ownership goes to the graveyard before resize cuts the tail, so the cut drops only
            // emptied pointers and frees no object.
            graveyard_.push_back(std::move(child));
        }
        list.resize(n);
    }
    sweepParents_.clear();
}

void World::CompactRoots() {
    size_t n = 0;
    for (size_t i = 0; i < roots_.size(); ++i) {
        if (!roots_[i]) continue;
        // Indices follow the move, since Unlink trusts them: {A, empty, C} becomes {A, C} and C
        // now has index 1.
        roots_[i]->rootIndex_ = n;
        if (n != i) roots_[n] = std::move(roots_[i]);
        ++n;
    }
    roots_.resize(n);
    rootHoles_ = 0;
}

void World::RemoveFromLive(Component& c) {
    for (int k = 0; k < 3; ++k) {
        size_t i = c.hookIndex_[k];
        // The entry is nulled and not erased, because CallHook may be walking this list. Comparing
        // the pointer makes sure that the slot still belongs to this component. The count in
        // liveRemoved_ tells EndOfFrame to compact.
        if (i < hooks_[k].size() && hooks_[k][i].component == &c) {
            hooks_[k][i].component = nullptr;
            ++liveRemoved_;
        }
        c.hookIndex_[k] = SIZE_MAX;
    }
}

void World::DeliverActivation(detail::EngineKey, const std::vector<GameObject*>& tops) {
    // Recompute activeInHierarchy for each subtree and sort the changes.
    std::vector<GameObject*> turnedOn, turnedOff;
    for (GameObject* top : tops) {
        std::vector<GameObject*> all;
        Collect(*top, all);
        for (GameObject* g : all) {
            // Collect lists parents before children, so the parent's flag is already the new one
            // when a child reads it. Switching off a top therefore reaches everything below it in
            // a single pass.
            bool parentActive = g->parent_ ? g->parent_->activeInHierarchy_ : true;
            bool now = parentActive && g->activeSelf_ && g->world_ == this && g->alive();
            // Objects whose state does not change get no hooks, for example a child that was
            // switched off itself when its parent is switched on.
            if (now == g->activeInHierarchy_) continue;
            g->activeInHierarchy_ = now;
            (now ? turnedOn : turnedOff).push_back(g);
        }
    }
    for (GameObject* g : turnedOff) Deactivated(*g);
    // Awake for every newly active component first, then OnEnable.
    std::vector<Ref<Component>> comps;
    for (GameObject* g : turnedOn)
        for (auto& c : g->components_)
            if (!dynamic_cast<Transform*>(c.get())) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->awoken_ || !c->gameObject().activeInHierarchy_) continue;
        // Set before the call, so an activation change made inside Awake does not run it a second
        // time. For new objects A and B with one component each, the order is A.Awake, B.Awake,
        // A.OnEnable, B.OnEnable.
        c->awoken_ = true;
        c->Awake();
    }
    for (auto& r : comps) {
        Component* c = r.get();
        // ComponentAdded checks everything again, since an Awake above may have disabled the
        // component or deactivated its object.
        if (c) ComponentAdded(detail::EngineKey{}, *c);
    }
}

void World::Deactivated(GameObject& g) {
    for (auto& cptr : g.components_) {
        Component* c = cptr.get();
        if (c->enabledInWorld_) {
            // Flag and lists are settled before OnDisable, so a hook that switches the object off
            // again causes no second OnDisable.
            c->enabledInWorld_ = false;
            RemoveFromLive(*c);
            c->OnDisable();
        }
        // Routines stop for disabled behaviours as well: the object going inactive is what ends
        // them.
        if (auto* b = dynamic_cast<Behaviour*>(c)) routines_->StopOwnedBy(*b);
    }
}

void World::ComponentAdded(detail::EngineKey, Component& c) {
    // Brings a component into line with its enabled state, by comparing what is wanted with what
    // was last delivered; a repeated call with nothing changed runs no hook.
    if (c.destroyed_ || dynamic_cast<Transform*>(&c)) return;
    GameObject& g = c.gameObject();
    if (!g.activeInHierarchy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // Awake may have destroyed the component or deactivated its object; OnEnable must then not
        // follow.
        if (c.destroyed_ || !g.activeInHierarchy_) return;
    }
    bool want = c.IsEnabled();
    if (want && !c.enabledInWorld_) {
        c.enabledInWorld_ = true;
        // A component joins only the lists whose bits are set in both masks. A result of 5, bits 0
        // and 2, puts it in the Update and LateUpdate lists, and 0 keeps it out of all three.
        const int mask = c.frameHooks() & c.declaredHooks_;
        for (int k = 0; k < 3; ++k)
            if (mask & (1 << k)) {
                c.hookIndex_[k] = hooks_[k].size();
                // A component enabled again after its Start ticks from the next walk on; one not
                // yet started is listed but passed over until RunStart has reached it.
                hooks_[k].push_back({&c, c.started_});
            }
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
        // Called last, so an OnEnable that disables its own component finds the list entries in
        // place for RemoveFromLive to clear.
        c.OnEnable();
    } else if (!want && c.enabledInWorld_) {
        // Routines are not stopped on this path, unlike in Deactivated.
        c.enabledInWorld_ = false;
        RemoveFromLive(c);
        c.OnDisable();
    }
}

void World::LayerChanged(detail::EngineKey, GameObject& obj) {
    ForEachService([&](WorldService& s) { s.LayerChanged(obj); });
}

void World::ActivationChanged(detail::EngineKey, GameObject& obj) {
    DeliverActivation(detail::EngineKey{}, {&obj});
}

void World::Destroy(Object* target, float delay) {
    // Destruction only queues here and the target stays alive until EndOfFrame. A target queued
    // twice is destroyed once, as it is no longer alive at its second turn. Delays count in
    // clock_.time; zero or less means the end of this frame.
    if (!target || !target->alive()) return;
    if (delay > 0)
        delayedDestroy_.push_back({Ref<Object>(target), clock_.time + delay});
    else
        destroyQueue_.push_back(Ref<Object>(target));
}

void World::DestroyImmediate(Object* target) {
    if (target && target->alive()) DestroyNow(target);
}

void World::DestroyNow(Object* target) {
    if (auto* g = dynamic_cast<GameObject*>(target)) {
        if (!g->alive()) return;
        TearDown(*g);
        return;
    }
    auto* c = dynamic_cast<Component*>(target);
    if (!c || !c->alive() || c->destroyed_) return;
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogWarning("a Transform cannot be destroyed; destroy its object instead");
        return;
    }
    // Raised before any hook runs, so a hook that destroys the same component again returns at the
    // check above.
    c->destroyed_ = true;
    if (c->enabledInWorld_) {
        c->enabledInWorld_ = false;
        RemoveFromLive(*c);
        c->OnDisable();
    }
    if (auto* b = dynamic_cast<Behaviour*>(c)) routines_->StopOwnedBy(*b);
    // OnDestroy answers Awake: a component that never woke gets neither.
    if (c->awoken_) c->OnDestroy();
    ObjectTable::Retire(c);
    GameObject& g = c->gameObject();
    for (auto it = g.components_.begin(); it != g.components_.end(); ++it)
        if (it->get() == c) {
            // Moved aside instead of freed, because the component may be destroying itself from
            // one of its own hooks that has yet to return.
            componentGraveyard_.push_back(std::move(*it));
            g.components_.erase(it);
            break;
        }
}

void World::TearDown(GameObject& root, bool detach) {
    // The list is taken before any hook runs. The stages then go over the whole subtree one after
    // another: OnDisable for all, OnDestroy for all, and only then the retiring.
    std::vector<GameObject*> all;
    Collect(root, all);
    // Deactivation hooks, as for SetActive(false).
    for (GameObject* g : all)
        if (g->activeInHierarchy_) {
            g->activeInHierarchy_ = false;
            Deactivated(*g);
        }
    for (GameObject* g : all) g->destroyQueued_ = true;
    for (GameObject* g : all)
        for (auto& c : g->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) routines_->StopOwnedBy(*b);
            if (c->awoken_) c->OnDestroy();
        }
    for (GameObject* g : all) {
        // Retiring waits for the last OnDestroy, so no hook finds a part of its own tree already
        // retired by this loop.
        for (auto& c : g->components_) ObjectTable::Retire(c.get());
        ObjectTable::Retire(g);
    }
    if (detach && root.world_ == this) {
        // The hooks above may have re-parented parts; detach what is left.
        if (batchUnlink_ && root.parent_) {
            GameObject* parent = root.parent_;
            // The flag lists a parent once, however many of its children go in the batch.
            if (!parent->sweepQueued_) {
                parent->sweepQueued_ = true;
                sweepParents_.push_back(parent);
            }
        } else if (auto owned = Unlink(root)) {
            graveyard_.push_back(std::move(owned));
        }
    }
    for (GameObject* g : all) g->world_ = nullptr;
    // Outside a frame there is no EndOfFrame at hand to free the memory, so it goes at once, and
    // pointers to the object end with this call.
    if (!inFrame_ && !tearingDown_) {
        routines_->Collect();
        graveyard_.clear();
        componentGraveyard_.clear();
    }
}

void World::DontDestroyOnLoad(GameObject& obj) {
    // The mark goes on the topmost object, so naming a child keeps the whole tree it belongs to.
    GameObject* r = &obj;
    while (r->parent_) r = r->parent_;
    r->keptRoot_ = true;
}

std::vector<GameObject*> World::Roots() const {
    // Scene roots come first and kept ones after them, both in the order of roots_. The result is
    // a copy, so callers may destroy or attach roots while walking it; holes and destroyed roots
    // are left out.
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_)
        if (r && !r->keptRoot_ && r->alive()) out.push_back(r.get());
    for (auto& r : roots_)
        if (r && r->keptRoot_ && r->alive()) out.push_back(r.get());
    return out;
}

GameObject* World::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    // For "Menu/Panel/Title" the root must be named "Menu" and Find gets "Panel/Title". Without a
    // slash the whole path is the root's name. If one root lacks the rest, later roots of the same
    // name are tried.
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : Roots()) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

GameObject* World::FindByName(std::string_view name) const {
    return FindActive([name](const GameObject& g) { return g.name == name; });
}

GameObject* World::FindWithTag(std::string_view tag) const {
    return FindActive([tag](const GameObject& g) { return g.tag == tag; });
}

GameObject* World::FindActive(const std::function<bool(const GameObject&)>& match) const {
    std::vector<GameObject*> stack;
    auto roots = Roots();
    // Pushed in reverse, so the first root is popped first; children below likewise. This gives
    // hierarchy order, parents before children, and the first match wins. An inactive object is
    // passed over with everything under it.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeInHierarchy_) continue;
        if (match(*g)) return g;
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// ---- cloning ------------------------------------------------------------------------------

std::unique_ptr<GameObject> World::CloneTree(
    const GameObject& original, CloneContext& ctx,
    std::vector<std::pair<const Component*, Component*>>& comps) {
    auto copy = std::make_unique<GameObject>(original.name);
    copy->tag = original.tag;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    const Transform& ot = original.transform();
    Transform& ct = copy->transform();
    ct.SetRawLocalPosition(ot.rawLocalPosition());
    ct.SetLocalRotation(ot.localRotation());
    ct.SetLocalScale(ot.localScale());
    // Old and new ids are paired for the whole tree before Clone copies any field, so a reference
    // to a part that comes later in the tree can already be matched to its copy.
    ctx.Add(original.id(), copy->id());
    ctx.Add(ot.id(), ct.id());
    for (auto& c : original.components_) {
        if (dynamic_cast<const Transform*>(c.get())) continue;
        const TypeDesc* d = TypeRegistry::Of(*c);
        SR_ASSERT(
            d,
            "only registered component types can be copied: register the type with SR_COMPONENT");
        if (!d) continue;
        std::unique_ptr<Component> nc = d->create();
        Component& added = copy->AttachComponent(detail::EngineKey{}, std::move(nc));
        ctx.Add(c->id(), added.id());
        comps.emplace_back(c.get(), &added);
    }
    for (auto& ch : original.children_) {
        auto child = CloneTree(*ch, ctx, comps);
        child->parent_ = copy.get();
        // Children are linked directly and not through Attach, so no hook runs while the copy is
        // incomplete.
        copy->children_.push_back(std::move(child));
    }
    return copy;
}

std::unique_ptr<GameObject> World::Clone(detail::EngineKey, const GameObject& original) {
    CloneContext ctx;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto copy = CloneTree(original, ctx, comps);
    for (auto& [from, to] : comps) {
        const TypeDesc* d = TypeRegistry::Of(*from);
        for (auto& f : d->fields) f.copy(to, from, ctx);
    }
    return copy;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
    auto copy = Clone(detail::EngineKey{}, original);
    if (!parent) {
        // Without a parent the copy takes the original's world position and rotation. An original
        // at local (1, 0, 0) under an unturned, unscaled parent at (5, 0, 0) gives a root at (6,
        // 0, 0). With a parent the copied local values stay.
        copy->transform().SetRawLocalPosition(original.transform().position());
        copy->transform().SetLocalRotation(original.transform().rotation());
    }
    return Attach(detail::EngineKey{}, std::move(copy), parent ? &parent->gameObject() : nullptr);
}

GameObject& World::Instantiate(const GameObject& original, const Vec3& position,
                               const Quat& rotation, Transform* parent) {
    auto copy = Clone(detail::EngineKey{}, original);
    Transform& t = copy->transform();
    if (parent) {
        // The world pose is turned into the parent's space before attaching, so Awake already sees
        // it. If the parent is turned by 90 degrees and the same rotation is asked for, the local
        // rotation comes out as none.
        t.SetRawLocalPosition(parent->InverseTransformPoint(position));
        t.SetLocalRotation(glm::inverse(parent->rotation()) * rotation);
    } else {
        t.SetRawLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    GameObject& placed =
        Attach(detail::EngineKey{}, std::move(copy), parent ? &parent->gameObject() : nullptr);
    // Interface elements take their place from their rect, known only once attached.
    if (placed.transform().rect) placed.transform().SetPosition(position);
    return placed;
}

// ---- scenes ---------------------------------------------------------------------------------

void World::SetBuildList(std::vector<std::string> scenes) {
    buildList_ = std::move(scenes);
}

void World::LoadScene(int buildIndex) {
    // With two scenes in the list only 0 and 1 pass; a bad index leaves an earlier request
    // standing.
    if (buildIndex < 0 || size_t(buildIndex) >= buildList_.size()) {
        Debug::LogError("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // Only noted here: EndOfFrame does the loading, and a later call in the same frame replaces
    // this one.
    pendingScene_ = buildIndex;
}

void World::DoSceneLoad(int index) {
    LoadSceneFile(buildList_[size_t(index)], index);
}

void World::UnloadScene() {
    ForEachService([&](WorldService& s) { s.SceneUnloading(); });
    fileSync_.SetNow(clock_.unscaledTime);
    fileSync_.PayAll();
    // Tear down every root of the scene, then drop them from the roots in one pass.
    for (GameObject* r : Roots())
        if (!r->keptRoot_ && r->alive()) TearDown(*r, false);
    // TearDown was told not to detach, so destroyed roots still sit in their slots. One pass moves
    // them out and CompactRoots closes the gaps, instead of unlinking root by root.
    for (auto& r : roots_)
        if (r && !r->alive()) graveyard_.push_back(std::move(r));
    CompactRoots();
    if (!inFrame_) {
        routines_->Collect();
        graveyard_.clear();
        componentGraveyard_.clear();
    }
}

void World::LoadSceneFile(const std::filesystem::path& file, int buildIndex) {
    World* prev = g_current;
    g_current = this;
    settings_->Flush();
    // Build first: a content error leaves the current scene as it was.
    int handle = sceneHandle_ + 1;
    auto built = content_->LoadScene(file.string(), handle);
    UnloadScene();
    // Set before the roots are attached, because Attach stamps this handle on them.
    sceneHandle_ = handle;
    activeSceneIndex_ = buildIndex;
    activeSceneFile_ = file.string();
    ++sceneLoads_;
    std::vector<GameObject*> tops;
    for (auto& g : built)
        tops.push_back(&Attach(detail::EngineKey{}, std::move(g), nullptr, false));
    // Delivered for all roots together, so an Awake in the first root can already find objects of
    // the last.
    DeliverActivation(detail::EngineKey{}, tops);
    g_current = prev;
}

// ---- facades ----------------------------------------------------------------------------------

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    // These free functions act on the current world; Current asserts if there is none.
    return World::Current().Instantiate(original, parent);
}
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    return World::Current().Instantiate(original, position, rotation, parent);
}
void Destroy(Object* target, float delay) {
    World::Current().Destroy(target, delay);
}
void DestroyImmediate(Object* target) {
    World::Current().DestroyImmediate(target);
}
void DontDestroyOnLoad(GameObject& obj) {
    World::Current().DontDestroyOnLoad(obj);
}

namespace SceneManager {
void LoadScene(int buildIndex) {
    World::Current().LoadScene(buildIndex);
}
int ActiveSceneIndex() {
    return World::Current().activeSceneIndex();
}
}  // namespace SceneManager

}  // namespace sr

namespace sr {

bool IsDestroyPending(const Component& c) {
    // Destroying an object takes everything below it along, so a component also counts as pending
    // when its own object or one above it is.
    if (c.destroyPending()) return true;
    for (const GameObject* g = &c.gameObject(); g; g = g->parent())
        if (g->destroyPending()) return true;
    return false;
}

}  // namespace sr
