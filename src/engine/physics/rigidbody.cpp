// Rigid body components: what game code sets on a body, kept until the next
// physics step moves it (PhysicsWorld).
//
// - Impulses and velocity changes apply to the velocity at once; forces and
//   accelerations add up and apply over the next step.
// - Kinematic bodies ignore forces of every kind.

#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace sr {

namespace {
struct FlagName {
    const char* name;
    RigidbodyConstraints flag;
};
// The first six entries must stay the single-bit flags, because write() walks only indices 0 to 5.
// The combined names after them are accepted by read() alone.
constexpr FlagName kFlagNames[] = {
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};
}  // namespace

// Accepts a whole number or a list of names. v is assigned only once the input has passed its
// checks, and an empty list gives None.
void Codec<RigidbodyConstraints>::read(const Json& j, RigidbodyConstraints& v, LoadContext& ctx) {
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        // Checked at full width, before narrowing to uint8_t, where 257 would wrap to 1 and pass
        // as FreezePositionX.
        if (x < 0 || x > int64_t(RigidbodyConstraints::FreezeAll))
            ctx.Expected("constraint flags from 0 to 63", j);
        v = RigidbodyConstraints(uint8_t(x));
        return;
    }
    std::string names;
    for (auto& f : kFlagNames) names += (names.empty() ? "" : ", ") + std::string(f.name);
    if (!j.is_array()) ctx.Expected("a list of constraints (" + names + ")", j);
    auto out = RigidbodyConstraints::None;
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope scope(ctx, i);
        const FlagName* found = nullptr;
        // An entry that is not a string leaves found null, so it gets the same message as an
        // unknown name.
        if (j[i].is_string())
            for (auto& f : kFlagNames)
                if (j[i].get<std::string>() == f.name) found = &f;
        if (!found) ctx.Expected("one of " + names, j[i]);
        // Flags are ORed, so repeated or overlapping names do no harm.
        out = out | found->flag;
    }
    v = out;
}

// Combined flags come out as their single axes: 0x07 is written as the three FreezePosition names,
// which read() joins back to 0x07.
Json Codec<RigidbodyConstraints>::write(const RigidbodyConstraints& v) {
    Json a = Json::array();
    for (int i = 0; i < 6; ++i)
        if (HasFlag(v, kFlagNames[i].flag)) a.push_back(kFlagNames[i].name);
    return a;
}

// PhysicsWorld keeps raw pointers to its bodies, so one that is still registered has to leave
// before its memory goes.
Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

// A body already in a world is not added twice. With neither an object world nor a current one, it
// stays unregistered and world_ stays null.
void Rigidbody::Awake() {
    if (world_) return;
    World* w = gameObject().world();
    if (!w) w = World::CurrentOrNull();
    if (w) w->Service<PhysicsWorld>().Add(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(*this);
}

// Clears all three rotation bits first and leaves the position bits alone: 0x0a becomes 0x3a when
// freezing and 0x02 when releasing.
void Rigidbody::SetFreezeRotation(bool freeze) {
    auto bits = uint8_t(constraints) & ~uint8_t(RigidbodyConstraints::FreezeRotation);
    if (freeze) bits |= uint8_t(RigidbodyConstraints::FreezeRotation);
    constraints = RigidbodyConstraints(bits);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps the division finite for a zero or negative mass. With mass 2, a Force of 10
    // adds 5 to acceleration_ and an Impulse of 10 adds 5 to velocity.
    float invMass = 1.0f / std::max(mass, 1e-6f);
    switch (mode) {
        case ForceMode::Force:
            acceleration_ += force * invMass;
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            break;
        case ForceMode::Impulse:
            velocity += force * invMass;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

// Only stores the target: position() still returns the transform's old value until then, and a
// later call replaces an earlier one.
void Rigidbody::MovePosition(const Vec3& position) {
    targetPosition_ = position;
}
void Rigidbody::MoveRotation(const Quat& rotation) {
    targetRotation_ = glm::normalize(rotation);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}

void Rigidbody::Describe(TypeInfo<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints);
}

SR_COMPONENT(Rigidbody);

}  // namespace sr
