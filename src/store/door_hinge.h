#pragma once
// Swings a door about its hinge by the door animator's state: shut in
// "Closed", turned by openAngle degrees in "Open", and in between while
// "Opening" or "Closing" plays.

#include "engine/engine.h"

namespace sr {

class Animator;

class DoorHinge : public Behaviour {
public:
    Ref<Animator> Anim;
    float openAngle = 100;  // degrees about the hinge's up axis when open

    // The door's angle for an animator state and its normalised time.
    static float AngleFor(const std::string& state, float normalizedTime, float openAngle);

    static void Describe(TypeInfo<DoorHinge>& t);

protected:
    int frameHooks() const override { return kLateUpdateHook; }
    void LateUpdate() override;
};

}  // namespace sr
