// Door hinges (see door_hinge.h).

#include "store/door_hinge.h"

#include "engine/anim/animator.h"

namespace sr {

// Reads the animator's state on layer 0 in each late update and sets the door's whole local
// rotation from it.
SR_COMPONENT(DoorHinge);

void DoorHinge::Describe(TypeInfo<DoorHinge>& t) {
    t.field("Anim", &DoorHinge::Anim).field("openAngle", &DoorHinge::openAngle);
}

float DoorHinge::AngleFor(const std::string& state, float normalizedTime, float openAngle) {
    const float k = math::Clamp(normalizedTime, 0.0f, 1.0f);
    // Smoothstep, slow at both ends: k = 0.25 gives 0.156, so a door opening to 100 degrees stands
    // at about 15.6.
    const float eased = k * k * (3 - 2 * k);
    if (state == "Open") return openAngle;
    if (state == "Opening") return openAngle * eased;
    if (state == "Closing") return openAngle * (1 - eased);
    return 0;
}

void DoorHinge::LateUpdate() {
    if (!Anim) return;
    const float angle = AngleFor(Anim->currentStateName(0), Anim->normalizedTime(0), openAngle);
    transform().SetLocalRotation(math::Euler(0, angle, 0));
}

}  // namespace sr
