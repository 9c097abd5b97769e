#pragma once
// Colliders: the shapes bodies rest on and the volumes triggers watch.
//
// - A collider belongs to the rigid body on its own object or on the nearest
//   parent; without one it is static. It moves with its transform.
// - A collider takes part in physics while it is enabled and its object is
//   active; it joins the physics world when it is created on an active object
//   (or first activated) and leaves it when destroyed.
// - Trigger colliders never push anything; they report enter, stay and exit
//   to the behaviours of both objects (see PhysicsWorld).
// - Its numbers (trigger or not, centre, size, radius, height, axis) are set
//   through setters, which tell the physics world: a collider that does not
//   change costs a step nothing.

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/shapes.h"
#include "engine/types.h"

namespace sr {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    const Vec3& center() const { return center_; }  // in the object's local space
    void SetCenter(const Vec3& center);

    bool enabled() const { return enabled_; }
    // A disabled collider ends its trigger pairs (with an exit) at the next
    // physics step and is not reported again in the current one.
    void SetEnabled(bool e);

    // The rigid body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds as of now.
    physics::Aabb bounds() const { return WorldShape().Bounds(); }
    // World-space shape as of now.
    physics::Shape WorldShape() const;
    // The shape for a given world placement of the collider's object.
    virtual physics::Shape ShapeFrom(const physics::Pose& pose) const = 0;
    // The shape's own numbers besides the centre (sizes, radius, axis), so
    // the physics world can tell an unchanged shape from a changed one.
    virtual Vec4 ShapeParams() const = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // A number of the shape changed: read again at the next physics step.
    void ShapeChanged();
    // Sets `field` to `value`; a change is reported.
    template <class V>
    void Change(V& field, const V& value) {
        if (field == value) return;
        field = value;
        ShapeChanged();
    }

    template <class T>
    static void DescribeCommon(TypeInfo<T>& t) {
        t.field("enabled", &Collider::enabled_)
            .field("isTrigger", &Collider::isTrigger_)
            .field("center", &Collider::center_);
    }

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};
    bool enabled_ = true;
    PhysicsWorld* world_ = nullptr;
    uint32_t slot_ = UINT32_MAX;  // index in the physics world's collider table
    uint32_t serial_ = 0;         // registration order, for a stable event order
};

// A box of `size` around `center`, in the object's local axes and scale.
class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void SetSize(const Vec3& size) { Change(size_, size); }

    physics::Shape ShapeFrom(const physics::Pose& pose) const override;
    Vec4 ShapeParams() const override { return {size_, 0}; }
    static void Describe(TypeInfo<BoxCollider>& t);

private:
    Vec3 size_{1, 1, 1};
};

// A sphere; the object's largest scale axis scales the radius.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius) { Change(radius_, radius); }

    physics::Shape ShapeFrom(const physics::Pose& pose) const override;
    Vec4 ShapeParams() const override { return {radius_, 0, 0, 0}; }
    static void Describe(TypeInfo<SphereCollider>& t);

private:
    float radius_ = 0.5f;
};

enum class CapsuleDirection { X, Y, Z };
SR_ENUM_NAMES(CapsuleDirection, "X", "Y", "Z");

// A capsule standing along one local axis: `height` is the full length from
// cap to cap (never less than the diameter).
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius) { Change(radius_, radius); }
    float height() const { return height_; }
    void SetHeight(float height) { Change(height_, height); }
    CapsuleDirection direction() const { return direction_; }
    void SetDirection(CapsuleDirection direction) { Change(direction_, direction); }

    physics::Shape ShapeFrom(const physics::Pose& pose) const override;
    Vec4 ShapeParams() const override { return {radius_, height_, float(direction_), 0}; }
    static void Describe(TypeInfo<CapsuleCollider>& t);

private:
    float radius_ = 0.5f;
    float height_ = 2;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace sr
