// The test finger: real pointer events into the input service, or a press of
// a named button through the input script player.

#include "support/finger.h"

#include <stdexcept>

#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"

namespace sr::test {

namespace {
InputService& Input(World& w) {
    return w.Service<InputService>();
}
}  // namespace

void Finger::Down(float fx, float fy) {
    // Positions are fractions of the screen: 0.5 on a width of 1080 gives pixel 540. The result is
    // kept for Up, which has no position of its own.
    at_ = {fx * float(world_.screenWidth()), fy * float(world_.screenHeight())};
    Input(world_).PointerDown(at_.x, at_.y);
}

void Finger::MoveTo(float fx, float fy) {
    at_ = {fx * float(world_.screenWidth()), fy * float(world_.screenHeight())};
    Input(world_).PointerMove(at_.x, at_.y);
}

void Finger::Up() {
    Input(world_).PointerUp(at_.x, at_.y);
}

void Finger::Tap(float fx, float fy) {
    Down(fx, fy);
    // The step between keeps press and release in separate frames.
    world_.Step();
    Up();
    world_.Step();
}

void Finger::Drag(float fromX, float toX, float seconds, float fy) {
    Down(fromX, fy);
    world_.Step();
    // Rounded to the nearest frame, so 0.1 s at 0.02 s a frame gives 5 moves. The minimum of 1
    // keeps the division below valid and still reaches toX.
    const int frames = std::max(1, int(seconds / world_.options().frameTime + 0.5f));
    for (int i = 1; i <= frames; ++i) {
        MoveTo(fromX + (toX - fromX) * float(i) / float(frames), fy);
        world_.Step();
    }
    Up();
    world_.Step();
}

void Finger::Press(const std::string& path) {
    GameObject* g = world_.FindPath(path);
    if (!g) throw std::runtime_error("no object at " + path);
    RectTransform* rt = g->GetComponent<RectTransform>();
    if (!rt) throw std::runtime_error(path + " is not on a canvas");
    const Vec2 c = rt->screenRect().center();
    // This bypasses at_, so the release must repeat the same point.
    Input(world_).PointerDown(c.x, c.y);
    world_.Step();
    Input(world_).PointerUp(c.x, c.y);
    world_.Step();
}

void Finger::PressAt(const std::string& path, float at) {
    nlohmann::json e = {{"at", at}, {"press", path}};
    // No step is taken here; the caller has to run the world on until the press is due.
    world_.Service<ScriptPlayer>().Play(InputScript::Parse("[" + e.dump() + "]", "test input"));
}

}  // namespace sr::test
