#pragma once
// Walking through the store with the on-screen stick: the stick turns the
// character smoothly toward its direction (as the camera sees it) and drives
// it forward through its rigid body.

#include "engine/engine.h"

namespace sr {

class Animator;
class Joystick;
class Rigidbody;

class BasicBehaviour : public Behaviour {
public:
    Ref<Transform> playerCamera;  // its view says where "forward" is
    Ref<Joystick> joystick;
    float turnSmoothing = 1;  // percent of the remaining turn per physics step
    bool AutoWalk = false;    // the stick is not read; forward is the world's +z
    float h = 0, v = 0;       // the last stick values
    Ref<Rigidbody> rBody;     // the character's body, taken at creation
    Vec3 zeroVec{0, 0, 0};
    Ref<Animator> anim;  // gets the bool "IsMoving"
    Vec3 right{0, 0, 0}, forward{0, 0, 1}, targetDirection{0, 0, 0};
    Quat newRot{1, 0, 0, 0};

    // Clears AutoWalk and fires "Walking" (for designer-bound events).
    void Setup();
    // The stick (h, v), shortened to length 1, is out of the dead zone (0.15).
    bool IsMoving() const;
    // Works out newRot: a turnSmoothing % step toward the stick's direction.
    void RotationInput(float horizontal, float vertical);

    // The stick drives the character only while it is on screen (its object
    // active): before the store opens the runner moves by itself.
    bool Driving() const;

    static void Describe(TypeInfo<BasicBehaviour>& t);

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    bool drove_ = false;
};

}  // namespace sr
