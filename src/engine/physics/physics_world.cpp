// The physics step: bodies, contacts and trigger pairs of one world.
//
// A step, after the FixedUpdate hooks, in this order:
//   1. Bodies move. Dynamic ones: forces, gravity and drag change the
//      velocity, then the velocity (or a MovePosition) moves them. Kinematic
//      ones move by their velocity or MovePosition only.
//   2. Colliders are read again from their transforms and the grid brought up
//      to date: every collider on a body, every step; a collider without a
//      body only when something changed it (its transform or a parent's
//      moved, it was switched on or off, its object activated or
//      deactivated, a body came or went above it, one of its own numbers or
//      its object's layer was set to a new value). Until then it sleeps in
//      the grid untouched: a still collider costs a step nothing. Disabled colliders and those of
//      inactive objects leave the grid.
//   3. Each dynamic body is pushed out of the static and kinematic solid
//      colliders it overlaps (never out of colliders in its own hierarchy);
//      the velocity into each contact is removed and friction slows the rest.
//   4. Trigger pairs are found: a trigger collider and any other collider, one
//      of them on a rigid body, not both on the same body, on layers that
//      collide. Only colliders on bodies ask the grid (or, when they are the
//      more, the still triggers ask it for them), so a step costs what moves.
//   5. Events go out, sorted by the pair's registration order (the trigger's,
//      then the other's): enter the first step a pair overlaps, stay every
//      step after, exit the step they part or either collider is disabled or
//      its object deactivated. Each event reaches the trigger's object first,
//      then the other's (World::SendTrigger).
//
// Guarantees to game code:
//   - Callbacks may add, disable or destroy colliders and bodies. An event
//     whose collider was disabled, deactivated or destroyed by an earlier
//     callback of the same step is dropped (a gate that disables itself on the
//     first entry sees no second one); a dropped enter leaves no pair behind.
//   - A collider that is destroyed ends its pairs at once: the other side gets
//     the exit right away (its own object too, if that lives on): the engine
//     may free a destroyed object's memory before the next step. During a
//     scene unload pairs end silently.
//   - Nothing here holds a raw pointer past the step except the pair table,
//     which loses a collider's entries the moment it leaves, and the list of
//     watched transforms that moved, which loses a transform as it goes.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/assert.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace sr {

namespace {
constexpr float kContactSkin = 0.05f;   // candidate search margin around a moving collider
constexpr uint64_t kRebuildEvery = 64;  // steps between full rebuilds of a moving shape

bool NonZero(const Vec3& v) {
    return v.x != 0 || v.y != 0 || v.z != 0;
}

void ApplyFreeze(RigidbodyConstraints c, Vec3& v) {
    if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) v.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) v.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0;
}

Quat Spin(const Quat& q, Vec3 w, RigidbodyConstraints c, float dt) {
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0;
    float speed = glm::length(w);
    if (speed < 1e-9f) return q;
    return glm::normalize(glm::angleAxis(speed * dt, w / speed) * q);
}
}  // namespace

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    for (Transform* t : moved_)
        if (t) t->Watch(nullptr);
    for (Slot& s : slots_)
        if (s.collider)
            for (GameObject* g = s.object; g; g = g->parent())
                if (g->transform().watcher() == this) g->transform().Watch(nullptr);
    for (Slot& s : slots_)
        if (s.collider) {
            s.collider->world_ = nullptr;
            s.collider->slot_ = UINT32_MAX;
        }
    for (BodySlot& b : bodies_) {
        b.body->world_ = nullptr;
        b.body->slot_ = UINT32_MAX;
    }
}

// Membership ---------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
    SR_ASSERT(!c.world_, "collider added to physics twice: remove it before adding it again");
    uint32_t idx;
    if (!freeSlots_.empty()) {
        idx = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        idx = uint32_t(slots_.size());
        slots_.emplace_back();
        chains_.emplace_back();
    }
    slots_[idx] = Slot{};
    slots_[idx].collider = &c;
    slots_[idx].object = &c.gameObject();
    slots_[idx].transform = &c.transform();
    c.world_ = this;
    c.slot_ = idx;
    c.serial_ = nextSerial_++;
    ++colliderCount_;
    Wake(idx);
}

void PhysicsWorld::Remove(Collider& c, bool notify) {
    if (c.world_ != this) return;
    uint32_t idx = c.slot_;
    if (slots_[idx].proxy != UINT32_MAX) grid_.Remove(slots_[idx].proxy);
    SetStillTrigger(idx, false);
    slots_[idx] = Slot{};
    freeSlots_.push_back(idx);
    c.world_ = nullptr;
    c.slot_ = UINT32_MAX;
    --colliderCount_;

    std::vector<Event> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        const Pair& p = it->second;
        if (p.a == &c || p.b == &c) {
            if (p.reported)
                exits.push_back({it->first, p.a, p.b, World::TriggerPhase::Exit, p.sides});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    if (!notify || unloading_) return;
    std::sort(exits.begin(), exits.end(),
              [](const Event& x, const Event& y) { return x.key < y.key; });
    for (const Event& e : exits) SendExit(e);
}

void PhysicsWorld::Add(Rigidbody& b) {
    SR_ASSERT(!b.world_, "rigid body added to physics twice: remove it before adding it again");
    b.world_ = this;
    b.slot_ = uint32_t(bodies_.size());
    bodies_.push_back({&b, {}});
    // The newest body on an object is in charge of it (a body added at run time
    // to an object that has one already takes over until it is removed).
    bodyByObject_[&b.gameObject()] = &b;
    ++bodyVersion_;
    // Still colliders under it move with it from now on.
    WakeSubtree(b.gameObject());
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (b.world_ != this) return;
    uint32_t idx = b.slot_;
    if (idx + 1 != bodies_.size()) {
        bodies_[idx] = std::move(bodies_.back());
        bodies_[idx].body->slot_ = idx;
    }
    bodies_.pop_back();
    b.world_ = nullptr;
    b.slot_ = UINT32_MAX;
    auto it = bodyByObject_.find(&b.gameObject());
    if (it != bodyByObject_.end() && it->second == &b) {
        bodyByObject_.erase(it);
        // The newest of any other bodies on the object takes over.
        Rigidbody* next = nullptr;
        for (Rigidbody* other : b.gameObject().GetComponents<Rigidbody>())
            if (other != &b && other->world_ == this) next = other;
        if (next) bodyByObject_[&b.gameObject()] = next;
    }
    // Every collider looks its body up again before the next use.
    ++bodyVersion_;
}

// Sleepers ----------------------------------------------------------------------

void PhysicsWorld::Wake(uint32_t idx) {
    Slot& s = slots_[idx];
    if (s.woken) return;
    s.woken = true;
    woken_.push_back(idx);
}

void PhysicsWorld::Wake(Collider& c) {
    if (c.world_ == this) Wake(c.slot_);
}

void PhysicsWorld::WakeSubtree(const GameObject& top) {
    std::vector<const GameObject*> stack{&top};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        for (auto& comp : g->components())
            if (auto* c = dynamic_cast<Collider*>(comp.get())) Wake(*c);
        for (auto& ch : g->children()) stack.push_back(ch.get());
    }
}

void PhysicsWorld::TransformMoved(Transform& t) {
    moved_.push_back(&t);
}

void PhysicsWorld::TransformGone(Transform& t) {
    for (Transform*& m : moved_)
        if (m == &t) m = nullptr;
}

void PhysicsWorld::WakeMovedTransforms() {
    // The colliders read again re-watch their own chains (Watch).
    for (Transform* t : moved_)
        if (t) {
            t->Watch(nullptr);
            WakeSubtree(t->gameObject());
        }
    moved_.clear();
}

void PhysicsWorld::LayerChanged(GameObject& obj) {
    for (auto& comp : obj.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get())) Wake(*c);
}

bool PhysicsWorld::Watch(Slot& s) {
    bool laidOut = false;
    for (GameObject* g = s.object; g; g = g->parent()) {
        Transform& t = g->transform();
        laidOut = laidOut || t.rect;
        if (t.watcher() != this) t.Watch(this);
    }
    // A RectTransform places its object from the canvas, without telling.
    return laidOut;
}

void PhysicsWorld::SetStillTrigger(uint32_t idx, bool on) {
    Slot& s = slots_[idx];
    if (on == (s.stillTrigger >= 0)) return;
    if (on) {
        s.stillTrigger = int32_t(stillTriggers_.size());
        stillTriggers_.push_back(idx);
        return;
    }
    uint32_t last = stillTriggers_.back();
    stillTriggers_[size_t(s.stillTrigger)] = last;
    slots_[last].stillTrigger = s.stillTrigger;
    stillTriggers_.pop_back();
    s.stillTrigger = -1;
}

void PhysicsWorld::SceneUnloading() {
    unloading_ = true;
}

void PhysicsWorld::EndFrame() {
    unloading_ = false;
}

// The step -----------------------------------------------------------------------

void PhysicsWorld::PhysicsStep(float dt) {
    unloading_ = false;
    ++step_;
    IntegrateBodies(dt);
    RefreshColliders();
    ResolveContacts();
    FindTriggerPairs();
    DispatchEvents();
}

void PhysicsWorld::IntegrateBodies(float dt) {
    for (BodySlot& bs : bodies_) {
        Rigidbody& b = *bs.body;
        // Kinematic bodies at rest (the bills of a stack) have nothing to do.
        if (b.isKinematic && !b.targetPosition_ && !b.targetRotation_ && !NonZero(b.velocity) &&
            !NonZero(b.angularVelocity))
            continue;
        if (!b.gameObject().activeInHierarchy()) continue;
        Transform& t = b.transform();
        if (!b.isKinematic) {
            Vec3 v = b.velocity + b.acceleration_ * dt;
            if (b.useGravity) v += gravity * dt;
            if (b.drag > 0) v *= 1.0f / (1.0f + b.drag * dt);
            ApplyFreeze(b.constraints, v);
            b.velocity = v;
            if (b.angularDrag > 0) b.angularVelocity *= 1.0f / (1.0f + b.angularDrag * dt);
        }
        b.acceleration_ = Vec3(0);
        if (b.targetPosition_) {
            t.SetPosition(*b.targetPosition_);
            b.targetPosition_.reset();
        } else if (NonZero(b.velocity)) {
            t.SetPosition(t.position() + b.velocity * dt);
        }
        if (b.targetRotation_) {
            t.SetRotation(*b.targetRotation_);
            b.targetRotation_.reset();
        } else if (NonZero(b.angularVelocity)) {
            t.SetRotation(Spin(t.rotation(), b.angularVelocity, b.constraints, dt));
        }
    }
}

void PhysicsWorld::UpdateBody(Slot& s) {
    const GameObject* self = s.object;
    Chain& chain = chains_[size_t(&s - slots_.data())];
    bool valid = s.bodyVersion == bodyVersion_ && s.chainLength >= 0;
    if (valid) {
        const GameObject* g = self;
        for (int i = 0; i < s.chainLength && valid; ++i) {
            g = g->parent();
            valid = g == chain.parents[i];
        }
        // Without a body the chain ends at a root, which must still be one.
        if (valid && !s.body) valid = g->parent() == nullptr;
    }
    if (!valid) {
        s.body = nullptr;
        int depth = 0;
        for (const GameObject* g = self; g;) {
            auto it = bodyByObject_.find(g);
            if (it != bodyByObject_.end()) {
                s.body = it->second;
                break;
            }
            g = g->parent();
            if (g && depth < kChainCache) chain.parents[depth] = g;
            if (g) ++depth;
        }
        s.chainLength = depth <= kChainCache ? depth : -1;
        s.bodyVersion = bodyVersion_;
    }
    s.kind =
        !s.body ? BodyKind::None : (s.body->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic);
}

void PhysicsWorld::RefreshColliders() {
    poseParent_ = nullptr;  // bodies have moved
    for (BodySlot& bs : bodies_) bs.colliders.clear();
    WakeMovedTransforms();
    // This step reads the every-step colliders and the woken ones, in slot
    // order (the grid and the contacts see them in a stable order).
    std::sort(woken_.begin(), woken_.end());
    walk_.clear();
    std::merge(everyStep_.begin(), everyStep_.end(), woken_.begin(), woken_.end(),
               std::back_inserter(walk_));
    walk_.erase(std::unique(walk_.begin(), walk_.end()), walk_.end());
    for (uint32_t idx : woken_) slots_[idx].woken = false;
    woken_.clear();
    everyStep_.clear();
    movers_.clear();
    movingTriggers_.clear();
    for (uint32_t idx : walk_) {
        Slot& s = slots_[idx];
        if (!s.collider) continue;
        RefreshSlot(idx);
        if (s.everyStep) everyStep_.push_back(idx);
        if (!s.active || !s.body) continue;
        bodies_[s.body->slot_].colliders.push_back(idx);
        (s.trigger ? movingTriggers_ : movers_).push_back(idx);
    }
}

void PhysicsWorld::RefreshSlot(uint32_t idx) {
    Slot& s = slots_[idx];
    Collider& c = *s.collider;
    s.active = c.enabled_ && s.object->activeInHierarchy();
    if (!s.active) {
        if (s.proxy != UINT32_MAX) grid_.Remove(s.proxy);
        s.proxy = UINT32_MAX;
        s.everyStep = false;
        SetStillTrigger(idx, false);
        return;
    }
    UpdateBody(s);
    s.trigger = c.isTrigger();
    s.layer = s.object->layer();

    physics::Pose pose = PoseOf(*s.transform, true);
    Vec4 params = c.ShapeParams();
    bool moved = true;
    // Most colliders either stand still or are carried along without
    // turning (a stack of bills in a running character's hand): then the
    // shape only shifts. Every so often it is rebuilt to shed rounding.
    if (s.hasShape && params == s.params && c.center() == s.center &&
        pose.rotation == s.pose.rotation && pose.scale == s.pose.scale &&
        (step_ + idx) % kRebuildEvery != 0) {
        Vec3 d = pose.position - s.pose.position;
        moved = NonZero(d);
        s.shape.center += d;
        s.box = s.box.Moved(d);
    } else {
        s.shape = c.ShapeFrom(pose);
        s.box = s.shape.Bounds();
    }
    s.pose = pose;
    s.params = params;
    s.center = c.center();
    s.hasShape = true;
    const auto kind = s.body ? physics::Grid::kMoving : physics::Grid::kStill;
    if (s.proxy == UINT32_MAX) {
        s.proxy = grid_.Add(s.box, kind);
        if (proxySlot_.size() <= s.proxy) proxySlot_.resize(s.proxy + 1);
        proxySlot_[s.proxy] = idx;
    } else if (grid_.kind(s.proxy) != kind) {
        grid_.SetKind(s.proxy, kind, s.box);
    } else if (moved) {
        grid_.Move(s.proxy, s.box);
    }
    s.everyStep = s.body || Watch(s);
    SetStillTrigger(idx, !s.body && s.trigger);
}

void PhysicsWorld::ResolveContacts() {
    for (BodySlot& bs : bodies_) {
        Rigidbody& b = *bs.body;
        if (b.isKinematic || bs.colliders.empty()) continue;
        const Transform& bodyTransform = b.transform();
        contacts_.clear();
        for (uint32_t own : bs.colliders) {
            const Slot& s = slots_[own];
            if (s.trigger) continue;
            candidates_.clear();
            grid_.Query(s.box.Inflated(kContactSkin), physics::Grid::kAnyMask,
                        [this](uint32_t proxy) { candidates_.push_back(proxySlot_[proxy]); });
            std::sort(candidates_.begin(), candidates_.end());
            for (uint32_t other : candidates_) {
                const Slot& o = slots_[other];
                if (!o.active) continue;
                if (o.trigger || o.kind == BodyKind::Dynamic || !Collides(s.layer, o.layer))
                    continue;
                // Pushing a body out of its own parts would never end.
                if (o.transform->IsChildOf(bodyTransform)) continue;
                contacts_.push_back({own, other});
            }
        }
        if (contacts_.empty()) continue;

        Vec3 delta(0), v = b.velocity;
        for (int iter = 0; iter < solverIterations; ++iter) {
            bool any = false;
            for (const Contact& ct : contacts_) {
                physics::Shape moved = slots_[ct.own].shape;
                moved.center += delta;
                physics::Penetration p;
                if (!physics::Penetrate(moved, slots_[ct.other].shape, p)) continue;
                any = true;
                Vec3 push = p.normal * p.depth;
                ApplyFreeze(b.constraints, push);
                delta += push;
                float vn = glm::dot(v, p.normal);
                if (vn < 0) {
                    v -= p.normal * vn;
                    Vec3 vt = v - p.normal * glm::dot(v, p.normal);
                    float speed = glm::length(vt), slow = friction * -vn;
                    v -= speed <= slow ? vt : vt * (slow / speed);
                }
            }
            if (!any) break;
        }
        ApplyFreeze(b.constraints, v);
        b.velocity = v;
        if (!NonZero(delta)) continue;
        Transform& t = b.transform();
        t.SetPosition(t.position() + delta);
        for (uint32_t idx : bs.colliders) {
            Slot& s = slots_[idx];
            s.shape.center += delta;
            s.pose.position += delta;
            s.box = s.box.Moved(delta);
            grid_.Move(s.proxy, s.box);
        }
    }
}

void PhysicsWorld::TryPair(uint32_t t, uint32_t o) {
    const Slot& ts = slots_[t];
    const Slot& os = slots_[o];
    if (!ts.body && !os.body) return;
    if (ts.body && ts.body == os.body) return;
    if (!Collides(ts.layer, os.layer)) return;
    if (!physics::Overlap(ts.shape, os.shape)) return;
    uint64_t key = (uint64_t(ts.collider->serial_) << 32) | os.collider->serial_;
    auto [it, fresh] = pairs_.try_emplace(key, Pair{ts.collider, os.collider, step_, false});
    if (fresh) {
        events_.push_back({key, ts.collider, os.collider, World::TriggerPhase::Enter});
    } else {
        it->second.lastStep = step_;
        if (it->second.reported)
            events_.push_back({key, ts.collider, os.collider, World::TriggerPhase::Stay});
    }
}

void PhysicsWorld::FindTriggerPairs() {
    auto collect = [this](const physics::Aabb& box, int kinds) {
        candidates_.clear();
        grid_.Query(box, kinds,
                    [this](uint32_t proxy) { candidates_.push_back(proxySlot_[proxy]); });
    };
    // Colliders on bodies against the still triggers, asked from the side
    // with fewer colliders (a stack of bills among a few gates: the gates).
    if (movers_.size() <= stillTriggers_.size()) {
        for (uint32_t m : movers_) {
            collect(slots_[m].box, physics::Grid::kStillMask);
            for (uint32_t t : candidates_)
                if (slots_[t].active && slots_[t].trigger) TryPair(t, m);
        }
    } else {
        for (uint32_t t : stillTriggers_) {
            const Slot& ts = slots_[t];
            if (!ts.active || !ts.trigger || ts.body) continue;
            collect(ts.box, physics::Grid::kMovingMask);
            for (uint32_t m : candidates_)
                if (!slots_[m].trigger) TryPair(t, m);
        }
    }
    // Triggers on bodies against everything. Two triggers meet once, from
    // the side of the older one.
    for (uint32_t t : movingTriggers_) {
        collect(slots_[t].box, physics::Grid::kAnyMask);
        const uint32_t serial = slots_[t].collider->serial_;
        for (uint32_t o : candidates_) {
            if (o == t) continue;
            const Slot& os = slots_[o];
            if (!os.active) continue;
            if (!os.trigger)
                TryPair(t, o);
            else if (os.collider->serial_ > serial)
                TryPair(t, o);
            else if (!os.body)  // an older still trigger: it never asks
                TryPair(o, t);
        }
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.lastStep == step_) {
            ++it;
            continue;
        }
        if (it->second.reported)
            events_.push_back({it->first, it->second.a, it->second.b, World::TriggerPhase::Exit,
                               it->second.sides});
        it = pairs_.erase(it);
    }
}

Rigidbody* PhysicsWorld::BodyFor(const GameObject& obj) const {
    for (const GameObject* g = &obj; g; g = g->parent()) {
        auto it = bodyByObject_.find(g);
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

bool PhysicsWorld::Live(const Collider& c) const {
    return c.world_ == this && c.alive() && c.enabled_ && c.gameObject().activeInHierarchy() &&
           !IsDestroyPending(c);
}

void PhysicsWorld::Send(Collider& to, Collider& other, World::TriggerPhase phase) {
    GameObject& g = to.gameObject();
    if (!g.alive() || !g.world()) return;
    g.world()->SendTrigger(detail::EngineKey{}, g, other, phase);
}

void PhysicsWorld::SendExit(const Event& e) {
    if (e.sides & 1) Send(*e.a, *e.b, World::TriggerPhase::Exit);
    if (e.sides & 2) Send(*e.b, *e.a, World::TriggerPhase::Exit);
}

void PhysicsWorld::DispatchEvents() {
    if (events_.empty()) return;
    std::sort(events_.begin(), events_.end(),
              [](const Event& x, const Event& y) { return x.key < y.key; });
    // Callbacks never add events, but keep the walk off the member anyway.
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& e : events) {
        if (e.phase == World::TriggerPhase::Exit) {
            SendExit(e);
            continue;
        }
        // A callback earlier in this walk may have ended the pair (destroyed a
        // collider, which sent the exits already) or switched a side off.
        auto it = pairs_.find(e.key);
        if (it == pairs_.end()) continue;
        if (e.phase == World::TriggerPhase::Stay && !it->second.reported) continue;
        if (!Live(*e.a) || !Live(*e.b)) {
            if (e.phase == World::TriggerPhase::Enter) pairs_.erase(it);  // never began
            continue;
        }
        it->second.reported = true;
        it->second.sides |= 1;
        Send(*e.a, *e.b, e.phase);
        // The callback may have ended the pair; the other side then hears
        // nothing of it (and no exit either).
        it = pairs_.find(e.key);
        if (it == pairs_.end()) continue;
        it->second.sides |= 2;
        Send(*e.b, *e.a, e.phase);
    }
    events.clear();
    events_.swap(events);
}

// Queries ------------------------------------------------------------------------

namespace {
const Transform* ParentOf(const Transform& t) {
    const GameObject* p = t.gameObject().parent();
    return p ? &p->transform() : nullptr;
}

physics::Pose FullPose(const Transform& t) {
    // A transform laid out by a RectTransform knows its own placement.
    if (t.rect) return {t.position(), t.rotation(), t.lossyScale()};
    const Transform* parent = ParentOf(t);
    if (!parent) return {t.localPosition(), t.localRotation(), t.localScale()};
    return physics::Pose::Compose(FullPose(*parent), t.localPosition(), t.localRotation(),
                                  t.localScale());
}
}  // namespace

physics::Pose PhysicsWorld::PoseOf(const Transform& t, bool cached) {
    const Transform* parent = ParentOf(t);
    if (!parent || t.rect) return FullPose(t);
    // Bills of one stack share their parent: its placement is worked out once.
    if (!cached || parent != poseParent_) {
        parentPose_ = FullPose(*parent);
        poseParent_ = parent;
    }
    return physics::Pose::Compose(parentPose_, t.localPosition(), t.localRotation(),
                                  t.localScale());
}

namespace {
// The colliders a query looks at: live, on the mask's layers, triggers when asked.
bool RayCandidate(const Collider* c, const LayerMask& mask, QueryTriggers triggers) {
    return c && c->enabled() && c->gameObject().activeInHierarchy() &&
           mask.Contains(c->gameObject().layer()) &&
           !(triggers == QueryTriggers::Ignore && c->isTrigger());
}
}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           int layerMask, RaycastHit& hit, QueryTriggers triggers) {
    poseParent_ = nullptr;  // anything may have moved since the last query
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return false;
    Vec3 dir = direction / len;
    Vec3 inv = 1.0f / dir;
    LayerMask mask(layerMask);
    bool found = false;
    float best = maxDistance;
    for (const Slot& s : slots_) {
        if (!RayCandidate(s.collider, mask, triggers)) continue;
        Collider& c = *s.collider;
        physics::Shape shape = FreshShape(c);
        if (!physics::RaycastAabb(shape.Bounds(), origin, inv, best)) continue;
        float t;
        Vec3 n;
        if (!physics::RaycastShape(shape, origin, dir, best, t, n)) continue;
        if (found && t >= best) continue;
        found = true;
        best = t;
        hit.point = origin + dir * t;
        hit.normal = n;
        hit.distance = t;
        hit.collider = &c;
    }
    return found;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggers triggers) {
    poseParent_ = nullptr;  // anything may have moved since the last query
    std::vector<RaycastHit> hits;
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return hits;
    Vec3 dir = direction / len;
    Vec3 inv = 1.0f / dir;
    LayerMask mask(layerMask);
    for (const Slot& s : slots_) {
        if (!RayCandidate(s.collider, mask, triggers)) continue;
        Collider& c = *s.collider;
        physics::Shape shape = FreshShape(c);
        if (!physics::RaycastAabb(shape.Bounds(), origin, inv, maxDistance)) continue;
        float t;
        Vec3 n;
        if (!physics::RaycastShape(shape, origin, dir, maxDistance, t, n)) continue;
        hits.push_back({origin + dir * t, n, t, &c});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->serial_ < y.collider->serial_;
    });
    return hits;
}

std::vector<Collider*> PhysicsWorld::Overlap(const physics::Shape& shape, int layerMask,
                                             QueryTriggers triggers) {
    poseParent_ = nullptr;  // anything may have moved since the last query
    std::vector<Collider*> out;
    physics::Aabb box = shape.Bounds();
    LayerMask mask(layerMask);
    for (const Slot& s : slots_) {
        if (!RayCandidate(s.collider, mask, triggers)) continue;
        Collider& c = *s.collider;
        physics::Shape other = FreshShape(c);
        if (!other.Bounds().Overlaps(box) || !physics::Overlap(shape, other)) continue;
        out.push_back(&c);
    }
    std::sort(out.begin(), out.end(),
              [](const Collider* x, const Collider* y) { return x->serial_ < y->serial_; });
    return out;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    SR_ASSERT(layer1 >= 0 && layer1 < 32 && layer2 >= 0 && layer2 < 32,
              "layers are 0 to 31: check the layer numbers passed in");
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return;
    if (ignore) {
        ignore_[layer1] |= 1u << layer2;
        ignore_[layer2] |= 1u << layer1;
    } else {
        ignore_[layer1] &= ~(1u << layer2);
        ignore_[layer2] &= ~(1u << layer1);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return false;
    return (ignore_[layer1] >> layer2) & 1u;
}

}  // namespace sr
