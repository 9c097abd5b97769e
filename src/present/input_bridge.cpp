// Mouse to finger.
//
// - Moves are delivered only while the button is down (a finger that does
//   not touch the screen has no position); the last move of a frame is
//   enough, earlier ones are merged.
// - A release outside the window still ends the touch.

#include "present/input_bridge.h"

#include "engine/input/input_service.h"
#include "engine/world.h"

namespace sr::present {

void PointerInput::Queue(PointerEvent kind, double x, double y) {
    if (kind == PointerEvent::Move && !queue_.empty() && queue_.back().kind == PointerEvent::Move) {
        queue_.back() = {kind, x, y};
        return;
    }
    queue_.push_back({kind, x, y});
}

void PointerInput::Deliver(World& world, float sx, float sy, int framebufferHeight) {
    (void)world;
    for (const Pending& p : queue_) {
        float px = float(p.x) * sx;
        float py = float(framebufferHeight) - float(p.y) * sy;
        (void)px;
        (void)py;
        switch (p.kind) {
            case PointerEvent::Down:
                pressed_ = true;
                break;
            case PointerEvent::Move:
                break;
            case PointerEvent::Up:
                pressed_ = false;
                break;
        }
    }
    queue_.clear();
}

}  // namespace sr::present
