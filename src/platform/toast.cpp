// Short on-screen messages (see toast.h), recorded under sdk "toast".

#include "platform/toast.h"

#include "platform/platform.h"

namespace sr {

// Keeps one message and the time it ends; Current works out what is left on each call, so nothing
// has to tick.
void Toast::Show(const std::string& text, ToastLength length) {
    text_ = text;
    length_ = length;
    until_ = platform_.now() + Seconds(length);
    platform_.events().Record(
        "toast", "show",
        {{"text", text}, {"length", length == ToastLength::Long ? "long" : "short"}});
}

std::optional<ToastMessage> Toast::Current() const {
    const double left = until_ - platform_.now();
    // Also covers the time before the first Show, when until_ is -1.
    if (left <= 1e-9) return std::nullopt;
    return ToastMessage{text_, length_, left};
}

}  // namespace sr
