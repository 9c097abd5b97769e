// The touch field.
//
// - h is measured once a frame, when input is sampled, so every physics step
//   and frame tick of the frame sees the same value.
// - Only the field that holds the finger sets `Pressed`; a lift or the
//   deactivation of that field clears it at once.

#include "engine/input/touch_field.h"

#include <cmath>

#include "engine/world.h"

namespace sr {

SR_COMPONENT(TouchField);

namespace {
// The field that holds the finger, in each world.
const WorldLocal<Ref<TouchField>> g_pressedField;
}  // namespace

void TouchField::Describe(TypeInfo<TouchField>& t) {
    t.field("reAnchor", &TouchField::reAnchor)
        .field("hint", &TouchField::hint)
        .field("hintUntilDrag", &TouchField::hintUntilDrag);
}

float TouchField::Horizontal() {
    TouchField* f = g_pressedField.get();
    return f && f->pressed_ ? f->drag_ : 0.0f;
}

void TouchField::RetireHint() {
    hintRetired_ = true;
    ShowHint(false);
}

void TouchField::ShowHint(bool show) {
    if (show && hintRetired_) return;
    GameObject* h = hint.get();
    if (!h || h == &gameObject() || h->activeSelf() == show) return;
    h->SetActive(show);
}

void TouchField::Release() {
    pressed_ = false;
    drag_ = 0;
    if (g_pressedField.get() == this) {
        g_pressedField = nullptr;
        Pressed = false;
    }
}

void TouchField::OnEnable() {
    ShowHint(!pressed_);
}

void TouchField::OnDisable() {
    Release();
    // A hint inside the field hides with it; one elsewhere is hidden here.
    GameObject* h = hint.get();
    if (h && !h->transform().IsChildOf(transform())) ShowHint(false);
}

void TouchField::OnPointerDown(const PointerEvent& e) {
    pressed_ = true;
    drag_ = 0;
    reference_ = e.position;
    g_pressedField = this;
    Pressed = true;
    ShowHint(false);
}

void TouchField::OnPointerHeld(const PointerEvent& e) {
    int width = World::Current().screenWidth();
    drag_ = width > 0 ? (e.position.x - reference_.x) / float(width) : 0.0f;
    if (hintUntilDrag && std::abs(drag_) >= 0.05f && !hintRetired_) RetireHint();
    if (reAnchor) reference_ = e.position;
}

void TouchField::OnPointerUp(const PointerEvent&) {
    Release();
    ShowHint(true);
}

void TouchField::OnPointerCancel() {
    Release();
}

}  // namespace sr
