#pragma once
// Components and behaviours.
//
// - The engine calls the hooks from one driver (World) in the frame order;
//   they are protected so game code cannot call them by accident.
// - Awake runs when the component is created on an active object, or at its
//   first activation; OnEnable/OnDisable whenever it becomes active and
//   enabled or stops being so; Start once, at step 2 of the frame after it
//   first became active and enabled.
// - Routines started by a behaviour belong to it: deactivating or destroying
//   its object stops them; setting `enabled` to false does not.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assert.h"
#include "engine/game_object.h"
#include "engine/routine.h"

namespace sr {

class Collider;
class Transform;
class CloneContext;
struct FieldDesc;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;
    // Components come from pools, one per size: the behaviours of one type
    // lie side by side in the order they were made, as the frame's walks
    // visit them, instead of scattered between their objects.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;

    GameObject& gameObject() const {
        SR_ASSERT(gameObject_, "component used before it is attached: add it with AddComponent");
        return *gameObject_;
    }
    Transform& transform() const;
    bool CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }
    const std::string& name() const { return gameObject_->name; }

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        return gameObject_->GetComponentInParent<T>();
    }

    // The registered type name ("CashController"), or "" for unregistered ones.
    const char* typeName() const;

protected:
    friend class World;
    friend class GameObject;
    friend class ContentWatcher;
    // Hooks (engine-called).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAnimatorIK(int /*layer*/) {}
    // Engine-internal: the component was attached to an object (also a template
    // or an inactive object). No other hook has run yet.
    virtual void OnAttach() {}
    // Designer fields of this component changed in its content file while
    // the game runs (a live reload). `fresh` is the component as the file now
    // builds it, `changed` the fields that differ, and `map` turns the fresh
    // file's references into the running game's. The default copies those
    // fields over; a component that built something from them overrides this
    // to carry the change into what it built. False when the change cannot
    // be applied to the running game: the level then starts again.
    virtual bool ApplyContentChange(const Component& fresh,
                                    const std::vector<const FieldDesc*>& changed,
                                    CloneContext& map);

    // Whether the component takes part in hooks; plain components (Transform,
    // colliders) may ignore it.
    virtual bool IsEnabled() const { return true; }

public:
    // Which of Update, FixedUpdate and LateUpdate the world calls. Engine
    // components driven by their service answer 0, so the frame's walks only
    // visit the behaviours that tick.
    enum FrameHook : int {
        kUpdateHook = 1,
        kFixedUpdateHook = 2,
        kLateUpdateHook = 4,
        kAllHooks = 7
    };
    virtual int frameHooks() const { return kAllHooks; }
    // Engine only: the hooks the component's own type declares (see
    // detail::DeclaredHooks), so a behaviour that ticks only in Update is
    // not called in the other two walks.
    void SetDeclaredHooks(detail::EngineKey, int hooks) { declaredHooks_ = uint8_t(hooks); }

protected:
private:
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledInWorld_ = false;  // OnEnable delivered, OnDisable not yet
    bool startQueued_ = false;
    bool destroyed_ = false;
    uint8_t declaredHooks_ = kAllHooks;
    size_t liveIndex_ = SIZE_MAX;
    size_t hookIndex_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
};

struct RoutineState;

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    // Routines ---------------------------------------------------------------
    // Runs the routine to its first wait at once; it is owned by this behaviour.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    // Starts the routine method registered under `name` (TypeInfo::routine).
    RoutineHandle StartRoutine(std::string_view name);
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // Delayed calls and messages by registered method name --------------------
    void Invoke(std::string_view method, float seconds);
    void InvokeRepeating(std::string_view method, float seconds, float repeat);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

protected:
    bool IsEnabled() const override { return enabled_; }

private:
    friend class RoutineScheduler;
    bool enabled_ = true;
    RoutineState* routines_ = nullptr;  // the first routine it owns (scheduler use)
};

namespace detail {

// Which of Update, FixedUpdate and LateUpdate T or a class between it and
// Component declares: &Probe::Update names the nearest declaration, so its
// type is a member of Component only when nobody overrides it. The hooks
// are protected, as everywhere in the game; a final type counts as ticking
// in all three.
template <class T>
struct HookProbe : T {
    static constexpr int Declared() {
        using Plain = void (Component::*)();
        int m = 0;
        if (!std::is_same_v<decltype(&HookProbe::Update), Plain>) m |= Component::kUpdateHook;
        if (!std::is_same_v<decltype(&HookProbe::FixedUpdate), Plain>)
            m |= Component::kFixedUpdateHook;
        if (!std::is_same_v<decltype(&HookProbe::LateUpdate), Plain>)
            m |= Component::kLateUpdateHook;
        return m;
    }
};
template <class T>
constexpr int DeclaredHooks() {
    if constexpr (std::is_final_v<T>)
        return Component::kAllHooks;
    else
        return HookProbe<T>::Declared();
}

}  // namespace detail

// Shorthand for a behaviour's enabled flag in content and clones.
inline constexpr const char* kEnabledField = "enabled";

}  // namespace sr
