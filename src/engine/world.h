#pragma once
// The engine instance: every object, the frame loop, scenes and services.
//
// Frame order (Step):
//   0. services' BeginFrame (the platform pumps its SDK callbacks)
//   1. services' SampleInput (input scripts feed the input service, which
//      samples the finger and the joystick)
//   2. Start of components that became active and enabled since last frame
//   3. physics steps owed by the scaled time (FixedUpdate hooks, then the
//      services' PhysicsStep: bodies, contacts, triggers; then routines waiting
//      for the physics step)
//   4. Update hooks
//   5. routines waiting for frames, seconds, conditions or another routine
//      (WaitForRoutine), in start order; delayed calls that are due. A
//      routine awaiting a child goes on the moment the child ends, in the
//      walk that resumed the child (here, or in 3 after a physics wait)
//   6. services' Animate: navigation agents move, then animation state
//      machines advance (root motion, IK pass), then particles
//   7. LateUpdate hooks, then services' AfterLateUpdate (camera rigs follow)
//   8. services' Present (window mode draws)
//   9. services' EndFrame, then deferred destruction, a requested scene load,
//      then the settings store is flushed if it changed
//
// Within each phase the services run in the order of ServiceOrder below,
// whatever order the game first asked for them in.
//
// Lists the game can change while the world walks them (objects, behaviours,
// routines) are guarded: what is added during a walk is seen from the next
// walk on, what is removed is skipped at once.

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/detail/engine_key.h"
#include "engine/device.h"
#include "engine/file_io.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/save_status.h"
#include "engine/settings.h"
#include "engine/transform.h"

namespace sr {

class RoutineScheduler;
class CloneContext;
class Collider;
class ContentLibrary;

// Where a service runs within each phase of the frame, lowest first. A
// service type names its place as `static constexpr ServiceOrder kOrder`;
// one that names none runs as ServiceOrder::Game. Services of one place run
// in the order they were created.
enum class ServiceOrder : int {
    Platform = 0,      // SDK callbacks, device stand-ins
    InputScript = 10,  // timed input of a script, fed before the input is read
    Input = 20,        // the finger, buttons and the joystick
    Physics = 30,      // bodies, contacts, triggers
    Navigation = 40,   // agents move before animation reads their speed
    Animation = 50,    // state machines, root motion, IK
    Particles = 60,
    Cameras = 70,  // rigs follow after everything has moved
    Audio = 80,
    Interface = 90,      // canvases and their layout
    Render = 100,        // materials, lights, fog and sky
    Game = 200,          // services of the game (save files, ...)
    Presentation = 300,  // the window draws last
};

// An engine module that takes part in the frame (physics, animation, input,
// UI, audio, presentation). Created on first use by World::Service<T>().
class WorldService {
public:
    virtual ~WorldService() = default;
    virtual void BeginFrame() {}
    virtual void SampleInput() {}
    virtual void PhysicsStep(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
    virtual void AfterLateUpdate() {}
    virtual void Present() {}
    virtual void EndFrame() {}
    // Called before the objects of the outgoing scene are destroyed.
    virtual void SceneUnloading() {}
    // An object's layer changed.
    virtual void LayerChanged(GameObject& /*obj*/) {}
};

// The content folder of the source tree this build was made from (the default
// content folder unless STACKRUN_CONTENT names another).
std::filesystem::path BuiltInContentDir();

struct WorldOptions {
    std::filesystem::path dataDir;     // empty: the user's default data folder
    std::filesystem::path contentDir;  // empty: the game's content folder
    uint64_t seed = 0;
    bool seeded = false;  // false: seeded from the clock
    // Virtual clock: every Step() advances by this many real seconds. Headless
    // runs and tests use it so a run is the same every time.
    float frameTime = 1.0f / 60.0f;
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool headless = true;
    bool developmentBuild = false;
    bool editor = false;
    // Keep every event-log record in memory for queries (tests); the game
    // itself only writes them to the file.
    bool keepEventsInMemory = false;
    // Keep the engine's log lines, every sound played and every particle
    // burst in memory (tests read them); a game plays for hours without.
    bool keepRecordsInMemory = false;
    // Hold the data folder (DataFolderLock) for the world's life; a tool's
    // world, which plays nothing, leaves it to the game.
    bool holdDataFolder = true;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the game code talks to through the static facades.
    static World& Current();
    static World* CurrentOrNull();

    const WorldOptions& options() const { return options_; }

    // Frames --------------------------------------------------------------------
    // One frame; `realDelta` < 0 uses the virtual frame time.
    void Step(float realDelta = -1);
    void RunFrames(int frames);
    // Runs frames until this much game (scaled) time has passed.
    void RunSeconds(float seconds);
    // Runs frames until `done` is true or `maxFrames` ran; returns whether done.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000);

    // Objects -------------------------------------------------------------------
    GameObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Copies an object tree (a scene object or a template) with every component's
    // fields; references inside the tree point into the copy. With a parent, the
    // copy's local placement is the original's.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // Deferred to the end of the frame (or `delay` seconds of game time later).
    void Destroy(Object* target, float delay = 0);
    // At once: hooks run and refs read empty now; memory is freed at frame end.
    void DestroyImmediate(Object* target);
    void DontDestroyOnLoad(GameObject& obj);

    // Roots in hierarchy order: the scene's, in file order, then kept ones.
    std::vector<GameObject*> Roots() const;
    // Finds by path of names from a root ("Canvas/Menu/PlayBtn"), inactive included.
    GameObject* FindPath(std::string_view path) const;
    // First active object with the name, in hierarchy order.
    GameObject* FindByName(std::string_view name) const;
    // First active object with the tag, in hierarchy order.
    GameObject* FindWithTag(std::string_view tag) const;
    template <class T>
    T* FindFirstObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : Roots())
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : Roots()) {
            auto v = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }

    // Scenes --------------------------------------------------------------------
    // The build list: scene files relative to the content folder.
    void SetBuildList(std::vector<std::string> scenes);
    const std::vector<std::string>& buildList() const { return buildList_; }
    // Loads at the end of the frame: objects not kept are destroyed first.
    void LoadScene(int buildIndex);
    // Loads a scene file now (tests, tools, the first scene). Throws ContentError.
    void LoadSceneFile(const std::filesystem::path& file, int buildIndex = -1);
    int activeSceneIndex() const { return activeSceneIndex_; }
    const std::string& activeSceneFile() const { return activeSceneFile_; }
    int sceneLoadCount() const { return sceneLoads_; }

    // Services ------------------------------------------------------------------
    // The world's one service of type S, created on first use and placed by
    // S::kOrder (ServiceOrder::Game when S names none).
    template <class S>
    S& Service() {
        auto it = serviceIndex_.find(typeid(S));
        if (it != serviceIndex_.end()) return static_cast<S&>(*it->second);
        auto s = std::make_unique<S>();
        S& ref = *s;
        serviceIndex_[typeid(S)] = s.get();
        InsertService(std::move(s), OrderOf<S>());
        return ref;
    }
    template <class S>
    S* FindService() const {
        auto it = serviceIndex_.find(typeid(S));
        return it == serviceIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }
    // This world's copy of a value a game module keeps per world (see
    // WorldLocal below): made from `init` when the world first asks for it.
    template <class T>
    T& Local(const void* key, const T& init) {
        auto it = locals_.find(key);
        if (it == locals_.end())
            it = locals_.emplace(key, std::make_unique<LocalValue<T>>(init)).first;
        return static_cast<LocalValue<T>&>(*it->second).value;
    }
    template <class S>
    static constexpr ServiceOrder OrderOf() {
        if constexpr (requires { S::kOrder; })
            return S::kOrder;
        else
            return ServiceOrder::Game;
    }

    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    SettingsStore& settings() { return *settings_; }
    // Whether the player's progress is on disk (settings, save files).
    SaveStatus& saveStatus() { return saveStatus_; }
    // The disk syncs of the player's files, paced (see SyncPacer).
    SyncPacer& fileSync() { return fileSync_; }
    // Whether this world's process holds the data folder (DataFolderLock):
    // only then are a killed write's leftovers cleared from it.
    bool holdsDataFolder() const { return dataLock_ && dataLock_->held(); }
    ContentLibrary& content() { return *content_; }
    RoutineScheduler& routines() { return *routines_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    const std::filesystem::path& contentDir() const { return contentDir_; }

    // Screen in pixels (the window or the headless default).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int w, int h) {
        screenWidth_ = w;
        screenHeight_ = h;
    }

    DeviceInfo& device() { return device_; }
    std::vector<std::string>& logLines() { return log_; }

    bool inFrame() const { return inFrame_; }

    // Engine only (callers need the engine's pass-key) ---------------------------
    // Takes ownership of a built object tree and puts it under `parent` (or at
    // the roots); with `deliver`, runs the activation hooks that became due.
    GameObject& Attach(detail::EngineKey, std::unique_ptr<GameObject> obj, GameObject* parent,
                       bool deliver = true);
    // Removes an object from its parent or the roots, keeping it in the world.
    std::unique_ptr<GameObject> Detach(detail::EngineKey, GameObject& obj);
    // Runs the hooks due after the objects' activeInHierarchy may have changed:
    // all Awake calls of newly active components first, then OnEnable.
    void DeliverActivation(detail::EngineKey, const std::vector<GameObject*>& tops);
    // A copy of an object tree that is not yet in the world.
    std::unique_ptr<GameObject> Clone(detail::EngineKey, const GameObject& original);
    void ComponentAdded(detail::EngineKey, Component& c);
    void ActivationChanged(detail::EngineKey, GameObject& obj);
    void LayerChanged(detail::EngineKey, GameObject& obj);
    // Trigger and inverse-kinematics hooks, delivered to every component of the
    // object (also disabled behaviours, as long as the object is active).
    enum class TriggerPhase { Enter, Stay, Exit };
    void SendTrigger(detail::EngineKey, GameObject& obj, Collider& other, TriggerPhase phase);
    void SendAnimatorIK(detail::EngineKey, GameObject& obj, int layer);
    // Summary fields for the headless runner's last line; modules add theirs.
    std::vector<std::function<void(nlohmann::json&)>> summaryProviders;

private:
    struct DelayedDestroy {
        Ref<Object> target;
        double at;
    };
    void RunStart();
    void DoPhysics();
    void CallHook(void (Component::*hook)(), int list);
    void DestroyNow(Object* target);
    // Hooks and retirement of a subtree; `detach` moves it to the graveyard.
    void TearDown(GameObject& obj, bool detach = true);
    void EndOfFrame();
    void DoSceneLoad(int index);
    void UnloadScene();
    std::unique_ptr<GameObject> CloneTree(
        const GameObject& original, CloneContext& ctx,
        std::vector<std::pair<const Component*, Component*>>& comps);
    void Deactivated(GameObject& obj);
    void RemoveFromLive(Component& c);
    // Takes an object out of its parent's children or the roots (a root in
    // constant time: its place is left empty until the roots are compacted).
    std::unique_ptr<GameObject> Unlink(GameObject& obj);
    void CompactRoots();
    // Takes the destroyed children out of the parents queued while the end of
    // the frame destroys a batch: one pass over each parent's list, so
    // destroying many siblings stays linear in their number.
    void SweepDestroyedChildren();

    WorldOptions options_;
    World* previous_ = nullptr;
    std::filesystem::path dataDir_, contentDir_;
    Clock clock_;
    Random random_;
    SaveStatus saveStatus_;
    SyncPacer fileSync_{&saveStatus_};
    std::unique_ptr<DataFolderLock> dataLock_;  // before anything reads the folder
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<RoutineScheduler> routines_;
    void InsertService(std::unique_ptr<WorldService> s, ServiceOrder order);
    void ForEachService(const std::function<void(WorldService&)>& fn);
    struct PendingService {
        std::unique_ptr<WorldService> service;
        ServiceOrder order;
    };
    struct LocalSlot {
        virtual ~LocalSlot() = default;
    };
    template <class T>
    struct LocalValue : LocalSlot {
        explicit LocalValue(const T& v) : value(v) {}
        T value;
    };
    std::unordered_map<const void*, std::unique_ptr<LocalSlot>> locals_;
    std::vector<PendingService> pendingServices_;
    bool walkingServices_ = false;
    // Kept sorted by ServiceOrder, creation order within one place.
    std::vector<std::unique_ptr<WorldService>> services_;
    std::vector<ServiceOrder> serviceOrders_;
    std::unordered_map<std::type_index, WorldService*> serviceIndex_;

    GameObject* FindActive(const std::function<bool(const GameObject&)>& match) const;
    std::vector<std::unique_ptr<GameObject>> roots_;  // null: a root that left
    size_t rootHoles_ = 0;
    // Behaviours with OnEnable delivered that take Update, FixedUpdate and
    // LateUpdate (one list each), in activation order; null = removed. Each
    // entry carries whether the behaviour has started, so a walk reads one
    // dense array and touches a behaviour only to call it.
    struct HookEntry {
        Component* component;
        bool started;
    };
    std::vector<HookEntry> hooks_[3];
    std::vector<Ref<Component>> startQueue_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<Object>> destroyQueue_;
    bool batchUnlink_ = false;  // destroyed children wait for SweepDestroyedChildren
    std::vector<GameObject*> sweepParents_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<std::string> buildList_;
    int pendingScene_ = -1;
    int activeSceneIndex_ = -1;
    std::string activeSceneFile_;
    int sceneHandle_ = 1;
    int sceneLoads_ = 0;
    int screenWidth_, screenHeight_;
    double physicsAccumulator_ = 0;
    DeviceInfo device_;
    std::vector<std::string> log_;
    bool inFrame_ = false;
    bool tearingDown_ = false;
    size_t liveRemoved_ = 0;

    friend class GameObject;
    friend class Component;
};

// Facades for game code -----------------------------------------------------------

GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
void Destroy(Object* target, float delay = 0);
inline void Destroy(Object& target, float delay = 0) {
    Destroy(&target, delay);
}
void DestroyImmediate(Object* target);
inline void DestroyImmediate(Object& target) {
    DestroyImmediate(&target);
}
void DontDestroyOnLoad(GameObject& obj);
// True when the component, its object or a parent waits for a deferred Destroy.
bool IsDestroyPending(const Component& c);
template <class T>
T* FindFirstObjectOfType(bool includeInactive = false) {
    return World::Current().FindFirstObjectOfType<T>(includeInactive);
}

namespace SceneManager {
void LoadScene(int buildIndex);
int ActiveSceneIndex();
}  // namespace SceneManager

// A value every world has its own copy of: the level hub a module found, a
// flag a screen keeps across scene loads, a callback waiting for an answer.
// The WorldLocal object itself holds only the starting value and never
// changes; reading it reads the current world's copy, so a new world starts
// from the starting value and two worlds never see each other's copy.
template <class T>
class WorldLocal {
public:
    WorldLocal() = default;
    explicit WorldLocal(T init) : init_(std::move(init)) {}
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    T& value() const { return World::Current().Local<T>(this, init_); }
    operator T&() const { return value(); }
    // Writing changes the current world's copy only (so a const WorldLocal
    // can be written: the object never changes).
    template <class U>
    const WorldLocal& operator=(U&& v) const {
        value() = std::forward<U>(v);
        return *this;
    }
    // A handle (a shared pointer) reads through to what it points at;
    // anything else to the value.
    decltype(auto) operator->() const {
        if constexpr (requires(T & v) { v.operator->(); })
            return value().operator->();
        else
            return &value();
    }
    explicit operator bool() const
        requires(std::is_class_v<T>&& std::is_constructible_v<bool, T&>) {
        return bool(value());
    }
    template <class U>
    requires(!std::is_same_v<U, WorldLocal> &&
             requires(const T& t, const U& u) { t == u; }) friend bool
    operator==(const WorldLocal& a, const U& b) {
        return a.value() == b;
    }

private:
    T init_{};
};

// A world's own handle to one object (the level hub a module found, the
// registry of templates): reads like the handle itself.
template <class T>
class WorldLocal<Ref<T>> {
public:
    WorldLocal() = default;
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    Ref<T>& value() const { return World::Current().Local<Ref<T>>(this, Ref<T>{}); }
    T* get() const { return value().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    const WorldLocal& operator=(T* p) const {
        value() = p;
        return *this;
    }
    const WorldLocal& operator=(const Ref<T>& r) const {
        value() = r;
        return *this;
    }
    const WorldLocal& operator=(std::nullptr_t) const {
        value() = nullptr;
        return *this;
    }
};

#define SR_CAT_(a, b) a##b
#define SR_CAT(a, b) SR_CAT_(a, b)

// A part of the headless run's summary line. Registered once by the module
// that reports it; every world starts with all of them, in registration order.
using SummaryProvider = void (*)(nlohmann::json&);
bool RegisterSummaryProvider(SummaryProvider fn);
#define SR_SUMMARY_PROVIDER(fn)                                        \
    [[maybe_unused]] static const bool SR_CAT(sr_summary_, __LINE__) = \
        ::sr::RegisterSummaryProvider(fn)

// A service every world makes as it starts, before any game code runs (the
// platform hub, which hooks the browser opener into the device).
using ServiceMaker = void (*)(World&);
bool RegisterStartingService(ServiceMaker make);
#define SR_STARTING_SERVICE(S)                                                  \
    [[maybe_unused]] static const bool SR_CAT(sr_starting_service_, __LINE__) = \
        ::sr::RegisterStartingService([](World& w) { w.Service<S>(); })

}  // namespace sr
