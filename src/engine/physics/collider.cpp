// Collider components: their shapes in world space and how they join the
// physics world.
//
// - A collider joins the world's physics when it awakes (created on an active
//   object, or its object's first activation) and leaves it when destroyed;
//   leaving ends its trigger pairs with an exit to the other side at once.
// - Shapes follow the transform's (lossy) scale: boxes per axis, spheres by
//   the largest axis, capsules by their own axis for the length and the
//   largest other axis for the radius.

#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace sr {

Collider::~Collider() {
    // Normally gone already (OnDestroy); this covers a world torn down first.
    if (world_) world_->Remove(*this, false);
}

void Collider::Awake() {
    if (world_) return;
    World* w = gameObject().world();
    if (!w) w = World::CurrentOrNull();
    if (w) w->Service<PhysicsWorld>().Add(*this);
}

void Collider::SetTrigger(bool trigger) {
    Change(isTrigger_, trigger);
}

void Collider::SetCenter(const Vec3& center) {
    Change(center_, center);
}

void Collider::ShapeChanged() {
    if (world_) world_->Wake(*this);
}

void Collider::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (world_) world_->Wake(*this);
}

void Collider::OnEnable() {
    if (world_) world_->Wake(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Wake(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_) return world_->BodyFor(gameObject());
    // Not in a physics world (an inactive object): the newest live body up the
    // hierarchy, as the world would pick it.
    for (const GameObject* g = &gameObject(); g; g = g->parent()) {
        Rigidbody* found = nullptr;
        for (Rigidbody* b : g->GetComponents<Rigidbody>())
            if (b->alive()) found = b;
        if (found) return found;
    }
    return nullptr;
}

physics::Shape Collider::WorldShape() const {
    const Transform& t = transform();
    return ShapeFrom({t.position(), t.rotation(), t.lossyScale()});
}

physics::Shape BoxCollider::ShapeFrom(const physics::Pose& pose) const {
    return physics::Shape::Box(pose.Point(center()), glm::mat3_cast(pose.rotation),
                               glm::abs(size_ * pose.scale) * 0.5f);
}

physics::Shape SphereCollider::ShapeFrom(const physics::Pose& pose) const {
    Vec3 s = glm::abs(pose.scale);
    return physics::Shape::Sphere(pose.Point(center()),
                                  std::abs(radius_) * std::max({s.x, s.y, s.z}));
}

physics::Shape CapsuleCollider::ShapeFrom(const physics::Pose& pose) const {
    Vec3 s = glm::abs(pose.scale);
    int axis = int(direction_);
    float r = std::abs(radius_) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float half = std::max(std::abs(height_) * s[axis] * 0.5f - r, 0.0f);
    Vec3 c = pose.Point(center());
    Vec3 dir = glm::mat3_cast(pose.rotation)[axis];
    return physics::Shape::Capsule(c - dir * half, c + dir * half, r);
}

void BoxCollider::Describe(TypeInfo<BoxCollider>& t) {
    DescribeCommon(t);
    t.field("size", &BoxCollider::size_);
}

void SphereCollider::Describe(TypeInfo<SphereCollider>& t) {
    DescribeCommon(t);
    t.field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::Describe(TypeInfo<CapsuleCollider>& t) {
    DescribeCommon(t);
    t.field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}

SR_COMPONENT(BoxCollider);
SR_COMPONENT(SphereCollider);
SR_COMPONENT(CapsuleCollider);

}  // namespace sr
