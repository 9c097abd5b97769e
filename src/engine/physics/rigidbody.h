#pragma once
// Rigid bodies: what moves under physics.
//
// - A dynamic body falls under gravity, keeps its velocity (slowed by drag)
//   and is pushed out of the static and kinematic colliders it runs into; its
//   rotation only changes by its angular velocity or MoveRotation (contacts do
//   not spin bodies).
// - A kinematic body moves only as told: by its velocity, MovePosition and
//   MoveRotation. Forces and impulses do not affect it.
// - The transform is the body's placement: code may set it directly at any
//   time (teleport, root motion) and the next step starts from there.
// - Colliders on the body's object and on children without a body of their
//   own move with it. With two bodies on one object the newer is in charge.

#include <cstdint>
#include <optional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/types.h"

namespace sr {

class PhysicsWorld;

enum class ForceMode {
    Force,           // mass * distance / time^2, applied over the next step
    Acceleration,    // distance / time^2, over the next step, mass ignored
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, mass ignored
};

// Axes a body may not move along or turn about. Flags combine with |.
enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = 0x07,
    FreezeRotation = 0x38,
    FreezeAll = 0x3f,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint8_t(a) | uint8_t(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (uint8_t(set) & uint8_t(flag)) == uint8_t(flag);
}

// Content: a list of flag names (["FreezeRotation", "FreezePositionX"]) or
// the flags as a whole number.
template <>
struct Codec<RigidbodyConstraints> {
    static void read(const Json& j, RigidbodyConstraints& v, LoadContext& ctx);
    static void copy(RigidbodyConstraints& d, const RigidbodyConstraints& s, CloneContext&) {
        d = s;
    }
    static Json write(const RigidbodyConstraints& v);
};

class Rigidbody : public Component {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    ~Rigidbody() override;

    Vec3 velocity{0, 0, 0};         // world units per second
    Vec3 angularVelocity{0, 0, 0};  // radians per second about world axes
    float mass = 1;
    float drag = 0;  // per second; 0 keeps the velocity
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    bool freezeRotation() const {
        return HasFlag(constraints, RigidbodyConstraints::FreezeRotation);
    }
    void SetFreezeRotation(bool freeze);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddImpulse(const Vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }
    // Moves the body to the placement at the next physics step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    Vec3 position() const;
    Quat rotation() const;

    static void Describe(TypeInfo<Rigidbody>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    Vec3 acceleration_{0, 0, 0};  // from forces, for the next step
    std::optional<Vec3> targetPosition_;
    std::optional<Quat> targetRotation_;
    PhysicsWorld* world_ = nullptr;
    uint32_t slot_ = UINT32_MAX;
};

}  // namespace sr
