#pragma once
// The mouse as the player's finger, the keyboard for text fields: presses, drags and releases
// queued by the window callbacks, delivered to the engine's input service once per frame in
// framebuffer pixels with a bottom-left origin.

#include <functional>
#include <string>
#include <vector>

namespace sr {
class World;
}

namespace sr::present {

enum class PointerEvent { Down, Move, Up };

// A touch or text the window handed to the game.
struct DeliveredInput {
    enum class Kind { Down, Move, Up, Text, Backspace };
    Kind kind = Kind::Down;
    float x = 0, y = 0;  // framebuffer pixels from the bottom left
    std::string text;    // Text
};

class PointerInput {
public:
    // Window coordinates (top-left origin), as the window system gives them.
    void Queue(PointerEvent kind, double x, double y);
    // Typed text (UTF-8) for the focused input field; "\b" is a backspace.
    void QueueText(std::string utf8);
    // Hands the queued events to the world's input service: `sx`, `sy` scale
    // window coordinates to framebuffer pixels of height `framebufferHeight`.
    void Deliver(World& world, float sx, float sy, int framebufferHeight);
    bool pressed() const { return pressed_; }
    // Told of every event Deliver hands to the game.
    std::function<void(const DeliveredInput&)> onDeliver;

private:
    struct Pending {
        PointerEvent kind;
        double x, y;
    };
    std::vector<Pending> queue_;
    std::vector<std::string> text_;
    bool pressed_ = false;
};

}  // namespace sr::present
