#pragma once
// Identity of engine objects and the checked handle `Ref<T>`.
//
// - Every game object and component has an id in one process-wide table.
// - A `Ref` holds an id; it reads empty once its target is destroyed, even if
//   the memory is still held by the engine until the end of the frame.
// - Ids are never reused for a different object (the generation changes).

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assert.h"
#include "engine/detail/engine_key.h"

namespace sr {

struct ObjectId {
    uint32_t index = 0;  // 0 is never a valid slot
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // False once the object was destroyed (its refs already read empty).
    bool alive() const { return alive_; }
    // True once Destroy was asked for it (without delay), until it goes at the
    // end of the frame. Physics skips such objects.
    bool destroyPending() const { return destroyPending_; }

private:
    friend class ObjectTable;
    friend class World;
    ObjectId id_;
    bool alive_ = true;
    bool destroyPending_ = false;
};

// The process-wide table behind `Ref`. Engine use only.
class ObjectTable {
public:
    static ObjectId Register(Object* obj);
    // Makes every Ref to the object read empty. Idempotent.
    static void Retire(Object* obj);
    static Object* Lookup(ObjectId id) {
        if (id.index == 0 || id.index >= slots().size()) return nullptr;
        const Slot& s = slots()[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeList();
};

// A checked handle to an object or component not owned by the holder.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr) : id_(ptr ? static_cast<const Object*>(ptr)->id() : ObjectId{}) {}
    Ref(T& obj) : Ref(&obj) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        Object* o = ObjectTable::Lookup(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    // Dereferencing asserts that the target exists: test the Ref first
    // (`if (ref) ...`) wherever it may be empty or destroyed.
    T* operator->() const {
        T* p = get();
        SR_ASSERT(p, "empty or stale Ref dereferenced: test it with if (ref) first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

    ObjectId id() const { return id_; }
    // Engine only: set from a raw id (content loading, cloning).
    void SetId(detail::EngineKey, ObjectId id) { id_ = id; }
    ObjectId* IdSlot(detail::EngineKey) { return &id_; }

private:
    ObjectId id_;
};

}  // namespace sr
