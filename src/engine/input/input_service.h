#pragma once
// The finger (or mouse) on the screen, sampled once at the start of a frame.
//
// - Raw input comes from the window or from an input script, in pixels from
//   the bottom-left corner of the screen, through PointerDown / PointerMove /
//   PointerUp. It is queued and applied at the start of the next frame, in
//   order, then every registered source (the script player) has fed its own.
// - A touch lasts at least one frame: a lift that arrives in the same frame
//   as its down is kept for the next frame, so game code always sees it.
// - One finger: a second down while one is down is ignored, as is a lift or
//   move with no finger down.
// - The down goes to the control under the finger (see pointer.h); typed text
//   goes to the focused input field; a line break in it (the enter key) ends
//   the typing: the field loses the focus.

#include <string>
#include <vector>

#include "engine/input/pointer.h"
#include "engine/world.h"

namespace sr {

class InputField;
class InputService;

struct PointerState {
    bool down = false;      // a finger is on the screen
    bool wentDown = false;  // it went down this frame
    bool wentUp = false;    // it lifted this frame
    Vec2 position{0, 0};    // pixels from the bottom-left corner
    Vec2 downPosition{0, 0};
};

// Something that feeds raw input each frame (the headless input script).
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Feed(InputService& input) = 0;
};

class InputService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Input;
    // Raw input (window or script), pixels from the bottom-left corner.
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);
    // Keyboard text for the focused input field (UTF-8), and backspace.
    void TextInput(const std::string& utf8);
    void Backspace();

    const PointerState& pointer() const { return state_; }
    // The control holding the touch, or null.
    Component* pointerOwner() const;
    // The control a touch at this point would go down on now, or null.
    Component* HitTest(Vec2 pixels) const;

    InputField* focusedField() const;
    void Focus(InputField* field);

    // Sources are fed at the start of each frame, in the order added.
    void AddSource(InputSource* source);
    void RemoveSource(InputSource* source);

    void SampleInput() override;

    // While the game is suspended (a full-screen ad over it) the screen is
    // not the game's: a finger down is cancelled, as if lifted off the
    // control holding it, and new touches are ignored until it resumes.
    void SetSuspended(bool suspended);
    bool suspended() const { return suspended_; }

private:
    struct Raw {
        enum class Kind { Down, Move, Up, Text, Backspace } kind;
        Vec2 pos{0, 0};
        std::string text;
    };
    void Apply(const Raw& r);
    void ReleaseOwner(bool cancelled);
    PointerHandler* LiveOwner() const;

    std::vector<Raw> queue_;
    std::vector<InputSource*> sources_;
    PointerState state_;
    Ref<Component> owner_;
    Ref<InputField> focused_;
    bool suspended_ = false;
};

// Game-code facade over the current world's InputService (button 0 is the
// finger or the left mouse button).
namespace Input {
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// Pixels from the bottom-left corner, z = 0.
Vec3 mousePosition();
int touchCount();
}  // namespace Input

}  // namespace sr
