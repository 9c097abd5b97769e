// Walking by stick.
//
// - Every frame (unless AutoWalk) the stick's two values are read and the
//   animation bool "IsMoving" says whether they leave the dead zone of 0.15.
// - Every physics step the character turns turnSmoothing % of the way toward
//   the stick's direction (only when moving) and its velocity becomes its own
//   facing x the stick's deflection x 2 x the walking-speed upgrade: speed
//   follows the stick, direction follows the facing; releasing the stick
//   stops it at once.
// - "Forward" is the camera's view flattened onto the ground. A camera
//   looking straight down has no such view: its up axis (the top of the
//   screen) serves instead, and the world's +z when that is flat too.
// - Only while the stick is on screen: before the store opens the runner's
//   own movement owns the body, and when the stick goes away the character
//   stops.

#include "store/basic_behaviour.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/input/joystick.h"
#include "engine/physics/rigidbody.h"
#include "store/upgrading.h"

namespace sr {

SR_COMPONENT(BasicBehaviour);

namespace {
constexpr float kDeadZone = 0.15f;
constexpr float kTopSpeed = 2;  // units per second at full deflection
constexpr float kFlat = 1e-4f;  // below this a direction on the ground is no direction

// `d` laid on the ground and normalised; false when it has no length there.
bool Flatten(Vec3 d, Vec3& out) {
    d.y = 0;
    const float len = glm::length(d);
    if (!(len > kFlat)) return false;
    out = d / len;
    return true;
}
}  // namespace

void BasicBehaviour::Describe(TypeInfo<BasicBehaviour>& t) {
    t.field("playerCamera", &BasicBehaviour::playerCamera)
        .field("joystick", &BasicBehaviour::joystick)
        .field("turnSmoothing", &BasicBehaviour::turnSmoothing)
        .field("AutoWalk", &BasicBehaviour::AutoWalk)
        .field("anim", &BasicBehaviour::anim)
        .method("Setup", &BasicBehaviour::Setup);
}

void BasicBehaviour::Awake() {
    rBody = GetComponent<Rigidbody>();
}

void BasicBehaviour::Setup() {
    AutoWalk = false;
    if (anim) anim->SetTrigger("Walking");
}

bool BasicBehaviour::Driving() const {
    return joystick && joystick->gameObject().activeInHierarchy();
}

bool BasicBehaviour::IsMoving() const {
    Vec2 stick(h, v);
    const float len = glm::length(stick);
    if (len > 1) stick /= len;
    return glm::length(stick) > kDeadZone;
}

void BasicBehaviour::Update() {
    if (AutoWalk || !Driving()) return;
    h = joystick->Horizontal();
    v = joystick->Vertical();
    if (anim) anim->SetBool("IsMoving", IsMoving());
}

void BasicBehaviour::RotationInput(float horizontal, float vertical) {
    if (AutoWalk) {
        forward = Vec3(0, 0, 1);
    } else {
        Vec3 view(0, 0, 1);
        if (playerCamera && !Flatten(playerCamera->forward(), view) &&
            !Flatten(playerCamera->up(), view))
            view = Vec3(0, 0, 1);
        forward = view;
    }
    right = Vec3(forward.z, 0, -forward.x);
    targetDirection = forward * vertical + right * horizontal;
    if (glm::length(targetDirection) <= kFlat) return;  // newRot keeps its last value
    const Quat from = rBody ? rBody->rotation() : transform().rotation();
    newRot = math::Slerp(from, math::LookRotation(targetDirection, Vec3(0, 1, 0)),
                         turnSmoothing / 100.0f);
}

void BasicBehaviour::FixedUpdate() {
    if (!Driving()) {
        // The stick went off screen (the store closed): the character stops
        // where it is instead of sliding on.
        if (drove_ && rBody) rBody->velocity = Vec3(0, rBody->velocity.y, 0);
        drove_ = false;
        return;
    }
    drove_ = true;
    RotationInput(h, v);
    if (!rBody) return;
    if (IsMoving()) rBody->MoveRotation(newRot);
    rBody->velocity =
        transform().forward() * glm::length(Vec3(h, 0, v)) * kTopSpeed * WalkSpeedFactor();
}

}  // namespace sr
