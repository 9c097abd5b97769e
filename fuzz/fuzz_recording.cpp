// Fuzzes input recordings: the bytes play a player at the window (fingers
// down, dragged anywhere, even far past the window's edge, and lifted; text
// typed; frames going by at any frame rate --fps takes), the recording is
// written as the window writes it, and the replay must accept it with every
// touch on the screen and the run it was recorded in.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/input/input_script.h"
#include "fuzz_support.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // A place in pixels: most on a 540 x 960 window, some far outside it.
    double place(double extent) {
        const uint8_t b = byte();
        if (b >= 0xF0) {  // anywhere a cursor can be reported
            float f;
            uint8_t raw[4] = {byte(), byte(), byte(), byte()};
            std::memcpy(&f, raw, sizeof f);
            return std::isfinite(f) ? double(f) : -1e30;
        }
        return (double(b) - 32) / 191.0 * extent;  // a little past both edges
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sr;
    Bytes in{data, size};
    const double fps = 1 + in.byte() * 39.2;  // 1 to 10000, as --fps takes it
    const double dt = 1.0 / fps;
    const int width = 16 + in.byte() * 8, height = 16 + in.byte() * 8;
    InputRecording rec;
    long frame = 0;
    bool down = false;
    while (in.more()) {
        switch (in.byte() % 4) {
            case 0:  // a finger goes down, or lifts where it is
                rec.Add(down ? InputRecording::Kind::Up : InputRecording::Kind::Down,
                        in.place(width), in.place(height), frame, dt, width, height);
                down = !down;
                break;
            case 1:
                if (down)
                    rec.Add(InputRecording::Kind::Move, in.place(width), in.place(height), frame,
                            dt, width, height);
                break;
            case 2: {
                std::string text(1 + in.byte() % 4, 'a');
                for (char& c : text) c = char('a' + in.byte() % 26);
                rec.AddText(text, frame, dt);
                break;
            }
            case 3:
                frame += 1 + in.byte();
                break;
        }
    }
    const std::string text = rec.Text(size, width, height, dt, frame + 1);
    InputScript replay;
    try {
        replay = InputScript::Parse(text, "recording.json");
    } catch (const InputScriptError& e) {
        std::fprintf(stderr, "the replay refuses the recording: %s\n%s\n", e.what(), text.c_str());
        std::abort();
    }
    if (replay.events.size() != rec.size() || replay.seed != size || replay.screenWidth != width ||
        replay.screenHeight != height || replay.frames != frame + 1)
        std::abort();
    for (const ScriptEvent& e : replay.events)
        if (e.kind != ScriptEvent::Kind::Type &&
            !(e.point.x >= 0 && e.point.x <= 1 && e.point.y >= 0 && e.point.y <= 1))
            std::abort();
    return 0;
}
