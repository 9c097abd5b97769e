// The headless runner and the start of every mode.
//
// - Content mistakes, bad options and bad scripts end with a message and exit
//   code 2 before or while the game runs; nothing saved is lost.
// - A headless run ends with exactly one JSON line on standard output.

#include "app/run_modes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "app/simulate/simulate_tool.h"
#include "cash/cash_controller.h"
#include "engine/content_watch.h"
#include "engine/input/input_script.h"
#include "engine/json_util.h"
#include "engine/snapshot.h"
#include "game/analysis/level_analysis.h"
#include "game/analysis/meta_balance.h"
#include "game/flow/game_manager.h"
#include "game/flow/live_reload.h"
#include "track/stairs_tool.h"
#ifdef STACKRUN_HAVE_WINDOW
#include "present/font.h"
#include "present/image.h"
#include "present/sprite_atlas.h"
#include "present/window.h"
#endif
#include "platform/platform.h"

namespace sr::app {

namespace {

// Turns parsed options into one run and its exit code: 0 when it worked, 1 when a result could not
// be saved or `--check` found differences, 2 for a mistake in the input. Run picks a tool, a
// content check, a window run or a headless run. Both game modes build a World from the options,
// let StartGame set the platform, load the first scene and start the input script, and then let
// frames run until a limit or a script error. What is printed or written afterwards is built by
// Summary and WriteSnapshot. Content and script errors thrown on the way are caught in Run.
WorldOptions MakeWorldOptions(const Options& o, bool headless) {
    WorldOptions w;
    if (!o.dataDir.empty()) w.dataDir = o.dataDir;
    if (!o.contentDir.empty()) w.contentDir = o.contentDir;
    if (o.seed) {
        // `seeded` is kept apart from the value, so that Summary can tell a chosen seed from the
        // default one and print null for the latter.
        w.seed = *o.seed;
        w.seeded = true;
    }
    // Needs an `fps` above zero; 60 gives a step of about 0.0167 seconds. Recorder::Write inverts
    // this value to get the rate back.
    w.frameTime = float(1.0 / o.fps);
    w.headless = headless;
    w.developmentBuild = o.development;
    // Zero means the side was not given, and the default of WorldOptions stays.
    if (o.width > 0) w.screenWidth = o.width;
    if (o.height > 0) w.screenHeight = o.height;
    return w;
}

// Reads content/build.json: {"scenes": ["scenes/startup.json", ...]}.
std::vector<std::string> ReadBuildList(World& world) {
    auto file = world.contentDir() / "build.json";
    nlohmann::json j = ReadJsonFile(file);
    LoadContext ctx(file.string());
    // The order matters: `scenes` is looked up only once `j` is known to be an object that has the
    // key. An empty list is refused because StartGame loads entry 0.
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty())
        ctx.Fail("expected {\"scenes\": [\"scenes/first.json\", ...]} with at least one scene");
    std::vector<std::string> scenes;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        // Both scopes last for one pass of the loop, so an error message carries the index of the
        // entry being checked and not that of an earlier one.
        PathScope s(ctx, "scenes");
        PathScope s2(ctx, i);
        if (!j["scenes"][i].is_string()) ctx.Expected("a scene file name", j["scenes"][i]);
        scenes.push_back(j["scenes"][i].get<std::string>());
    }
    return scenes;
}

// The event log's place and the platform settings, before any scene loads.
void ApplyPlatformOptions(World& world, const Options& o) {
    Platform& platform = world.Service<Platform>();
    if (!o.eventsFile.empty()) platform.events().SetPath(o.eventsFile);
    if (!o.platformFile.empty()) platform.LoadSettingsFile(o.platformFile);
}

bool OutcomeReached(World& world, const std::string& until) {
    // Builds the whole summary to read one field, because the game's modules report the outcome
    // through the summary providers. With `until` set to "complete", an outcome of "fail" does not
    // match, and the run goes on to its frame or time limit; "ended" matches both.
    nlohmann::json s = Summary(world);
    std::string outcome = s.value("outcome", "running");
    if (until == "ended") return outcome == "complete" || outcome == "fail";
    return outcome == until;
}

// Loads the first scene (the build list's, or --scene) and starts the script
// (`loaded`, or --script read now).
ScriptPlayer* StartGame(World& world, const Options& o, const InputScript* loaded = nullptr) {
    ApplyPlatformOptions(world, o);
    if (o.scene.empty()) {
        world.SetBuildList(ReadBuildList(world));
        world.LoadSceneFile(world.buildList()[0], 0);
    } else {
        // A single scene becomes a build list of one entry, so the scene index 0 is valid in both
        // branches.
        world.SetBuildList({o.scene});
        world.LoadSceneFile(o.scene, 0);
    }
    // Null tells the caller that no script plays; it must be tested before the script's error is
    // read.
    if (o.scriptFile.empty()) return nullptr;
    ScriptPlayer* script = &world.Service<ScriptPlayer>();
    // RunHeadless has read the script already, since it needs the recorded seed and screen before
    // the World exists, and hands it in. RunInWindow passes nothing, so the file is read here.
    script->Play(loaded ? *loaded : InputScript::Load(o.scriptFile));
    return script;
}

// A recording's run: its seed, screen, frame rate and length, where the
// command line does not say otherwise.
Options WithRecordedRun(Options o, const InputScript& script) {
    // A seed given on the command line wins over the recorded one.
    if (!o.seed && script.hasSeed) o.seed = script.seed;
    // The recorded screen is taken only as a pair: giving just one side on the command line keeps
    // both recorded sides out.
    if (o.width == 0 && o.height == 0 && script.screenWidth > 0) {
        o.width = script.screenWidth;
        o.height = script.screenHeight;
    }
    // A rate equal to the default counts as not given: a recorded 30 replaces 60, while a rate of
    // 50 from the command line stays.
    if (script.fps > 0 && o.fps == Options{}.fps) o.fps = script.fps;
    // Either limit on the command line switches the recorded length off; otherwise a run given
    // only in seconds would also be cut at the recorded frame count.
    if (!o.frames && !o.seconds && script.frames > 0) o.frames = script.frames;
    return o;
}

// Writes --snapshot, if asked for; false (with the message) when it cannot.
bool WriteSnapshot(World& world, const Options& o) {
    if (o.snapshot.empty()) return true;
    nlohmann::json s = WorldSnapshot(world);
    s["summary"] = Summary(world);
    GameManager* gm = GameManager::Instance();
    CashController* hand = gm ? gm->HandStack() : nullptr;
    s["handBills"] = hand ? nlohmann::json(hand->TotalCashObjOnHand) : nlohmann::json(nullptr);
    std::string err;
    if (!WriteFileAtomic(o.snapshot, s.dump(1) + "\n", &err)) {
        std::cerr << "stackrun: --snapshot: " << err << "\n";
        return false;
    }
    return true;
}

#ifdef STACKRUN_HAVE_WINDOW
// Records what the player does in the window as an input script that a
// headless run replays frame for frame.
class Recorder {
public:
    explicit Recorder(World& world) : world_(world) {}

    void Add(const present::DeliveredInput& in) {
        using K = present::DeliveredInput::Kind;
        const long frame = long(world_.clock().frameCount);
        const double dt = world_.options().frameTime;
        switch (in.kind) {
            case K::Backspace:
                return;  // scripts cannot type one
            case K::Text:
                return recording_.AddText(in.text, frame, dt);
            case K::Down:
            case K::Move:
            case K::Up:
                recording_.Add(in.kind == K::Down   ? InputRecording::Kind::Down
                               : in.kind == K::Move ? InputRecording::Kind::Move
                                                    : InputRecording::Kind::Up,
                               in.x, in.y, frame, dt, world_.screenWidth(), world_.screenHeight());
                return;
        }
    }

    bool Write(const std::string& file) const {
        const std::string text =
            recording_.Text(world_.options().seed, world_.screenWidth(), world_.screenHeight(),
                            world_.options().frameTime, long(world_.clock().frameCount));
        std::string err;
        if (WriteFileAtomic(file, text, &err)) return true;
        std::cerr << "stackrun: --record: " << err << "\n";
        return false;
    }

private:
    World& world_;
    InputRecording recording_;
};

// --watch: content files (and the platform settings) that change on disk
// reload into the running game; each reload is told on the console once.
void WatchContent(World& world, const Options& o) {
    ContentWatcher& watcher = world.Service<ContentWatcher>();
    watcher.Watch();
    UseLiveReloadRules(watcher);
    if (!o.platformFile.empty()) {
        // The callback runs long after this function has returned, so it holds its own copy of the
        // path and a pointer to the world instead of references to locals.
        const std::string file = o.platformFile;
        World* w = &world;
        watcher.WatchFile(file, [w, file] { w->Service<Platform>().LoadSettingsFile(file); });
    }
    watcher.onReload = [](const ContentWatcher::Reload& r) {
        std::string files;
        // Joins the names with commas; the empty test keeps a comma away from the first.
        for (const std::string& f : r.files) files += (files.empty() ? "" : ", ") + f;
        switch (r.result) {
            case ContentWatcher::Reload::Result::Applied: {
                std::string what;
                // At most three details are listed. Five of them print as " (a, b, c, ...)", and
                // none prints no brackets at all, since the opening one comes with the first
                // detail.
                for (size_t i = 0; i < r.what.size() && i < 3; ++i)
                    what += (i ? ", " : " (") + r.what[i];
                if (r.what.size() > 3) what += ", ...";
                if (!what.empty()) what += ")";
                std::cerr << "stackrun: reloaded " << files << ": ";
                if (r.changes == 0)
                    std::cerr << "nothing changes in the running game";
                else
                    std::cerr << r.changes << (r.changes == 1 ? " change" : " changes")
                              << " applied" << what;
                std::cerr << ", the run goes on\n";
                break;
            }
            case ContentWatcher::Reload::Result::Restarted:
                std::cerr << "stackrun: reloaded " << files << ": the level starts again ("
                          << r.reason << ")\n";
                break;
            case ContentWatcher::Reload::Result::Failed:
                std::cerr << "stackrun: content error: " << r.error
                          << " (the game goes on with the content it had)\n";
                break;
        }
    };
}

// A game in a window and what its frames check. In the browser the page's
// frame loop goes on after RunWindow returns, so this lives on the heap.
struct WindowGame {
    explicit WindowGame(WorldOptions options) : world(std::move(options)) {}
    World world;
    ScriptPlayer* script = nullptr;
    std::string scriptError;
    std::optional<long> frameLimit;  // --frames N: N frames, then close
    long framesRun = 0;
    bool windowOpen = false;  // a frame was shown: there is a run to record
};

// Runs a window mode's work; a failure of the window itself (no display, no
// OpenGL 3.3, a screenshot that cannot be written) is reported as the window
// mode reports it, and false returned. Content and script mistakes go on up.
template <class Fn>
bool WindowStep(const char* option, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const ContentError&) {
        throw;
    } catch (const InputScriptError&) {
        throw;
    } catch (const std::exception& e) {
        std::cerr << "stackrun: " << option << ": " << e.what() << "\n";
        return false;
    }
}

int RunInWindow(const Options& o) {
    WorldOptions wo = MakeWorldOptions(o, false);
    if (!o.record.empty() && !wo.seeded) {
        // A replay needs the seed: pick one now and keep it.
        wo.seed = std::random_device{}();
        wo.seeded = true;
    }
    wo.screenWidth = o.width > 0 ? o.width : 540;
    wo.screenHeight = o.height > 0 ? o.height : 960;
    if (!o.screenshot.empty() || o.benchFrames) wo.headless = true;  // virtual clock
    auto game = std::make_unique<WindowGame>(wo);
    WindowGame* g = game.get();
    World& world = g->world;
    if (o.watch) WatchContent(world, o);
    g->script = StartGame(world, o);
    std::string& scriptError = g->scriptError;
    auto scriptOk = [g](World&) {
        if (g->script && !g->script->error().empty()) {
            g->scriptError = g->script->error();
            return false;
        }
        return true;
    };
    if (!o.screenshot.empty()) {
        present::ScreenshotOptions so;
        so.file = o.screenshot;
        so.frames = o.frames ? int(*o.frames) : 60;
        so.width = wo.screenWidth;
        so.height = wo.screenHeight;
        so.beforeFrame = [&](World& w, int) { scriptOk(w); };
        if (!WindowStep("--screenshot", [&] { present::TakeScreenshot(world, so); })) return 1;
        if (!scriptError.empty()) {
            std::cerr << "stackrun: input script: " << scriptError << "\n";
            return 2;
        }
        std::cout << Summary(world).dump() << std::endl;
        return WriteSnapshot(world, o) ? 0 : 1;
    }
    if (o.benchFrames) {
        present::BenchOptions bo;
        bo.frames = int(*o.benchFrames);
        bo.width = o.width > 0 ? o.width : 1280;
        bo.height = o.height > 0 ? o.height : 720;
        bo.beforeFrame = [&](World& w, int) { scriptOk(w); };
        present::BenchResult r;
        if (!WindowStep("--bench-frames", [&] { r = present::RunBench(world, bo); })) return 1;
        std::cout << present::FormatBench(r) << std::endl;
        return 0;
    }
    present::WindowOptions wopt;
    wopt.width = wo.screenWidth;
    wopt.height = wo.screenHeight;
    wopt.soundsDir = world.contentDir() / "sounds";
    // Only what lives in `game` is used: in the browser this function's
    // locals are gone while the page's frames go on.
    g->frameLimit = o.frames;
    wopt.beforeFrame = [g, scriptOk](World& w) {
        g->windowOpen = true;
        if (!scriptOk(w)) return false;
        return !g->frameLimit || g->framesRun++ < *g->frameLimit;
    };
    Recorder recorder(world);
    if (!o.record.empty()) {
        wopt.fixedStep = true;
        wopt.onInput = [&](const present::DeliveredInput& in) { recorder.Add(in); };
    }
#ifdef __EMSCRIPTEN__
    game.release();  // the page's frames go on using it
#endif
    int rc = present::RunWindow(world, wopt);
    if (!scriptError.empty()) {
        std::cerr << "stackrun: input script: " << scriptError << "\n";
        return 2;
    }
    // Without a window there is nothing to record: an earlier recording stays.
    if (!o.record.empty() && g->windowOpen) {
        std::cout << Summary(world).dump() << std::endl;
        if (!recorder.Write(o.record) && rc == 0) rc = 1;
    }
    if (!WriteSnapshot(world, o) && rc == 0) rc = 1;
    return rc;
}
#endif

// Steps the world in a plain loop, without a window, until the frame limit, the time limit, the
// wanted outcome or a script error. The script is read before the World is made, because the
// recorded seed, screen and rate go into the World's options.
int RunHeadless(const Options& given) {
    std::optional<InputScript> loaded;
    if (!given.scriptFile.empty()) loaded = InputScript::Load(given.scriptFile);
    const Options o = loaded ? WithRecordedRun(given, *loaded) : given;
    World world(MakeWorldOptions(o, true));
    ScriptPlayer* script = StartGame(world, o, loaded ? &*loaded : nullptr);
    // With only a frame count given, the time limit is put out of reach; with neither, the run
    // lasts 30 game seconds. If both are given, whichever is met first ends the run.
    const double seconds = o.seconds ? *o.seconds : (o.frames ? 1e12 : 30.0);
    // 30 seconds at 60 fps give 1800 + 1 frames. The extra frame leaves it to the clock test in
    // the loop to end a timed run.
    const long frames = o.frames ? *o.frames : long(std::ceil(seconds * o.fps)) + 1;
    long ran = 0;
    // The small margin absorbs rounding in the clock: 29.9999999995 counts as 30, where a bare
    // comparison would run one more frame.
    while (ran < frames && world.clock().time + 1e-9 < seconds) {
        world.Step();
        ++ran;
        if (script && !script->error().empty()) {
            std::cerr << "stackrun: input script: " << script->error() << "\n";
            return 2;
        }
        // Tested after a step, so at least one frame has run. The summary is built per frame only
        // when `--until` was given.
        if (!o.until.empty() && OutcomeReached(world, o.until)) break;
    }
    // Whatever is still unsaved is written now; a run whose progress is not
    // on disk says so and fails.
    world.settings().Flush();
    // Taken after the flush, so that its `saved` field tells how that last write went.
    nlohmann::json summary = Summary(world);
    std::cout << summary.dump() << std::endl;
    // Written before the save state is tested, so a run with unsaved progress still leaves its
    // snapshot for study; the result is kept for the exit code.
    const bool snapshotWritten = WriteSnapshot(world, o);
    if (!world.saveStatus().ok()) {
        std::cerr << "stackrun: the game's progress is not saved: " << world.saveStatus().Describe()
                  << "\n";
        return 1;
    }
    return snapshotWritten ? 0 : 1;
}

}  // namespace

// Fills in the engine's fields first and then lets each provider add to or replace them. The JSON
// line, the snapshot, OutcomeReached and the browser's query all use it, so a changed key reaches
// all four.
nlohmann::json Summary(World& world) {
    nlohmann::json s;
    // `dump` throws on text that is not valid UTF-8, and a scene's file name may hold such bytes.
    s["scene"] = EscapeInvalidUtf8(world.activeSceneFile());
    s["sceneIndex"] = world.activeSceneIndex();
    s["frames"] = world.clock().frameCount;
    s["seconds"] = JsonFloat(float(world.clock().time));
    s["seed"] =
        world.options().seeded ? nlohmann::json(world.options().seed) : nlohmann::json(nullptr);
    s["outcome"] = "running";
    s["saved"] = world.saveStatus().ok();
    // Providers come last so that they can overwrite the "running" set above; without one that
    // does so, the outcome stays "running".
    for (auto& provide : world.summaryProviders) provide(s);
    return s;
}

// `tool format [--check] [FILE...]`: lays content files out as every tool
// writes them (FormatContentJson); without files, every JSON file of the
// content folder. --check only lists the files that are not laid out so.
int RunFormatTool(const std::vector<std::string>& args) {
    bool check = false;
    std::vector<std::filesystem::path> files;
    WorldOptions wo = MakeWorldOptions(Options{}, true);
    wo.holdDataFolder = false;
    World world(wo);
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << "usage: stackrun tool format [--check] [FILE...]\n\n"
                         "Rewrites content files in the layout every content tool writes: "
                         "keys in their\norder, two-space indents, short number arrays on one "
                         "line. Without files,\nevery JSON file of the content folder. "
                         "--check lists the files that differ\nand exits 1 if any does.\n";
            return 0;
        }
        if (a == "--check")
            check = true;
        else
            files.push_back(std::filesystem::exists(a) ? std::filesystem::path(a)
                                                       : world.content().Resolve(a));
    }
    if (files.empty())
        for (auto& e : std::filesystem::recursive_directory_iterator(world.contentDir()))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int differ = 0;
    for (const auto& given : files) {
        // A linked file is rewritten where the link leads, the link kept.
        std::error_code ec;
        const std::filesystem::path f =
            std::filesystem::is_symlink(given, ec) ? std::filesystem::canonical(given, ec) : given;
        if (ec) {
            std::cerr << "stackrun tool format: " << given.string()
                      << ": cannot follow the link: " << ec.message() << "\n";
            return 1;
        }
        std::string old, err;
        if (!ReadFileText(f, old, err)) throw ContentError(given.string(), "", err);
        NumberTexts numbers;
        const std::string text = FormatContentJson(ReadOrderedJsonFile(f, &numbers), &numbers);
        if (text == old) continue;
        ++differ;
        if (check) {
            std::cout << given.string() << ": not in the content layout\n";
            continue;
        }
        if (!WriteFileAtomic(f, text, &err)) {
            std::cerr << "stackrun tool format: " << err << "\n";
            return 1;
        }
        std::cout << given.string() << ": laid out\n";
    }
    return check && differ ? 1 : 0;
}

// `tool icon SIZE FILE`: the game's home-screen icon as a PNG (the browser
// build's page icons, web/icons/, are made with it).
int RunIconTool(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: stackrun tool icon SIZE FILE.png\n\n"
                     "Paints the game's icon (the coin logo on the page's background colour), "
                     "SIZE pixels\nsquare (16 ... 1024), into FILE.png.\n";
        return 0;
    }
    int size = 0;
    if (args.size() == 2) {
        std::istringstream in(args[0]);
        if (!(in >> size) || !in.eof()) size = 0;
    }
    if (args.size() != 2 || size < 16 || size > 1024) {
        std::cerr << "stackrun tool icon: expected SIZE (16 ... 1024 pixels) and FILE.png"
                  << (args.empty() ? "" : ", got '" + args[0] + "'") << "\n";
        return 2;
    }
#ifdef STACKRUN_HAVE_WINDOW
    try {
        const present::Font font(present::DefaultFontPath());
        const present::SpriteSheet icon = present::PaintAppIcon(font, size);
        present::WritePng(args[1], present::Image{size, size, icon.rgba});
    } catch (const std::exception& e) {
        std::cerr << "stackrun tool icon: " << e.what() << "\n";
        return 1;
    }
    return 0;
#else
    std::cerr << "stackrun tool icon: this build has no painter (built without the window)\n";
    return 1;
#endif
}

int RunTool(const std::vector<std::string>& args) {
    if (args[0] == "stairs") return sr::RunStairsTool({args.begin() + 1, args.end()});
    if (args[0] == "levels") return sr::RunLevelsTool({args.begin() + 1, args.end()});
    if (args[0] == "economy") return sr::RunEconomyTool({args.begin() + 1, args.end()});
    if (args[0] == "format") return RunFormatTool({args.begin() + 1, args.end()});
    if (args[0] == "simulate") return sim::RunSimulateTool({args.begin() + 1, args.end()});
    if (args[0] == "icon") return RunIconTool({args.begin() + 1, args.end()});

    std::cerr << "stackrun: unknown tool '" << args[0] << "' (see --help)\n";
    return 2;
}

int Run(const Options& o) {
    try {
        if (!o.tool.empty()) return RunTool(o.tool);
        if (!o.check.empty()) {
            WorldOptions wo = MakeWorldOptions(o, true);
            wo.holdDataFolder = false;
            World world(wo);
            world.content().Check(o.check);
            std::cout << o.check << ": ok\n";
            return 0;
        }
        for (const std::string* f : {&o.platformFile, &o.scriptFile})
            if (!f->empty() && !std::filesystem::exists(*f)) {
                std::cerr << "stackrun: no such file: " << *f << "\n";
                return 2;
            }
        // The files the run writes: only a regular file is replaced.
        const std::pair<const char*, const std::string*> outputs[] = {
            {"--snapshot", &o.snapshot},
            {"--record", &o.record},
            {"--screenshot", &o.screenshot},
            {"--events", &o.eventsFile}};
        for (const auto& [option, file] : outputs)
            if (std::string why; !file->empty() && !MayReplace(*file, why)) {
                std::cerr << "stackrun: " << option << " " << *file << ": " << why << "\n";
                return 2;
            }
        // One game at a time on a data folder: a second one says so and
        // leaves the folder alone.
        const DataFolderLock folder(o.dataDir.empty() ? DefaultDataDir()
                                                      : std::filesystem::path(o.dataDir));
        if (folder.inUse()) {
            std::cerr << "stackrun: " << folder.error()
                      << "; close that game first, or give this one another folder with --data\n";
            return 1;
        }
#ifdef STACKRUN_HAVE_WINDOW
        if (!o.headless || !o.screenshot.empty() || o.benchFrames) return RunInWindow(o);
#else
        if (!o.screenshot.empty() || o.benchFrames) {
            std::cerr << "stackrun: this build has no window: --screenshot and --bench-frames "
                         "need it (install GLFW, epoxy and OpenAL, then rebuild)\n";
            return 2;
        }
        if (!o.headless) std::cerr << "stackrun: this build has no window; running headless\n";
#endif
        return RunHeadless(o);
    } catch (const ContentError& e) {
        std::cerr << "stackrun: content error: " << e.what() << "\n";
        return 2;
    } catch (const InputScriptError& e) {
        std::cerr << "stackrun: input script: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace sr::app
