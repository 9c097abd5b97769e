// The on-screen joystick (see joystick.h).

#include "engine/input/joystick.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace sr {

// Turns a held touch into a two-axis value and moves the handle to match. A press fixes the centre
// and saves the handle's anchored position, later held calls recompute the deflection from that
// centre, and lift, cancel and disable share one reset.
SR_COMPONENT(Joystick);

void Joystick::Describe(TypeInfo<Joystick>& t) {
    t.field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("floating", &Joystick::floating)
        .field("handle", &Joystick::handle);
}

Vec2 Joystick::RestCenter() const {
    if (auto* rt = GetComponent<RectTransform>()) return rt->screenRect().center();
    World& w = World::Current();
    return Vec2(float(w.screenWidth()), float(w.screenHeight())) * 0.5f;
}

float Joystick::FullDeflection() const {
    Vec2 size;
    if (auto* rt = GetComponent<RectTransform>()) {
        size = rt->screenRect().size();
    } else {
        World& w = World::Current();
        size = {float(w.screenWidth()), float(w.screenHeight())};
    }
    float range = handleRange > 0 ? handleRange : 1.0f;
    // A 200 x 300 rect with handleRange 0.5 gives 50 pixels; the floor keeps OnPointerHeld from
    // dividing by zero on an empty rect.
    return std::max(std::min(size.x, size.y) * 0.5f * range, 1e-3f);
}

void Joystick::OnPointerDown(const PointerEvent& e) {
    held_ = true;
    center_ = floating ? e.position : RestCenter();
    // Saved once until Release, so a displaced handle is never taken for the rest position.
    if (RectTransform* h = handle.get(); h && !handleRestSaved_) {
        handleRest_ = h->anchoredPosition;
        handleRestSaved_ = true;
    }
    OnPointerHeld(e);
}

void Joystick::OnPointerHeld(const PointerEvent& e) {
    float full = FullDeflection();
    Vec2 d = (e.position - center_) / full;
    float len = glm::length(d);
    // With full at 50, an offset of (60, 80) has length 2 and becomes (0.6, 0.8).
    if (len > 1) d /= len, len = 1;
    if (len < deadZone || len == 0) d = {0, 0};
    input_ = d;
    if (RectTransform* h = handle.get()) {
        Vec2 p = center_ + d * full;
        h->SetScreenPosition({p.x, p.y, h->ScreenPosition().z});
    }
}

void Joystick::Release() {
    held_ = false;
    input_ = {0, 0};
    // Without a saved position, as when disabled untouched, the handle stays put.
    if (RectTransform* h = handle.get(); h && handleRestSaved_) {
        h->anchoredPosition = handleRest_;
        handleRestSaved_ = false;
    }
}

void Joystick::OnDisable() {
    Release();
}

void Joystick::OnPointerUp(const PointerEvent&) {
    Release();
}

void Joystick::OnPointerCancel() {
    Release();
}

}  // namespace sr
