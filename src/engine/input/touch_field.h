#pragma once
// The touch field: the full-screen area the player drags a finger on to steer.
//
// - `Pressed` is true while a finger that went down on a touch field is
//   down; it turns false when the finger lifts or that field is deactivated.
// - The drag h is the finger's horizontal distance in pixels from the
//   reference point (positive to the right) divided by the screen width. The
//   reference is where the finger went down or, with `reAnchor`, where it
//   was in the previous frame. h is 0 while no finger is down on the field.
// - `hint` is shown while the field is active and no finger is down on it.
//   With `hintUntilDrag` it goes for good once a finger has dragged a
//   twentieth of the screen's width, or when RetireHint() is called.
// - `Pressed` is false in every new World.
// - A field without a RectTransform covers the whole screen. Other controls
//   (buttons, input fields, joysticks) always take a touch before it.

#include "engine/input/pointer.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

class TouchField : public Behaviour, public PointerHandler {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    static inline WorldLocal<bool> Pressed{false};

    bool reAnchor = false;
    Ref<GameObject> hint;
    bool hintUntilDrag = false;

    // Hides the hint for the rest of this field's life.
    void RetireHint();
    bool hintRetired() const { return hintRetired_; }

    // h of the finger on any touch field (0 while none is pressed).
    static float Horizontal();
    // h of this field.
    float drag() const { return drag_; }
    bool isPressed() const { return pressed_; }

    bool IsBackground() const override { return true; }

    static void Describe(TypeInfo<TouchField>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerHeld(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerCancel() override;

private:
    void Release();
    void ShowHint(bool show);
    bool pressed_ = false;
    bool hintRetired_ = false;
    float drag_ = 0;
    Vec2 reference_{0, 0};
};

}  // namespace sr
