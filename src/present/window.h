#pragma once
// The game in a desktop window, and the same drawing off screen for
// screenshots and frame timing.
//
// All three entry points take a World whose first scene is already loaded
// (or loads on its first frame) and step it; they draw what the world holds
// and never change game state, except through the engine's input service as
// a player's finger would.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "present/frame.h"
#include "present/image.h"
#include "present/input_bridge.h"

namespace sr {
class World;
}

namespace sr::present {

struct WindowOptions {
    int width = 540;  // window size in screen coordinates; portrait 9:16 by default
    int height = 960;
    std::string title = "Stack Run";
    bool vsync = true;
    bool sound = true;
    // Clips are <soundsDir>/<clip name>.wav; empty: <content folder>/sounds.
    std::filesystem::path soundsDir;
    // Called before every frame (an input script, a frame limit); return false to close.
    std::function<bool(World&)> beforeFrame;
    // Step the world by its own fixed frame time instead of the real time
    // between frames, so that a headless run replays the same frames.
    bool fixedStep = false;
    // Called with every touch and text the window hands to the game, in
    // framebuffer pixels from the bottom left (a recording).
    std::function<void(const DeliveredInput&)> onInput;
};

// Opens the window and runs the game until the window is closed (or
// beforeFrame says stop). Returns 0, or 1 with a message on standard error
// when no window can be opened.
int RunWindow(World& world, const WindowOptions& options);

struct ScreenshotOptions {
    std::filesystem::path file;  // empty: no file is written
    int frames = 60;             // frames stepped before the picture (at least 1)
    int width = 540;             // pixels of the picture
    int height = 960;
    // Called before every frame with its number (0 ...): input scripts go here.
    std::function<void(World&, int)> beforeFrame;
};

// Steps `frames` frames on the world's virtual clock, drawing each off screen,
// and returns (and writes) the last one. Throws std::runtime_error with a
// clear message when no GL context can be made or the file cannot be written.
Image TakeScreenshot(World& world, const ScreenshotOptions& options);

struct BenchOptions {
    int frames = 600;
    int warmup = 30;  // frames run before timing starts
    int width = 1280;
    int height = 720;
    std::function<void(World&, int)> beforeFrame;
};

struct BenchResult {
    int frames = 0;
    double meanMs = 0;  // whole frame: world step, reading, drawing, finish
    double p99Ms = 0;
    double maxMs = 0;
    double drawMeanMs = 0;  // the drawing part alone
    int drawCalls = 0;      // of the last frame
    int meshInstances = 0;  // of the last frame
    // Seconds from the process's start to the end of the first frame drawn
    // (start-up, the GL context, the first scene), and the resident memory at
    // the end, in MB; negative where the system does not tell.
    double firstFrameSeconds = -1;
    double residentMb = -1;
};

// A world drawn off screen into a picture of a fixed size: a hidden GL
// context, a framebuffer and the presentation attached to the world. Frames
// step on the world's virtual clock.
class OffscreenRun {
public:
    // Throws std::runtime_error when the size is out of range or no GL
    // context can be made.
    OffscreenRun(World& world, int width, int height);
    ~OffscreenRun();
    OffscreenRun(const OffscreenRun&) = delete;
    OffscreenRun& operator=(const OffscreenRun&) = delete;

    // One world frame, drawn; with `finish`, waits for the GPU to be done.
    void Frame(bool finish = false);
    Image Read();
    double lastDrawMs() const;
    int drawCalls() const;
    int meshInstances() const;
    // Where the last frame drew each text (for layout checks).
    std::vector<DrawnText> drawnTexts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Steps and draws frames off screen, timing each to the end of the GPU work.
BenchResult RunBench(World& world, const BenchOptions& options);
// One line: "frames 600  mean 9.81 ms  p99 12.40 ms  ..."
std::string FormatBench(const BenchResult& r);

}  // namespace sr::present
