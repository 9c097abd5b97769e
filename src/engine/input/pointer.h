#pragma once
// Controls that take touches: buttons, input fields, joysticks, touch fields.
//
// - A touch goes down on one control: the topmost one whose screen rect holds
//   the point, in drawing order (canvases by sortingOrder, then hierarchy
//   order, later objects on top). Touch fields lie below every other control:
//   they get a touch only when no other control or raycast-target image is
//   under the finger. Joysticks give way to the control right below them (a
//   button or a field a stick's ring is drawn over still takes its taps).
// - The control that got the down holds the touch until the finger lifts or
//   the control stops being active and enabled; it alone sees the held and
//   up calls.

#include "engine/math.h"

namespace sr {

struct PointerEvent {
    Vec2 position{0, 0};      // pixels from the bottom-left corner
    Vec2 downPosition{0, 0};  // where the finger went down
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    // Whether touches over the control's rect go to it at all (a control can
    // step aside and let touches through to what lies below).
    virtual bool TakesTouches() const { return true; }
    // Touch fields: below every other control, and the whole screen when the
    // object has no RectTransform.
    virtual bool IsBackground() const { return false; }
    // Controls that give way: a touch on one goes to the control right below
    // it in drawing order when there is one (not to an image without one).
    virtual bool GivesWay() const { return false; }

protected:
    friend class InputService;
    // The finger went down on the control; it now holds the touch.
    virtual void OnPointerDown(const PointerEvent&) {}
    // Once a frame while the control holds the touch, after the frame's moves
    // (the frame of the down included).
    virtual void OnPointerHeld(const PointerEvent&) {}
    // The finger lifted.
    virtual void OnPointerUp(const PointerEvent&) {}
    // The control lost the touch without a lift.
    virtual void OnPointerCancel() {}
};

}  // namespace sr
