// Text input fields (see input_field.h).

#include "engine/ui/input_field.h"

#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"

namespace sr {

// Typing, deleting and setting from code all end in SetText, which cuts to the limit, drops
// unchanged text, stores the rest and then runs the event. Focus is held by the InputService, not
// here: a tap takes it, disabling gives it up.
SR_COMPONENT(InputField);

void InputField::Describe(TypeInfo<InputField>& t) {
    // Loads straight into text_, so content text passes neither the limit nor onValueChanged.
    t.field("text", &InputField::text_)
        .field("placeholder", &InputField::placeholder)
        .field("characterLimit", &InputField::characterLimit)
        .field("interactable", &InputField::interactable)
        .field("fontSize", &InputField::fontSize)
        .field("color", &InputField::color)
        .field("onValueChanged", &InputField::onValueChanged);
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view Utf8Prefix(std::string_view s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cutting only where the next character starts keeps multi-byte ones whole: "aé" (61
            // C3 A9) with n = 1 stops at C3 and gives "a".
            if (count == n) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

void InputField::SetText(std::string_view text) {
    if (characterLimit > 0) text = Utf8Prefix(text, size_t(characterLimit));
    if (text == text_) return;
    // Stored before the event runs, so listeners read the new text. Backspace passes a view into
    // text_ itself, hence the full copy first.
    text_ = std::string(text);
    onValueChanged.Invoke();
}

void InputField::Append(std::string_view utf8) {
    SetText(text_ + std::string(utf8));
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the lead byte: for C3 A9, i goes from 1 to 0 and both
    // bytes go.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    SetText(std::string_view(text_).substr(0, i));
}

bool InputField::isFocused() const {
    World* w = World::CurrentOrNull();
    auto* input = w ? w->FindService<InputService>() : nullptr;
    return input && input->focusedField() == this;
}

void InputField::OnDisable() {
    // Only this field's own focus is cleared; another field keeps its focus.
    if (isFocused()) World::Current().Service<InputService>().Focus(nullptr);
}

void InputField::OnPointerUp(const PointerEvent& e) {
    if (!interactable || !isActiveAndEnabled()) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !rt->screenRect().Contains(e.position)) return;
    World::Current().Service<InputService>().Focus(this);
}

}  // namespace sr
