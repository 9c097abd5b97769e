#pragma once
// The on-screen joystick of the idle store: two axis values from a drag.
//
// - A finger that goes down inside the joystick's rect holds the stick. The
//   deflection is the finger's offset from the stick's centre divided by
//   radius x handleRange (radius = half the shorter side of the rect, in
//   pixels), shortened to length 1 when longer; below `deadZone` it reads 0.
// - Fixed sticks centre on the rect's centre; `floating` sticks centre where
//   the finger went down.
// - When the finger lifts or the joystick is deactivated both axes read 0 and
//   the handle returns to where it rests.
// - A joystick without a RectTransform covers the whole screen.
// - A button or field right below the stick's rect takes the touches there.

#include "engine/input/pointer.h"
#include "engine/types.h"

namespace sr {

class RectTransform;

class Joystick : public Behaviour, public PointerHandler {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    float handleRange = 1;
    float deadZone = 0;
    bool floating = false;
    Ref<RectTransform> handle;  // moved to show the stick (optional)

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vec2 Direction() const { return input_; }
    bool isHeld() const { return held_; }
    bool GivesWay() const override { return true; }

    // The stick's centre in pixels when no finger holds it, and the length in
    // pixels of a full deflection.
    Vec2 RestCenter() const;
    float FullDeflection() const;

    static void Describe(TypeInfo<Joystick>& t);

protected:
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerHeld(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerCancel() override;

private:
    void Release();
    Vec2 input_{0, 0};
    Vec2 center_{0, 0};
    bool held_ = false;
    bool handleRestSaved_ = false;
    Vec2 handleRest_{0, 0};
};

}  // namespace sr
