#pragma once
// Short on-screen messages. A new message replaces the one on screen; each
// stays for its duration (2 s short, 3.5 s long, unscaled clock). Recorded in
// the event log (sdk "toast"); the window draws Current().

#include <optional>
#include <string>

namespace sr {

class Platform;

enum class ToastLength { Short, Long };

struct ToastMessage {
    std::string text;
    ToastLength length = ToastLength::Short;
    double secondsLeft = 0;
};

class Toast {
public:
    explicit Toast(Platform& platform) : platform_(platform) {}
    void Show(const std::string& text, ToastLength length = ToastLength::Short);
    // The message on screen now, if any.
    std::optional<ToastMessage> Current() const;
    // The last message shown, even if it has gone.
    const std::string& lastText() const { return text_; }

    static double Seconds(ToastLength length) { return length == ToastLength::Long ? 3.5 : 2.0; }

private:
    Platform& platform_;
    std::string text_;
    ToastLength length_ = ToastLength::Short;
    double until_ = -1;
};

}  // namespace sr
