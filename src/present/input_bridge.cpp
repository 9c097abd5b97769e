// Mouse to finger.
//
// - Moves are delivered only while the button is down (a finger that does
//   not touch the screen has no position); the last move of a frame is
//   enough, earlier ones are merged.
// - A release outside the window still ends the touch.

#include "present/input_bridge.h"

#include "engine/input/input_service.h"
#include "engine/world.h"
#include "present/present_service.h"

namespace sr::present {

void PointerInput::Queue(PointerEvent kind, double x, double y) {
    if (kind == PointerEvent::Move && !queue_.empty() && queue_.back().kind == PointerEvent::Move) {
        queue_.back() = {kind, x, y};
        return;
    }
    queue_.push_back({kind, x, y});
}

void PointerInput::QueueText(std::string utf8) {
    text_.push_back(std::move(utf8));
}

void PointerInput::Deliver(World& world, float sx, float sy, int framebufferHeight) {
    InputService& input = world.Service<InputService>();
    auto told = [&](DeliveredInput::Kind kind, float x, float y, const std::string& text = {}) {
        if (onDeliver) onDeliver({kind, x, y, text});
    };
    for (const Pending& p : queue_) {
        float px = float(p.x) * sx;
        float py = float(framebufferHeight) - float(p.y) * sy;
        switch (p.kind) {
            case PointerEvent::Down:
                if (pressed_) break;
                // A full-screen ad takes the touch before the game can.
                if (auto* present = world.FindService<PresentService>();
                    present && OverlayTouch(world, present->overlay(), Vec2(px, py)))
                    break;
                input.PointerDown(px, py);
                told(DeliveredInput::Kind::Down, px, py);
                pressed_ = true;
                break;
            case PointerEvent::Move:
                if (!pressed_) break;
                input.PointerMove(px, py);
                told(DeliveredInput::Kind::Move, px, py);
                break;
            case PointerEvent::Up:
                if (pressed_) {
                    input.PointerUp(px, py);
                    told(DeliveredInput::Kind::Up, px, py);
                }
                pressed_ = false;
                break;
        }
    }
    queue_.clear();
    for (const std::string& t : text_) {
        if (t == "\b") {
            input.Backspace();
            told(DeliveredInput::Kind::Backspace, 0, 0);
        } else {
            input.TextInput(t);
            told(DeliveredInput::Kind::Text, 0, 0, t);
        }
    }
    text_.clear();
}

}  // namespace sr::present
