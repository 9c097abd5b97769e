#pragma once
// Command-line options of the stackrun executable.

#include <optional>
#include <string>
#include <vector>

namespace sr::app {

// The widest and tallest screen --width and --height take.
inline constexpr int kMaxScreenSide = 16384;

struct Options {
    bool help = false;
    bool headless = false;
    std::string scene;  // a scene file instead of the build list
    std::optional<long> frames;
    std::optional<double> seconds;
    double fps = 60;
    std::optional<unsigned long long> seed;
    std::string dataDir;
    std::string contentDir;
    std::string platformFile;
    std::string scriptFile;
    std::string eventsFile;
    std::string until;       // stop when the outcome is this ("complete", "fail", "ended")
    std::string check;       // a content file to check
    std::string screenshot;  // PNG to write (window build)
    std::string snapshot;    // JSON of the world to write at the end of the run
    std::string record;      // input script to record the window's touches into
    bool watch = false;      // reload content files that change on disk (window)
    std::optional<long> benchFrames;
    int width = 0, height = 0;
    bool development = false;
    std::vector<std::string> tool;  // "tool NAME args..."
};

// Parses argv; on a mistake returns false with the message in `error`.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();

}  // namespace sr::app
