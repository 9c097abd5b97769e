// Buttons.
//
// - onClick runs on the lift of a tap: down and up inside the rect, the
//   button active, enabled and interactable at both moments.
// - Deactivating or disabling the button while it is held drops the press:
//   the lift that follows does nothing.

#include "engine/ui/button.h"

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace sr {

SR_COMPONENT(Button);

void Button::Describe(TypeInfo<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);
}

Color Button::tint() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

Image* Button::graphic() const {
    if (Image* g = targetGraphic.get()) return g;
    return GetComponent<Image>();
}

void Button::OnDisable() {
    pressed_ = false;
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed_ = interactable;
}

void Button::OnPointerUp(const PointerEvent& e) {
    bool wasPressed = pressed_;
    pressed_ = false;
    if (!wasPressed || !interactable || !isActiveAndEnabled()) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !rt->screenRect().Contains(e.position)) return;
    onClick.Invoke();
}

void Button::OnPointerCancel() {
    pressed_ = false;
}

}  // namespace sr
