#pragma once
// The physics of one world: its bodies, colliders, contacts and trigger pairs.
//
// Reached as World::Current().Service<PhysicsWorld>(); game code normally uses
// the Physics facade (physics.h). See physics_world.cpp for the contract of a
// step.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/broadphase.h"
#include "engine/physics/physics.h"
#include "engine/physics/shapes.h"
#include "engine/world.h"

namespace sr {

class PhysicsWorld : public WorldService, public TransformWatcher {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Physics;
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 gravity{0, -9.81f, 0};
    // Coulomb friction between a dynamic body and what it rests on.
    float friction = 0.6f;
    int solverIterations = 4;

    void PhysicsStep(float dt) override;
    void SceneUnloading() override;
    void EndFrame() override;
    void LayerChanged(GameObject& obj) override;

    // Queries -------------------------------------------------------------------
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                 RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       int layerMask,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> Overlap(const physics::Shape& shape, int layerMask,
                                   QueryTriggers triggers = QueryTriggers::Collide);

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

    // Counts, for tests and tools.
    size_t colliderCount() const { return colliderCount_; }
    size_t bodyCount() const { return bodies_.size(); }
    size_t triggerPairCount() const { return pairs_.size(); }

    // The body in charge of an object: its own or the nearest parent's.
    Rigidbody* BodyFor(const GameObject& obj) const;

private:
    // Colliders and bodies join and leave as they are enabled.
    friend class Collider;
    friend class Rigidbody;
    void Add(Collider& c);
    // `notify`: report exits of its pairs to the other sides at once.
    void Remove(Collider& c, bool notify = true);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    // A collider's switch, activation or numbers changed: look at it at the next step.
    void Wake(Collider& c);

    // TransformWatcher: a still collider's transform (or a parent) changed.
    void TransformMoved(Transform& t) override;
    void TransformGone(Transform& t) override;

    enum class BodyKind : uint8_t { None, Kinematic, Dynamic };

    // Where a collider's body lookup was made from: the objects between the
    // collider and its body (or the root), to notice re-parenting.
    static constexpr int kChainCache = 6;
    struct Slot {
        Collider* collider = nullptr;
        GameObject* object = nullptr;  // the collider's, kept for the hot loops
        const Transform* transform = nullptr;
        physics::Shape shape;
        physics::Aabb box;
        // What the shape was made from, to skip unchanged and merely moved ones.
        physics::Pose pose;
        Vec3 center{0, 0, 0};
        Vec4 params{0, 0, 0, 0};
        bool hasShape = false;
        uint32_t proxy = UINT32_MAX;  // grid proxy while active
        Rigidbody* body = nullptr;
        uint32_t bodyVersion = UINT32_MAX;
        int chainLength = -1;  // parents in chains_[slot]; -1: too deep, looked up every step
        BodyKind kind = BodyKind::None;
        bool active = false;
        bool trigger = false;
        // Looked at every step (on a body, or laid out by a RectTransform);
        // otherwise it sleeps until something wakes it.
        bool everyStep = false;
        bool woken = false;         // listed in woken_
        int32_t stillTrigger = -1;  // position in stillTriggers_, or -1
        int layer = 0;
    };
    struct BodySlot {
        Rigidbody* body = nullptr;
        std::vector<uint32_t> colliders;  // active colliders moving with it, this step
    };
    struct Pair {
        Collider* a;  // the trigger (the lower serial when both are)
        Collider* b;
        uint64_t lastStep;
        bool reported;      // the enter went out
        uint8_t sides = 0;  // which objects heard the enter: 1 = a's, 2 = b's
    };
    struct Event {
        uint64_t key;
        Collider* a;
        Collider* b;
        World::TriggerPhase phase;
        uint8_t sides = 3;  // exits: the objects that heard the enter
    };
    struct Contact {
        uint32_t own, other;  // slots
    };

    void IntegrateBodies(float dt);
    void RefreshColliders();
    void RefreshSlot(uint32_t idx);
    void Wake(uint32_t idx);
    void WakeSubtree(const GameObject& top);
    void WakeMovedTransforms();
    void SetStillTrigger(uint32_t idx, bool on);
    bool Watch(Slot& s);
    void TryPair(uint32_t t, uint32_t o);
    void ResolveContacts();
    void FindTriggerPairs();
    void DispatchEvents();
    void UpdateBody(Slot& s);
    bool Collides(int layerA, int layerB) const {
        return !((ignore_[layerA & 31] >> (layerB & 31)) & 1u);
    }
    bool Live(const Collider& c) const;
    static void Send(Collider& to, Collider& other, World::TriggerPhase phase);
    void SendExit(const Event& e);
    // World placement of a transform; `cached` reuses the last parent's
    // placement (valid while no transform moves).
    physics::Pose PoseOf(const Transform& t, bool cached);
    physics::Shape FreshShape(const Collider& c) {
        return c.ShapeFrom(PoseOf(c.transform(), true));
    }

    physics::Grid grid_;
    std::vector<uint32_t> proxySlot_;  // grid proxy -> slot
    std::vector<Slot> slots_;
    struct Chain {
        const GameObject* parents[kChainCache];
    };
    std::vector<Chain> chains_;  // per slot, read only when bodies or parents change
    std::vector<uint32_t> freeSlots_;
    size_t colliderCount_ = 0;
    std::vector<BodySlot> bodies_;
    std::unordered_map<const GameObject*, Rigidbody*> bodyByObject_;
    uint32_t bodyVersion_ = 0;
    uint32_t nextSerial_ = 1;
    uint64_t step_ = 0;
    uint32_t ignore_[32] = {};
    bool unloading_ = false;
    const Transform* poseParent_ = nullptr;
    physics::Pose parentPose_;

    std::unordered_map<uint64_t, Pair> pairs_;
    std::vector<Event> events_;
    std::vector<uint32_t> everyStep_;  // slots, in slot order
    std::vector<uint32_t> woken_;      // slots to read at the next step
    std::vector<uint32_t> walk_;
    std::vector<Transform*> moved_;        // watched transforms that changed
    std::vector<uint32_t> stillTriggers_;  // active trigger colliders without a body
    std::vector<uint32_t> movers_;         // active colliders on a body, not triggers
    std::vector<uint32_t> movingTriggers_;
    std::vector<uint32_t> candidates_;
    std::vector<Contact> contacts_;
};

}  // namespace sr
