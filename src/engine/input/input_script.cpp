// Input scripts: parsing and playing (the format is in docs/input-script.md).
//
// - Parsing stops at the first problem and names the file, the event (counted
//   from 0) and what is wrong; it also checks the finger's story, so a script
//   that lifts a finger that is not down never starts.
// - Playing: at the start of each frame every event that is due is applied in
//   list order; a timed joystick hold ends before any later event. Motions
//   (move, drag) are sampled once a frame and end exactly on their target.
// - Positions are turned into pixels with the screen size of the moment.

#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/device.h"
#include "engine/input/joystick.h"
#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace sr {

namespace {

// Slack for comparing times in seconds, so rounding in the clock cannot push an event into the
// next frame. An event at 0.5 is already due when the clock reads 0.4999995. UpdateMotion also
// uses it on the 0 to 1 progress of a motion.
constexpr double kEpsilon = 1e-6;
// The order must match ScriptEvent::Kind: ReadEvent casts an index in this table to a Kind, and
// KindName indexes the table with one. Add or move an entry in both places together.
constexpr const char* kActions[] = {"down", "move",  "drag",     "up",
                                    "tap",  "press", "joystick", "type"};

// Default stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would
// give "0.500000".
std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Checks single JSON values for one event and puts the source and event index in front of each
// problem. It keeps a reference to the source text, so it must not outlive that string.
class EventReader {
public:
    EventReader(const std::string& source, size_t index) : source_(source), index_(index) {}

    // Always throws. Being noreturn, it lets the checks below carry on without an else or a dummy
    // return value.
    [[noreturn]] void Fail(const std::string& problem) const {
        throw InputScriptError(source_ + ": event " + std::to_string(index_) + ": " + problem);
    }

    double Seconds(const Json& j, const char* key) const {
        if (!j.is_number()) Fail(std::string("\"") + key + "\" must be a number of seconds");
        double v = j.get<double>();
        if (!std::isfinite(v) || v < 0)
            Fail(std::string("\"") + key + "\" must be 0 or more seconds, not " + ShortJson(j));
        return v;
    }

    // The bounds are inclusive and are checked after the numbers become floats, so 1.00000001
    // turns into 1 and passes. The meaning text only appears in the messages.
    Vec2 Point(const Json& j, const char* key, float lo, float hi, const char* meaning) const {
        std::string range = "[x, y] with numbers from " + Num(lo) + " to " + Num(hi);
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            Fail(std::string("\"") + key + "\" must be " + range + " (" + meaning + "), not " +
                 ShortJson(j));
        Vec2 p{j[0].get<float>(), j[1].get<float>()};
        // The finite test is needed as well as the range test, because every comparison with a NaN
        // is false and would let it through.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < lo || p.x > hi || p.y < lo ||
            p.y > hi)
            Fail(std::string("\"") + key + "\" is out of range: " + ShortJson(j) + "; expected " +
                 range + " (" + meaning + ")");
        return p;
    }

    // Typed text may be empty, but object paths may not: an empty path on a joystick event means
    // that no target was given.
    std::string Text(const Json& j, const char* key, bool allowEmpty) const {
        if (!j.is_string() || (!allowEmpty && j.get<std::string>().empty()))
            Fail(std::string("\"") + key + "\" must be " +
                 (allowEmpty ? "a text" : "a non-empty text") + ", not " + ShortJson(j));
        return j.get<std::string>();
    }

private:
    const std::string& source_;
    size_t index_;
};

const char* KindName(ScriptEvent::Kind k) {
    return kActions[size_t(k)];
}

// Checks all the keys first, so a misspelled or second action is reported before any value is
// read. Then come the time, the action's value and the optional keys, which are accepted only for
// the kinds that use them.
ScriptEvent ReadEvent(const Json& j, const std::string& source, size_t index) {
    EventReader r(source, index);
    if (!j.is_object())
        r.Fail("expected an object such as {\"at\": 1.5, \"tap\": [0.5, 0.5]}, not " +
               ShortJson(j));
    ScriptEvent e;
    // Points at the key stored inside j, so it stays valid for as long as j is left unchanged.
    const char* action = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool isAction = false;
        for (const char* a : kActions)
            if (key == a) isAction = true;
        if (isAction) {
            // An event with both "tap" and "up" is refused, since one event carries one kind. Two
            // actions at the same moment are written as two events with equal times.
            if (action)
                r.Fail("has both \"" + std::string(action) + "\" and \"" + key +
                       "\"; give each action its own event");
            action = key.c_str();
            continue;
        }
        if (key != "at" && key != "over" && key != "target" && key != "comment")
            r.Fail("unknown key \"" + key +
                   "\" (known: at, over, target, comment and one action of down, move, drag, "
                   "up, tap, press, joystick, type)");
    }
    if (!j.contains("at")) r.Fail("has no \"at\" (the time in seconds the event is due)");
    e.at = r.Seconds(j["at"], "at");
    if (!action) r.Fail("has no action (one of down, move, drag, up, tap, press, joystick, type)");
    std::string a = action;
    for (size_t k = 0; k < std::size(kActions); ++k)
        if (a == kActions[k]) e.kind = ScriptEvent::Kind(k);
    const Json& v = j[a];
    using K = ScriptEvent::Kind;
    switch (e.kind) {
        case K::Down:
        case K::Move:
        case K::Tap:
            e.point = r.Point(v, action, 0, 1, "fractions of the screen from the bottom left");
            break;
        case K::Drag:
            e.point = r.Point(v, action, -1, 1, "an offset in fractions of the screen");
            break;
        case K::Joystick:
            e.point = r.Point(v, action, -1, 1, "the stick's horizontal and vertical value");
            break;
        case K::Up:
            // Two forms: true lifts the finger where it is, while a point sets hasPoint and makes
            // Apply move there first. The value false is refused.
            if (v.is_array()) {
                e.point = r.Point(v, action, 0, 1, "where the finger lifts");
                e.hasPoint = true;
            } else if (!(v.is_boolean() && v.get<bool>())) {
                r.Fail("\"up\" must be true or the point [x, y] where the finger lifts, not " +
                       ShortJson(v));
            }
            break;
        case K::Press:
            e.path = r.Text(v, action, false);
            break;
        case K::Type:
            e.text = r.Text(v, action, true);
            break;
    }
    // For move and drag this is the travel time, for the joystick the time until release. At 0 a
    // motion jumps straight to its target, and a stick stays held until a later event changes or
    // lifts it.
    if (j.contains("over")) {
        if (e.kind != K::Move && e.kind != K::Drag && e.kind != K::Joystick)
            r.Fail("\"over\" applies only to move, drag and joystick, not to " + a);
        e.over = r.Seconds(j["over"], "over");
    }
    // The joystick's target shares the path field with press. If it stays empty, Apply looks for a
    // joystick in the scene itself.
    if (j.contains("target")) {
        if (e.kind != K::Joystick) r.Fail("\"target\" applies only to joystick, not to " + a);
        e.path = r.Text(j["target"], "target", false);
    }
    if (j.contains("comment") && !j["comment"].is_string()) r.Fail("\"comment\" must be a text");
    return e;
}

// Walks the finger through the script so a script that could not be played
// as a player would is refused before it starts.
void CheckStory(const std::vector<ScriptEvent>& events, const std::string& source) {
    // A stick hold is kept apart from a plain finger because they allow different events: move and
    // drag need a finger, and only the stick may be changed by "joystick".
    enum class Hold { None, Finger, Stick } hold = Hold::None;
    // Index of the event that began the current hold, named in the messages.
    size_t since = 0;
    // End time of a timed stick hold; -1 means the hold has no end of its own.
    double stickEnds = -1;
    using K = ScriptEvent::Kind;
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        EventReader r(source, i);
        // Ends a timed hold before looking at the event, as Feed does when playing. A stick set at
        // 1 with "over" 0.5 is free at 1.5, so a tap at 1.5 passes and one at 1.4 is refused.
        if (hold == Hold::Stick && stickEnds >= 0 && e.at >= stickEnds - kEpsilon)
            hold = Hold::None;
        std::string held = " (since event " + std::to_string(since) + ")";
        switch (e.kind) {
            case K::Down:
                if (hold != Hold::None)
                    r.Fail("a finger is already down" + held + "; lift it with \"up\" first");
                hold = Hold::Finger;
                since = i;
                break;
            case K::Move:
            case K::Drag:
                if (hold == Hold::None)
                    r.Fail(std::string(KindName(e.kind)) +
                           " needs a finger down; put one down with \"down\" first");
                if (hold == Hold::Stick)
                    r.Fail(std::string(KindName(e.kind)) + " while the joystick is held" + held +
                           "; change the stick with \"joystick\"");
                break;
            // Lifts a held stick as well as a plain finger. After a timed hold has run out there
            // is nothing left to lift, so an "up" is refused then.
            case K::Up:
                if (hold == Hold::None) r.Fail("no finger is down to lift");
                hold = Hold::None;
                break;
            // Both put a finger down and lift it again themselves, so none may be down already.
            case K::Tap:
            case K::Press:
                if (hold != Hold::None)
                    r.Fail(std::string(KindName(e.kind)) + " while a finger is down" + held +
                           "; lift it with \"up\" first");
                break;
            case K::Joystick:
                if (hold == Hold::Finger)
                    r.Fail("joystick while a finger is down" + held +
                           "; lift it with \"up\" first");
                // The centre position means letting go. It is accepted even when no stick is held,
                // for example after a timed hold has ended.
                if (e.point == Vec2(0, 0)) {
                    hold = Hold::None;
                } else {
                    // Later joystick events only change the deflection, so messages keep naming
                    // the event that first took the stick.
                    if (hold == Hold::None) since = i;
                    hold = Hold::Stick;
                    // The newest event decides the end. A stick set at 1 with "over" 2 would end
                    // at 3, but another stick event at 2 without "over" makes the hold open-ended.
                    stickEnds = e.over > 0 ? e.at + e.over : -1;
                }
                break;
            case K::Type:
                break;
        }
    }
}

}  // namespace

// Takes either a plain list of events or a recording object whose "events" list is read by calling
// this method again. An object without "events" falls through to the error that asks for a list.
InputScript InputScript::FromJson(const Json& doc, const std::string& source) {
    // A recording: the events with the run they were recorded in.
    if (doc.is_object() && doc.contains("events")) {
        auto fail = [&](const std::string& what) {
            throw InputScriptError(source + ": " + what +
                                   " (a recording is {\"seed\": N, \"screen\": [w, h], \"fps\": "
                                   "N, \"frames\": N, \"events\": [...]})");
        };
        for (auto& [key, value] : doc.items())
            if (key != "seed" && key != "screen" && key != "fps" && key != "frames" &&
                key != "events" && key != "comment")
                fail("unknown key \"" + key + "\"");
        // Read before the run's settings, so a bad event is reported ahead of a bad seed or
        // screen.
        InputScript s = FromJson(doc["events"], source);
        if (doc.contains("seed")) {
            // The parser stores whole numbers of 0 or more as unsigned, so 5 passes while -5 and
            // 5.0 do not. The flag hasSeed tells a recorded seed of 0 from no seed.
            if (!doc["seed"].is_number_unsigned())
                fail("\"seed\" must be a whole number of 0 or more");
            s.hasSeed = true;
            s.seed = doc["seed"].get<uint64_t>();
        }
        if (doc.contains("screen")) {
            const Json& sc = doc["screen"];
            // The order matters: shape and types are settled before any value is read, and the
            // limits are checked on 64-bit values before they are narrowed to int.
            if (!sc.is_array() || sc.size() != 2 || !sc[0].is_number_integer() ||
                !sc[1].is_number_integer() || sc[0].get<int64_t>() < 16 ||
                sc[1].get<int64_t>() < 16 || sc[0].get<int64_t>() > 16384 ||
                sc[1].get<int64_t>() > 16384)
                fail("\"screen\" must be [width, height] in pixels, 16 to 16384 each");
            s.screenWidth = sc[0].get<int>();
            s.screenHeight = sc[1].get<int>();
        }
        if (doc.contains("fps")) {
            // As --fps takes it.
            if (!doc["fps"].is_number() || !(doc["fps"].get<double>() >= 1) ||
                doc["fps"].get<double>() > 1e4)
                fail("\"fps\" must be a number of frames a second from 1 to 10000");
            s.fps = doc["fps"].get<double>();
        }
        if (doc.contains("frames")) {
            // The upper limit keeps the value within a 32-bit long, so the cast below cannot
            // overflow.
            if (!doc["frames"].is_number_unsigned() || doc["frames"].get<uint64_t>() > 1000000000)
                fail("\"frames\" must be a whole number of 0 or more");
            s.frames = long(doc["frames"].get<uint64_t>());
        }
        return s;
    }
    const Json& j = doc;
    if (!j.is_array())
        throw InputScriptError(source +
                               ": expected a list of events such as [{\"at\": 0.5, \"tap\": "
                               "[0.5, 0.5]}], not " +
                               std::string(j.type_name()));
    InputScript s;
    // Kept with the script because problems found while playing name it too.
    s.source = source;
    for (size_t i = 0; i < j.size(); ++i) {
        ScriptEvent e = ReadEvent(j[i], source, i);
        // Feed stops at the first event that is not yet due, so an earlier one further down would
        // be applied late. Equal times are fine and keep their list order: 0.5, 0.5 passes, 0.5,
        // 0.4 does not.
        if (!s.events.empty() && e.at < s.events.back().at)
            EventReader(source, i).Fail("is due at " + Num(e.at) +
                                        " s, before the event above it (" +
                                        Num(s.events.back().at) + " s); list events in time order");
        s.events.push_back(std::move(e));
    }
    // Runs once the whole list has been read and is known to be in time order, which the timed
    // stick holds rely on.
    CheckStory(s.events, source);
    return s;
}

// Turns a JSON error into InputScriptError, so malformed text and a malformed event reach the
// caller as the same type.
InputScript InputScript::Parse(std::string_view text, const std::string& source) {
    Json j;
    try {
        j = ParseJson(text, source);
    } catch (const ContentError& e) {
        // "not valid JSON at line L, column C: ..."
        std::string why = e.message();
        if (why.rfind("JSON syntax error at ", 0) == 0) why = "not valid JSON at " + why.substr(21);
        if (!e.jsonPath().empty()) why = e.jsonPath() + ": " + why;
        throw InputScriptError(source + ": " + why);
    }
    return FromJson(j, source);
}

// A file that cannot be read throws the same error type as one that cannot be parsed, and the path
// becomes the source named in the messages.
InputScript InputScript::Load(const std::filesystem::path& file) {
    std::string text, error;
    if (!ReadFileText(file, text, error)) throw InputScriptError(file.string() + ": " + error);
    return Parse(text, file.string());
}

// ---- recording ----------------------------------------------------------------------

Json& InputRecording::Event(long frame, double frameTime) {
    // At 60 frames a second, frame 60 gives 59.5 / 60 = 0.99167, stored as 0.9917, which lies
    // between frame 59 at 0.9833 and frame 60 at 1. Frame 0 is stored as 0, since times may not be
    // negative.
    Json e;
    // Due between the frame's time and the one before, so the replay's clock
    // cannot miss it.
    e["at"] = frame <= 0 ? 0.0 : std::round((double(frame) - 0.5) * frameTime * 1e4) / 1e4;
    events_.push_back(std::move(e));
    // The callers write the action through this reference at once, before another event is added.
    return events_.back();
}

void InputRecording::Add(Kind kind, double x, double y, long frame, double frameTime, double width,
                         double height) {
    // Turns pixels into the 0 to 1 fractions that ReadEvent accepts: 540 on a width of 1080 gives
    // 0.5. A pointer outside the screen is clamped to the edge, and a zero size or a non-finite
    // value gives 0, so the recording can be read back.
    auto fraction = [](double v, double size) {
        const double f = size > 0 ? v / size : 0;
        return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
    };
    const Json point = {fraction(x, width), fraction(y, height)};
    Json& e = Event(frame, frameTime);
    // An "up" is recorded with its point, so the replay lifts at that spot even if no move led
    // there. No "over" is written, so each recorded move is a jump.
    e[kind == Kind::Down ? "down" : kind == Kind::Move ? "move" : "up"] = point;
}

void InputRecording::AddText(const std::string& text, long frame, double frameTime) {
    Event(frame, frameTime)["type"] = text;
}

// Builds the object form that FromJson reads, with one event per line. The frame time must not be
// 0, as the frame rate is its inverse: 1/60 gives 60.
std::string InputRecording::Text(uint64_t seed, int width, int height, double frameTime,
                                 long frames) const {
    std::string text = "{\"seed\": " + Json(seed).dump() +
                       ", \"screen\": " + Json({width, height}).dump() +
                       ", \"fps\": " + Json(JsonFloat(float(1.0 / frameTime))).dump() +
                       ", \"frames\": " + Json(frames).dump() + ",\n \"events\": [";
    // The replace handler swaps invalid UTF-8 in typed text for a replacement character; the
    // default handler would throw and lose the recording.
    for (size_t i = 0; i < events_.size(); ++i)
        text += std::string(i ? ",\n  " : "\n  ") +
                events_[i].dump(-1, ' ', false, Json::error_handler_t::replace);
    return text + "]}\n";
}

// ---- playing ------------------------------------------------------------------------

void ScriptPlayer::Play(InputScript script) {
    // Everything left from an earlier script is reset here. The start time is not taken yet: with
    // started_ false, the first Feed takes it, so time 0 is the first frame that is fed.
    script_ = std::move(script);
    next_ = 0;
    playing_ = true;
    started_ = false;
    error_.clear();
    hold_ = Hold::None;
    moving_ = false;
    stick_ = nullptr;
    releaseAt_ = -1;
    World::Current().Service<InputService>().AddSource(this);
}

void ScriptPlayer::Stop() {
    // Feed returns at once while this is false; the other state stays as it is until the next Play
    // resets it.
    playing_ = false;
}

// On a 1080 by 1920 screen, (0.5, 0.25) becomes (540, 480). Passing (1, 1) gives the screen size
// itself.
Vec2 ScriptPlayer::Pixels(Vec2 f) const {
    World& w = World::Current();
    return {f.x * float(w.screenWidth()), f.y * float(w.screenHeight())};
}

namespace {
// An object path from a script, quoted for a message: a short prefix of a
// long one, so a huge path never floods the output.
std::string Quoted(const std::string& path) {
    return "\"" + ShortText(path) + "\"";
}
}  // namespace

// Ends the script. The error text and the playing flag are set before the callback runs, so it
// sees the final state, and the loop in Feed stops on the same flag.
void ScriptPlayer::Fail(size_t index, const std::string& problem) {
    error_ = script_.source + ": event " + std::to_string(index) + ": " + problem;
    playing_ = false;
    Debug::LogError(error_);
    if (onError) onError(error_);
}

// Works out the position from the clock, not from the last step, so uneven frames do not add up to
// an error. A motion that starts at 1 and takes 2 seconds is a quarter done at 1.5. A time of 0
// counts as finished at once.
void ScriptPlayer::UpdateMotion(InputService& input, double now) {
    if (!moving_) return;
    double f = motionTime_ > 0 ? (now - motionStart_) / motionTime_ : 1;
    if (f >= 1 - kEpsilon) {
        f = 1;
        moving_ = false;
    }
    // An event can be applied up to kEpsilon before its time, which makes the progress slightly
    // negative; the lower limit keeps the finger from stepping backwards.
    finger_ = motionFrom_ + (motionTo_ - motionFrom_) * float(std::max(f, 0.0));
    input.PointerMove(finger_.x, finger_.y);
}

// Plays one event at script time `now`. A press or joystick target that cannot be found ends the
// script through Fail, whereas one that is merely inactive is logged and skipped.
void ScriptPlayer::Apply(size_t index, InputService& input, double now) {
    const ScriptEvent& e = script_.events[index];
    World& w = World::Current();
    using K = ScriptEvent::Kind;
    switch (e.kind) {
        case K::Down:
            moving_ = false;
            finger_ = Pixels(e.point);
            input.PointerDown(finger_.x, finger_.y);
            hold_ = Hold::Finger;
            break;
        case K::Move:
        case K::Drag: {
            // Brings a motion still under way up to this moment, so the new one starts where the
            // finger really is.
            UpdateMotion(input, now);
            Vec2 screen = Pixels({1, 1});
            motionFrom_ = finger_;
            // A move names a place, a drag an offset from the current position: a drag of [0.1, 0]
            // on a 1080 pixel wide screen goes 108 pixels to the right.
            motionTo_ = e.kind == K::Move ? Pixels(e.point) : finger_ + e.point * screen;
            // Counted from the event's own time, not the frame's, so a late frame does not delay
            // the end: a move at 1 over 0.5 applied at 1.01 still ends at 1.5.
            motionStart_ = e.at;
            motionTime_ = e.over;
            moving_ = true;
            // Sampled at once, so a move without "over" arrives before the next event of the same
            // frame is applied.
            UpdateMotion(input, now);
            break;
        }
        case K::Up:
            // Moves the finger to where it should be by now before it lifts; whatever is left of
            // the motion is dropped.
            UpdateMotion(input, now);
            moving_ = false;
            if (e.hasPoint) {
                finger_ = Pixels(e.point);
                input.PointerMove(finger_.x, finger_.y);
            }
            input.PointerUp(finger_.x, finger_.y);
            hold_ = Hold::None;
            // The finger lifted may be a stick on a timed hold. If the time stayed set, Feed would
            // later reset hold_ even though a new finger could be down by then.
            releaseAt_ = -1;
            break;
        case K::Tap:
            finger_ = Pixels(e.point);
            input.PointerDown(finger_.x, finger_.y);
            input.PointerUp(finger_.x, finger_.y);
            break;
        case K::Press: {
            // Looked up when the event is due, not when the script is read, so the path may name
            // an object created during the run.
            GameObject* g = w.FindPath(e.path);
            if (!g) return Fail(index, "no object at " + Quoted(e.path));
            auto* button = g->GetComponent<Button>();
            if (!button) return Fail(index, Quoted(e.path) + " has no Button to press");
            auto* rt = g->GetComponent<RectTransform>();
            if (!rt)
                return Fail(index, Quoted(e.path) + " has no RectTransform: it is not on screen");
            // A button that is not there, or switched off, is not tapped at
            // all: the tap must not land on whatever lies below it.
            if (!button->isActiveAndEnabled()) {
                Debug::Log(script_.source + ": event " + std::to_string(index) + ": " +
                           Quoted(e.path) + " is not active; the press does nothing");
                return;
            }
            // The press is played as a pointer tap at the middle of the rectangle, not as a direct
            // call on the button.
            finger_ = rt->screenRect().center();
            input.PointerDown(finger_.x, finger_.y);
            input.PointerUp(finger_.x, finger_.y);
            break;
        }
        case K::Joystick: {
            if (e.point == Vec2(0, 0)) {
                // Lifts only if the stick is still held; after a timed hold Feed has already
                // lifted it.
                if (hold_ == Hold::Joystick) input.PointerUp(finger_.x, finger_.y);
                hold_ = Hold::None;
                releaseAt_ = -1;
                return;
            }
            Joystick* j = nullptr;
            if (!e.path.empty()) {
                GameObject* g = w.FindPath(e.path);
                if (!g) return Fail(index, "no object at " + Quoted(e.path));
                j = g->GetComponent<Joystick>();
                if (!j) return Fail(index, Quoted(e.path) + " has no Joystick");
                if (!j->isActiveAndEnabled()) {
                    Debug::Log(script_.source + ": event " + std::to_string(index) + ": " +
                               Quoted(e.path) + " is not active; the stick does nothing");
                    return;
                }
            } else {
                j = w.FindFirstObjectOfType<Joystick>();
                if (!j) return Fail(index, "no active Joystick in the scene");
            }
            // The finger goes down once, at the stick's centre, and later events only move it. A
            // different joystick, or one destroyed since and so no longer matching the handle,
            // needs the old finger lifted and a new one put down.
            if (hold_ != Hold::Joystick || stick_.get() != j) {
                if (hold_ == Hold::Joystick) input.PointerUp(finger_.x, finger_.y);
                stickCenter_ = j->RestCenter();
                input.PointerDown(stickCenter_.x, stickCenter_.y);
                stick_ = j;
                hold_ = Hold::Joystick;
            }
            // Measured from the centre stored when the stick was taken, not from the last
            // position, so repeated events do not add up: [1, 0] is always one full deflection to
            // the right.
            finger_ = stickCenter_ + e.point * j->FullDeflection();
            input.PointerMove(finger_.x, finger_.y);
            // Each stick event replaces the release time, and one without "over" cancels it,
            // matching the rule in CheckStory.
            releaseAt_ = e.over > 0 ? e.at + e.over : -1;
            break;
        }
        case K::Type:
            input.TextInput(e.text);
            break;
    }
}

// Called for each frame: first moves the running motion, then works through releases and events
// until nothing more is due. Several events can be applied in one call: a frame at 0.6 plays those
// at 0.5 and 0.55.
void ScriptPlayer::Feed(InputService& input) {
    if (!playing_) return;
    double now = World::Current().clock().unscaledTime;
    if (!started_) {
        started_ = true;
        startTime_ = now;
    }
    double t = now - startTime_;
    // Comes before the events so that a motion which has run out reaches its target before a later
    // event acts on the finger.
    UpdateMotion(input, t);
    const auto& events = script_.events;
    while (playing_) {
        // Infinity stands for no further event, so a release still pending after the last one
        // passes the comparison below.
        double nextAt =
            next_ < events.size() ? events[next_].at : std::numeric_limits<double>::infinity();
        // The release goes first unless an event is due before it. With a release at 1.5 and a
        // frame at 1.52, an event at 1.4 is applied before it and a tap at 1.5 after it.
        if (releaseAt_ >= 0 && releaseAt_ <= t + kEpsilon && releaseAt_ <= nextAt) {
            if (hold_ == Hold::Joystick) input.PointerUp(finger_.x, finger_.y);
            hold_ = Hold::None;
            releaseAt_ = -1;
            continue;
        }
        if (next_ < events.size() && nextAt <= t + kEpsilon) {
            // The index moves on before the event is applied, so no event is played twice, even if
            // it fails.
            Apply(next_++, input, t);
            continue;
        }
        break;
    }
    // After the last event the script keeps playing until a timed stick hold has been released and
    // a running motion has arrived.
    if (playing_ && next_ >= events.size() && releaseAt_ < 0 && !moving_) playing_ = false;
}

}  // namespace sr
