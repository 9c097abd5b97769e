// Components and behaviours: hooks are driven by World; routines and delayed
// calls are kept by the world's routine scheduler.

#include "engine/component.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "engine/assert.h"
#include "engine/load_context.h"
#include "engine/log.h"
#include "engine/routine_scheduler.h"
#include "engine/transform.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

#if defined(__SANITIZE_ADDRESS__)
// Checked builds keep one heap block per component, so a use after free is caught.
void* Component::operator new(size_t size) {
    return ::operator new(size);
}
void Component::operator delete(void* p, size_t) noexcept {
    ::operator delete(p);
}
#else
namespace {

// Blocks of one size (a multiple of 16 bytes) cut from big slabs in turn;
// a freed block is the next one handed out. Slabs stay for the process.
class ComponentPools {
public:
    void* Take(size_t size) {
        // Rounds up to whole 16-byte steps, so 40 bytes gives k = 3 and a 48-byte block. Sizes
        // above 1008 reach k = 64 and go to the general heap instead.
        const size_t k = (size + kStep - 1) / kStep;
        if (k >= kClasses) return ::operator new(size);
        std::lock_guard<std::mutex> lock(mutex_);
        SizeClass& c = classes_[k];
        if (c.free) {
            void* p = c.free;
            // A free block stores the pointer to the next free one in its own first bytes, so the
            // list needs no memory besides the blocks.
            c.free = *static_cast<void**>(p);
            return p;
        }
        const size_t block = k * kStep;
        // A class that has no slab yet has both pointers null, which counts as 0 bytes left and
        // leads here too.
        if (size_t(c.end - c.next) < block) {
            // Cuts the slab size down to a whole number of blocks: for 48-byte blocks 65536 / 48 =
            // 1365, so 65520 bytes. That way next lands exactly on end and no partial block is
            // ever handed out.
            const size_t bytes = std::max(kSlabBytes, block * 16) / block * block;
            c.next = static_cast<char*>(::operator new(bytes));
            c.end = c.next + bytes;
        }
        void* p = c.next;
        c.next += block;
        return p;
    }
    void Give(void* p, size_t size) {
        // Must round exactly as Take does, with the same size, or a block would land in the list
        // of another class or a heap block in a pool.
        const size_t k = (size + kStep - 1) / kStep;
        if (k >= kClasses) {
            ::operator delete(p);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        SizeClass& c = classes_[k];
        *static_cast<void**>(p) = c.free;
        c.free = p;
    }

private:
    static constexpr size_t kStep = 16, kClasses = 64, kSlabBytes = 64 * 1024;
    struct SizeClass {
        void* free = nullptr;
        char* next = nullptr;
        char* end = nullptr;
    };
    std::mutex mutex_;
    SizeClass classes_[kClasses];
};

ComponentPools& Pools() {
    // Never destroyed: a component with static lifetime may go after it.
    static ComponentPools* pools = new ComponentPools;
    return *pools;
}

}  // namespace

void* Component::operator new(size_t size) {
    return Pools().Take(size);
}
// The destructor is virtual, so deleting through a Component pointer still passes the size of the
// most derived type, the one Take was given.
void Component::operator delete(void* p, size_t size) noexcept {
    Pools().Give(p, size);
}
#endif

Component::~Component() = default;

bool Component::ApplyContentChange(const Component& fresh,
                                   const std::vector<const FieldDesc*>& changed,
                                   CloneContext& map) {
    for (const FieldDesc* f : changed) f->copy(this, &fresh, map);
    return true;
}

Transform& Component::transform() const {
    return gameObject_->transform();
}

const char* Component::typeName() const {
    // Null for a type that was not registered. The returned text belongs to the descriptor, so
    // callers must not free it.
    const TypeDesc* d = TypeRegistry::Of(*this);
    return d ? d->name.c_str() : "";
}

Behaviour::~Behaviour() {
    // Routines outliving their owner (a world torn down first) forget it.
    for (RoutineState* s = routines_; s;) {
        // Read before the links are cleared below, or the walk would end at the first routine.
        RoutineState* next = s->links().ownerNext;
        s->links().owner = nullptr;
        s->links().ownerPrev = s->links().ownerNext = nullptr;
        s = next;
    }
}

void Behaviour::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Called when switching off as well as on, and after enabled_ has its new value, so the world
    // sees the new state. Outside a world only the flag changes.
    if (World* w = gameObject().world()) w->ComponentAdded(detail::EngineKey{}, *this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject().activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine, std::string name) {
    if (!routine.valid()) return {};
    // Only the object's activity counts here: a behaviour with enabled_ false on an active object
    // can still start routines.
    if (!gameObject().activeInHierarchy()) {
        Debug::LogWarning("StartRoutine on inactive object \"" + gameObject().Path() +
                          "\" ignored: activate it first");
        return {};
    }
    // The scheduler comes from World::Current(), as in the stop and invoke calls below, not from
    // the object's own world().
    return World::Current().routines().Start(*this, std::move(routine), std::move(name));
}

RoutineHandle Behaviour::StartRoutine(std::string_view name) {
    const TypeDesc* d = TypeRegistry::Of(*this);
    // Null both when the type has no descriptor and when the descriptor has no routine of that
    // name.
    const RoutineDesc* r = d ? d->FindRoutine(name) : nullptr;
    SR_ASSERT(
        r,
        "no routine registered under this name: add it to the type's Describe with .routine(...)");
    if (!r) return {};
    // The name goes along to the scheduler, since StopRoutine(name) passes only the owner and a
    // name to find it by.
    return StartRoutine(r->make(*this, {}), std::string(name));
}

void Behaviour::StopRoutine(RoutineHandle h) {
    World::Current().routines().Stop(h);
}
void Behaviour::StopRoutine(std::string_view name) {
    World::Current().routines().StopNamed(*this, name);
}
void Behaviour::StopAllRoutines() {
    World::Current().routines().StopOwnedBy(*this);
}

void Behaviour::Invoke(std::string_view method, float seconds) {
    // The -1 fills the place where InvokeRepeating passes its interval, and marks a call that does
    // not repeat.
    World::Current().routines().Invoke(*this, method, seconds, -1);
}
void Behaviour::InvokeRepeating(std::string_view method, float seconds, float repeat) {
    World::Current().routines().Invoke(*this, method, seconds, repeat);
}
void Behaviour::CancelInvoke(std::string_view method) {
    World::Current().routines().CancelInvoke(*this, method);
}
void Behaviour::CancelInvoke() {
    World::Current().routines().CancelInvoke(*this, {});
}
bool Behaviour::IsInvoking(std::string_view method) const {
    return World::Current().routines().IsInvoking(*this, method);
}

}  // namespace sr
