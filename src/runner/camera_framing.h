#pragma once
// The run's camera framing: the camera rig moved back on narrow screens, and
// labels turned toward the camera.

#include "engine/engine.h"

namespace sr {

class CameraRig;

// Moves a camera rig's offset back on narrow screens.
class HightAdjust : public Behaviour {
public:
    Ref<Component> cam;  // the rig whose offset is adjusted (a CameraRig)
    Vec3 Offset{0, 0, 0};
    Vec3 init{0, 0, 0};
    void adjustHeight();
    static void Describe(TypeInfo<HightAdjust>& t);

protected:
    void Start() override;

private:
    // `cam` as a rig, else a rig on this object.
    CameraRig* rig() const;
};

// Turns its object so that its forward axis points at the main camera.
class LookAtCamera : public Behaviour {
public:
    Ref<Transform> cam;
    static void Describe(TypeInfo<LookAtCamera>& t);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace sr
