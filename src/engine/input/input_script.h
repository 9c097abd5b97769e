#pragma once
// Input scripts: timed touches for headless runs and tests (the format is in
// docs/input-script.md).
//
// - A script is a JSON list of events, each due `at` seconds after the script
//   started, counted on the unscaled game clock (a paused game does not stop
//   the script). Positions are fractions of the screen from the bottom-left.
// - Parsing checks every event and the finger's story (no lift without a
//   down, no tap while a finger is down, ...); an InputScriptError names the
//   file, the event index (counted from 0, as in the list) and the problem.
// - Problems only the running game can show (a `press` of a path with no
//   object, or of an object with no Button) stop the script and are reported
//   the same way by ScriptPlayer::error().

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_service.h"
#include "engine/types.h"

namespace sr {

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptEvent {
    enum class Kind { Down, Move, Drag, Up, Tap, Press, Joystick, Type };
    Kind kind = Kind::Down;
    double at = 0;  // seconds after the script started
    double over =
        0;  // Move, Drag: seconds the motion takes; Joystick: hold time (0: until changed)
    Vec2 point{0, 0};       // Down, Move, Tap: screen fractions; Drag: offset; Joystick: deflection
    std::string path;       // Press: the button's object path; Joystick: the joystick's (optional)
    std::string text;       // Type
    bool hasPoint = false;  // Up: lifts at `point` (a move there first)
};

struct InputScript {
    std::string source;  // the file (or name) the script came from
    std::vector<ScriptEvent> events;
    // A recording's run (the object form {"seed", "screen", "fps", "frames",
    // "events"}): what a replay needs to play the same frames; 0 when not given.
    bool hasSeed = false;
    uint64_t seed = 0;
    int screenWidth = 0, screenHeight = 0;
    double fps = 0;
    long frames = 0;

    static InputScript Load(const std::filesystem::path& file);
    static InputScript Parse(std::string_view jsonText, const std::string& source);
    static InputScript FromJson(const Json& j, const std::string& source);
};

// A recording of what a player does, written as a script a headless run
// replays frame for frame: each touch is due in the frame it was handed
// over in, at its place as a fraction of the screen, clamped to the screen
// (a drag past the window's edge is recorded at the edge).
class InputRecording {
public:
    enum class Kind { Down, Move, Up };
    // A touch handed over in frame `frame` (frames last `frameTime`
    // seconds), at pixels `x`, `y` of a `width` x `height` screen.
    void Add(Kind kind, double x, double y, long frame, double frameTime, double width,
             double height);
    // Typed text (UTF-8).
    void AddText(const std::string& text, long frame, double frameTime);
    // The recording: {"seed", "screen", "fps", "frames", "events"}.
    std::string Text(uint64_t seed, int width, int height, double frameTime, long frames) const;
    size_t size() const { return events_.size(); }

private:
    Json& Event(long frame, double frameTime);
    std::vector<Json> events_;
};

// Plays a script into the world's InputService, one frame at a time.
class ScriptPlayer : public WorldService, public InputSource {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::InputScript;
    // Starts the script at the next frame (its time 0); replaces any other.
    void Play(InputScript script);
    void Stop();
    bool playing() const { return playing_; }
    // Every event has been played (and every timed hold released).
    bool finished() const { return started_ && !playing_ && error_.empty(); }
    // A problem met while playing (the script stopped); empty if none.
    const std::string& error() const { return error_; }
    // Called once with the message when such a problem stops the script.
    std::function<void(const std::string&)> onError;

    void Feed(InputService& input) override;

private:
    enum class Hold { None, Finger, Joystick };
    void Fail(size_t index, const std::string& problem);
    void Apply(size_t index, InputService& input, double now);
    void UpdateMotion(InputService& input, double now);
    Vec2 Pixels(Vec2 fraction) const;

    InputScript script_;
    size_t next_ = 0;
    bool playing_ = false;
    bool started_ = false;
    double startTime_ = 0;
    std::string error_;

    Hold hold_ = Hold::None;
    Vec2 finger_{0, 0};  // pixels
    // Motion in progress (Move, Drag).
    bool moving_ = false;
    Vec2 motionFrom_{0, 0}, motionTo_{0, 0};
    double motionStart_ = 0, motionTime_ = 0;
    // Joystick: the stick being held and when a timed hold ends (< 0: none).
    Ref<Component> stick_;
    Vec2 stickCenter_{0, 0};
    double releaseAt_ = -1;
};

}  // namespace sr
