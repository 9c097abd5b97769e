// The run's camera framing.

#include "runner/camera_framing.h"

#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"

namespace sr {

// Saves the rig's starting offset and shifts it along z by the screen's aspect ratio; labels find
// the main camera once at start, then face it each frame.
SR_COMPONENT(HightAdjust);
SR_COMPONENT(LookAtCamera);

void HightAdjust::Describe(TypeInfo<HightAdjust>& t) {
    t.field("cam", &HightAdjust::cam)
        .field("Offset", &HightAdjust::Offset)
        .field("init", &HightAdjust::init);
}

CameraRig* HightAdjust::rig() const {
    if (auto* r = dynamic_cast<CameraRig*>(cam.get())) return r;
    return GetComponent<CameraRig>();
}

void HightAdjust::Start() {
    if (CameraRig* r = rig()) init = r->offset;
    adjustHeight();
}

void HightAdjust::adjustHeight() {
    const float a = float(Screen::width()) / float(Screen::height());
    // Aspect 0.75 or wider gives 0, 0.3 or narrower gives -3; 540 by 960 gives 0.5625 * 6.667 - 5
    // = -1.25.
    const float z = math::Clamp(a * 6.6666665f - 5, -3.0f, 0.0f);
    Offset = Vec3(0, 0, z);
    // Built from the saved init, not the current offset, so repeated calls do not add up.
    if (CameraRig* r = rig()) r->offset = init + Offset;
}

void LookAtCamera::Describe(TypeInfo<LookAtCamera>& t) {
    t.field("cam", &LookAtCamera::cam);
}

void LookAtCamera::Start() {
    if (Camera* main = Camera::main()) cam = &main->transform();
}

void LookAtCamera::Update() {
    if (cam) transform().LookAt(cam->position());
}

}  // namespace sr
