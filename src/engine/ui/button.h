#pragma once
// Buttons: a tap on the button's rect calls `onClick`.
//
// - A tap is a touch that goes down on the button and lifts inside its rect,
//   while the button is active, enabled and `interactable` both at the down
//   and at the lift. A button that is not interactable still takes touches
//   over its rect (nothing below it gets them) but does nothing.
// - onClick runs the calls bound in content, then the listeners added in code.
// - The window tints the target graphic (the Image on the button's object
//   unless `targetGraphic` names another) with `tint()`.

#include "engine/input/pointer.h"
#include "engine/types.h"

namespace sr {

class Image;

class Button final : public Behaviour, public PointerHandler {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    bool interactable = true;
    Event onClick;
    Ref<Image> targetGraphic;  // empty: the Image on this object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Shorthand for onClick.AddListener.
    void AddListener(std::function<void()> fn) { onClick.AddListener(std::move(fn)); }

    // True while a finger that went down on the button is still down.
    bool isPressed() const { return pressed_; }
    // The colour the target graphic is multiplied by now.
    Color tint() const;
    // The graphic tinted by this button (null if none).
    Image* graphic() const;

    static void Describe(TypeInfo<Button>& t);

protected:
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerCancel() override;

private:
    bool pressed_ = false;
};

}  // namespace sr
