#pragma once
// Text input fields (the review text of the rate-us dialog).
//
// - A tap on the field focuses it (the window then shows its keyboard);
//   typed text and backspace from the InputService go to the focused field.
// - `characterLimit` counts characters (UTF-8 code points); 0 means no limit.
//   Text beyond the limit is cut off, from code and from typing alike.
// - Every change of the text, from code or typing, runs `onValueChanged`
//   once; setting the same text again runs nothing.

#include <string>
#include <string_view>

#include "engine/input/pointer.h"
#include "engine/types.h"

namespace sr {

class InputField final : public Behaviour, public PointerHandler {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    std::string placeholder;                       // shown greyed while the text is empty
    int characterLimit = 0;
    bool interactable = true;
    float fontSize = 36;  // canvas units
    Color color{0, 0, 0, 1};
    Event onValueChanged;

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    // Typing into the field: appends, within the limit.
    void Append(std::string_view utf8);
    // Removes the last character.
    void Backspace();
    bool isFocused() const;

    static void Describe(TypeInfo<InputField>& t);

protected:
    void OnDisable() override;
    void OnPointerUp(const PointerEvent& e) override;

private:
    std::string text_;
};

// Characters (UTF-8 code points) in a text.
size_t Utf8Length(std::string_view s);
// The first `n` characters of a text.
std::string_view Utf8Prefix(std::string_view s, size_t n);

}  // namespace sr
