// Command-line parsing for stackrun.

#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sr::app {

// Turns the command line into an Options value and holds the help text that describes it.
// ParseOptions goes through the arguments left to right and stops at the first mistake, returning
// false with a message that main prints before it exits with code 2. Numeric values go through
// ParseNumber or ParseWhole and then a range check, so a value that is out of range never reaches
// Options. The help text is a separate literal: a new option, default or limit has to be changed
// both here and in ParseOptions.
const char* Usage() {
    return R"(usage: stackrun [options]
       stackrun tool NAME [args...]

Plays Stack Run. Without --headless the game opens in a window (when the
window is built); with --headless it runs the same game loop without one and
prints one JSON summary line at the end.

options for every mode:
  --scene FILE          run this scene file instead of the game's build list
  --frames N            stop after N frames (the window closes itself after N)
  --seed N              random seed (default: from the clock)
  --data DIR            data folder (default: $STACKRUN_DATA, else $XDG_DATA_HOME/stackrun,
                        else ~/.local/share/stackrun)
  --content DIR         content folder (default: the game's content)
  --platform FILE       platform settings JSON (reachability, ping, ads, remote values,
                        device memory and model; see docs/platform.md)
  --script FILE         input script: timed touches, drags, joystick and button presses
                        (see docs/input-script.md)
  --events FILE         where the event log goes (default: DATA/events.jsonl)
  --width W --height H  screen size in pixels (window default 540 x 960, headless
                        1080 x 1920, --bench-frames 1280 x 720)
  --development         behave as a development build
  --check FILE          load a content file, report any mistake and exit
  --snapshot FILE       at the end of the run, write the world as JSON: every object's
                        path, active state, position and component fields, every text's
                        string and screen rectangle, the hand stack's bills (README)
  --help                show this text

headless (--headless):
  --headless            run without a window
  --seconds S           stop after S seconds of game time (default: 30)
  --until OUTCOME       stop as soon as the outcome is OUTCOME: complete, fail or ended
  --fps N               frames per second of the virtual clock (default 60; also for
                        --screenshot and --bench-frames)

window (the default, in a build with the window):
  --screenshot FILE     run --frames frames (default 60) off screen and write a PNG
  --bench-frames N      run N frames off screen and print frame-time statistics,
                        the first frame's time and the resident memory
  --record FILE         write the player's touches as an input script with the seed
                        and screen size; `--headless --script FILE` replays the game
  --watch               reload a content file the game has read when it changes on
                        disk: new values go into the running level, other changes
                        start the level again; a mistake is shown in the window
                        (file, JSON path, message) until the file is fixed

tools:
  tool stairs FILE [--object PATH] OPERATION...
                        run staircase authoring operations on a scene file and write
                        it back (see `stackrun tool stairs --help`)
  tool format [--check] [FILE...]
                        lay content files out as the content tools write them
  tool levels [--json] [--check] [FILE...]
                        walk every choice of each level through the game's rules: best,
                        worst and good payout, stairs steps, run length, balance rules
                        (see `stackrun tool levels --help`)
  tool simulate [--players N] [--levels M] [--jobs J] [--seed S] [--out DIR] [--shard I/N]
                        simulated players play the real game headless in parallel
                        processes; writes their records, a balance report and a
                        summary (see `stackrun tool simulate --help`)
  tool icon SIZE FILE   paint the game's home-screen icon, SIZE pixels square, as a PNG
  tool economy [--json] [--check] [--levels N] [--visit SECONDS]
                        play the first levels well with the store visits and the
                        purchases a player makes: the coin curve and the meta
                        loop's balance rules (see `stackrun tool economy --help`)

exit codes: 0 done, 1 failure while running, 2 bad options, script or content.
)";
}

namespace {
// Accepts the text only if strtod consumes it to the end: "2.5" gives 2.5, while "2.5s" stops at
// the "s" and "abc" stops at its first letter, so both fail. The output may already be overwritten
// when this returns false, so callers must test the result before they use it.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // "nan" and "inf" parse as numbers but are none.
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}
// Base 10 only, and the whole text must be used: "1e3" and "12.5" are refused because parsing
// stops at the "e" or the dot. Unlike ParseNumber, it leaves the output untouched on failure.
bool ParseWhole(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return false;
    out = v;
    return true;
}
}  // namespace

// Needs argc to be at least 1, since the program name is skipped. On failure the options read
// before the mistake stay set in the result, so a caller must not run with it. A repeated option
// takes its last value.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Tool mode is recognised only as the first argument, and what follows is handed on unparsed:
    // "tool levels --json" stores "levels" and "--json". For the same reason "tool stairs --help"
    // does not set the help flag here.
    if (!args.empty() && args[0] == "tool") {
        o.tool.assign(args.begin() + 1, args.end());
        if (o.tool.empty()) {
            error = "tool: name a tool (see --help)";
            return false;
        }
        return true;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option's value is checked here, so a new option gets the
        // same checks: present, not empty, in range.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Advancing the loop's own index keeps the value from being read as an option on the
            // next pass. The next argument is taken whatever it looks like, so "--scene
            // --headless" names a scene file "--headless" and does not turn headless mode on.
            out = args[++i];
            if (out.empty()) {
                error = a + ": the value is empty";
                return false;
            }
            return true;
        };
        auto whole = [&](long& out, long min, long max = std::numeric_limits<int>::max()) {
            std::string v;
            if (!value(v)) return false;
            long long n = 0;
            // The comparison is made in long long, before the value is narrowed, so a number too
            // large for the target is reported rather than cut short.
            if (!ParseWhole(v, n) || n < min || n > max) {
                error = a + ": expected a whole number from " + std::to_string(min) + " to " +
                        std::to_string(max) + ", got '" + v + "'";
                return false;
            }
            out = long(n);
            return true;
        };
        std::string v;
        long n = 0;
        // Parsing goes on after the help flag, so "--help --bogus" still ends in an error instead
        // of the help text.
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--development")
            o.development = true;
        else if (a == "--watch")
            o.watch = true;
        else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--platform") {
            if (!value(o.platformFile)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--events") {
            if (!value(o.eventsFile)) return false;
        } else if (a == "--check") {
            if (!value(o.check)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--snapshot") {
            if (!value(o.snapshot)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--until") {
            if (!value(o.until)) return false;
            if (o.until != "complete" && o.until != "fail" && o.until != "ended") {
                error = "--until: expected complete, fail or ended, got '" + o.until + "'";
                return false;
            }
        } else if (a == "--frames") {
            if (!whole(n, 1)) return false;
            o.frames = n;
        } else if (a == "--bench-frames") {
            if (!whole(n, 1)) return false;
            o.benchFrames = n;
        } else if (a == "--width") {
            // The upper limit also protects the cast to int below. Width and height are
            // independent: giving one leaves the other as it was.
            if (!whole(n, 16, kMaxScreenSide)) return false;
            o.width = int(n);
        } else if (a == "--height") {
            if (!whole(n, 16, kMaxScreenSide)) return false;
            o.height = int(n);
        } else if (a == "--seed") {
            // The explicit maximum lifts the helper's default limit of 2147483647, which would
            // refuse larger seeds. Negative seeds are refused, so the unsigned cast keeps the
            // value.
            if (!whole(n, 0, std::numeric_limits<long>::max())) return false;
            o.seed = (unsigned long long)n;
        } else if (a == "--seconds" || a == "--fps") {
            // A frame is at least a ten-thousandth and at most a second long.
            const bool fps = a == "--fps";
            const double lo = fps ? 1 : 0, hi = fps ? 10000 : 1e7;
            if (!value(v)) return false;
            double d = 0;
            // The separate test against zero matters for seconds, whose lower bound is 0: "0" is
            // not below it but must still fail, while "0.5" passes. For fps the bound of 1 already
            // refuses "0.5".
            if (!ParseNumber(v, d) || d < lo || d <= 0 || d > hi) {
                error = a + ": expected a number " + (fps ? "from 1" : "above 0") +
                        " and at most " + (fps ? "10000" : "10000000") + ", got '" + v + "'";
                return false;
            }
            if (fps)
                o.fps = d;
            else
                o.seconds = d;
        } else {
            // Names are compared whole, so "--frames=10" ends up here, and so does "tool" after
            // another option.
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    // Checked after the loop so that the order of the options does not matter. With a screenshot
    // file given, the combination is let through.
    if (o.watch && o.headless && o.screenshot.empty()) {
        error = "--watch works in the window, not with --headless";
        return false;
    }
    return true;
}

}  // namespace sr::app
