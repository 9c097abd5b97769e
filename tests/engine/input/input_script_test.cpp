// Input scripts: every parse error names the file, the event and the problem;
// problems only the game can show stop the script with the same kind of
// message.

#include <fstream>

#include "input_fixture.h"

namespace sr {
namespace {

// Checks input scripts from text to playback: what the parser refuses and accepts, what a
// recording writes, and how a running script stops on an error. This helper turns a parse into a
// string, either the InputScriptError message or "(parsed)", so that tables of cases can compare
// plain text. Recordings are tested by feeding their text back to the same parser. The playback
// tests need the fixture's scene, since whether a path leads to a Button is known only when the
// event runs.
std::string ParseError(const std::string& json) {
    try {
        InputScript::Parse(json, "run.json");
    } catch (const InputScriptError& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(InputScriptParse, MistakesNameTheFileEventAndProblem) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"[{\"at\": 0,\n \"up\" true}]",
         "run.json: not valid JSON at line 2, column 10: syntax error"},
        {R"({"at": 0, "up": true})", "run.json: expected a list of events"},
        {R"([{"at": 0, "tap": [0.5, 0.5]}, 3])", "run.json: event 1: expected an object"},
        {R"([{"down": [0.5, 0.5]}])", "run.json: event 0: has no \"at\""},
        {R"([{"at": -1, "tap": [0.5, 0.5]}])", "event 0: \"at\" must be 0 or more seconds"},
        {R"([{"at": "soon", "tap": [0.5, 0.5]}])", "event 0: \"at\" must be a number of seconds"},
        {R"([{"at": 0}])", "event 0: has no action"},
        {R"([{"at": 0, "tapp": [0.5, 0.5]}])", "event 0: unknown key \"tapp\""},
        {R"([{"at": 0, "down": [0.5, 0.5], "tap": [0.5, 0.5]}])", "event 0: has both"},
        {R"([{"at": 0, "down": [1.5, 0.5]}])", "event 0: \"down\" is out of range: [1.5,0.5]"},
        {R"([{"at": 0, "down": [0.5]}])", "event 0: \"down\" must be [x, y]"},
        {R"([{"at": 0, "down": [0.5, 0.5]}, {"at": 0.1, "drag": [2, 0]}])",
         "event 1: \"drag\" is out of range"},
        {R"([{"at": 0, "up": false}])", "event 0: \"up\" must be true or the point"},
        {R"([{"at": 0, "press": ""}])", "event 0: \"press\" must be a non-empty text"},
        {R"([{"at": 0, "tap": [0.5, 0.5], "over": 1}])",
         "event 0: \"over\" applies only to move, drag and joystick"},
        {R"([{"at": 0, "down": [0.5, 0.5], "target": "Canvas/Stick"}])",
         "event 0: \"target\" applies only to joystick"},
        {R"([{"at": 1, "tap": [0.5, 0.5]}, {"at": 0.5, "tap": [0.5, 0.5]}])",
         "event 1: is due at 0.5 s, before the event above it (1 s)"},
        // The finger's story.
        {R"([{"at": 0, "up": true}])", "event 0: no finger is down to lift"},
        {R"([{"at": 0, "drag": [0.1, 0]}])", "event 0: drag needs a finger down"},
        {R"([{"at": 0, "down": [0.5, 0.5]}, {"at": 1, "down": [0.5, 0.5]}])",
         "event 1: a finger is already down (since event 0)"},
        {R"([{"at": 0, "down": [0.5, 0.5]}, {"at": 1, "press": "Canvas/Menu/PlayBtn"}])",
         "event 1: press while a finger is down (since event 0)"},
        {R"([{"at": 0, "joystick": [0, 1], "over": 2}, {"at": 1, "tap": [0.5, 0.5]}])",
         "event 1: tap while a finger is down (since event 0)"},
        {R"([{"at": 0, "joystick": [0, 1]}, {"at": 1, "drag": [0.1, 0]}])",
         "event 1: drag while the joystick is held (since event 0)"},
        {R"([{"at": 0, "down": [0.5, 0.5]}, {"at": 1, "joystick": [0, 1]}])",
         "event 1: joystick while a finger is down (since event 0)"},
    };
    // The expected text may be any part of the message, which lets most cases leave out the file
    // name.
    for (const Case& c : cases) {
        std::string e = ParseError(c.json);
        EXPECT_NE(e.find(c.message), std::string::npos) << c.json << "\n  gave: " << e;
    }
}

TEST(InputScriptParse, WellFormedScriptsParse) {
    // These sit on the edges of the rules. A joystick held from 0 for 2 s is free again at exactly
    // 2, so the tap there is allowed. Without "over" the stick stays held until [0, 0], after
    // which a finger may go down at the same time, 1 s. Points may be exactly 0 or 1, and "type"
    // may be empty although "press" may not.
    const char* ok[] = {
        "[]",
        R"([{"at": 0, "joystick": [0, 1], "over": 2}, {"at": 2, "tap": [0.5, 0.5]}])",
        R"([{"at": 0, "joystick": [0, 1]}, {"at": 1, "joystick": [0, 0]}, {"at": 1, "down": [0, 0]},
            {"at": 1.5, "move": [1, 1], "over": 0.5}, {"at": 3, "up": [0.2, 0.2]},
            {"at": 3, "type": "", "comment": "a note for readers"}])",
    };
    for (const char* json : ok) EXPECT_EQ(ParseError(json), "(parsed)") << json;
}

TEST(InputScriptParse, LoadNamesTheFile) {
    test::TempDir dir;
    auto file = dir.path() / "broken.json";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before Load opens the file.
    std::ofstream(file) << R"([{"at": 0, "up": true}])";
    try {
        InputScript::Load(file);
        FAIL() << "loaded";
    } catch (const InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": event 0: no finger is down to lift");
    }
    try {
        InputScript::Load(dir.path() / "missing.json");
        FAIL() << "loaded";
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json: cannot open"), std::string::npos);
    }
}

// What the window records replays: a drag past the window's edge is
// recorded at the edge, and the recording's run is one a replay accepts.
TEST(InputRecordingTest, ADragPastTheEdgeIsRecordedOnTheScreen) {
    // The window is 540 x 960 with y counted upwards, and each point is stored as a fraction held
    // to 0 ... 1. For example, (1079, -60) would be about (2.0, -0.06) and becomes (1, 0).
    // Unclamped, the parser would refuse the recording as out of range.
    InputRecording r;
    const double dt = 1.0 / 60;
    r.Add(InputRecording::Kind::Down, 270, 480, 0, dt, 540, 960);
    r.Add(InputRecording::Kind::Move, 1079, -60, 3, dt, 540, 960);  // off to the right, below
    r.Add(InputRecording::Kind::Move, -1e9, 1e9, 4, dt, 540, 960);
    r.Add(InputRecording::Kind::Up, -5, 970, 5, dt, 540, 960);
    r.AddText("hi", 6, dt);
    const std::string text = r.Text(7, 540, 960, dt, 10);
    InputScript s;
    ASSERT_NO_THROW(s = InputScript::Parse(text, "rec.json")) << text;
    // The count must hold before the events are indexed below, hence an assertion that ends the
    // test.
    ASSERT_EQ(s.events.size(), 5u);
    EXPECT_EQ(s.events[1].point, Vec2(1, 0));
    EXPECT_EQ(s.events[2].point, Vec2(0, 1));
    EXPECT_EQ(s.events[3].point, Vec2(0, 1));
    EXPECT_EQ(s.events[4].text, "hi");
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.frames, 10);
    EXPECT_FLOAT_EQ(float(s.fps), 60);
}

// A recording's frame rate is held to what --fps takes.
TEST(InputRecordingTest, AFrameRateTheOptionRefusesIsRefused) {
    // The rates go into the JSON as raw text. 0.5 and 10001 lie just outside the accepted 1 to
    // 10000, and the last line of the test shows that 1 itself is accepted.
    for (const char* fps : {"0.01", "0.5", "0", "-1", "10001"}) {
        SCOPED_TRACE(fps);
        const std::string text = std::string("{\"fps\": ") + fps + ", \"events\": []}";
        try {
            InputScript::Parse(text, "rec.json");
            // A non-fatal failure lets the loop go on to the remaining rates.
            ADD_FAILURE() << "accepted";
        } catch (const InputScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("\"fps\" must be a number of frames a second "
                                                 "from 1 to 10000"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_NO_THROW(InputScript::Parse(R"({"fps": 1, "events": []})", "rec.json"));
}

class ScriptPlayTest : public test::InputTest {};

TEST_F(ScriptPlayTest, PressOfAMissingObjectStopsTheScriptWithTheEvent) {
    struct Case {
        std::string path;
        std::string message;
    };
    // A huge path is quoted by a short prefix, not whole.
    const std::string huge = "Canvas/" + std::string(100000, 'x');
    const Case cases[] = {
        {"Canvas/Menu/Nope", "test.json: event 1: no object at \"Canvas/Menu/Nope\""},
        {"Canvas/Menu", "test.json: event 1: \"Canvas/Menu\" has no Button to press"},
        {huge, "test.json: event 1: no object at \"" + huge.substr(0, 60) + "...\""},
    };
    // Event 0 is a valid tap, so the error must name event 1, and event 2 is a valid press that
    // would raise clicks if the script went on. The player is fetched after Restart because it is
    // a service of the new world.
    for (const Case& c : cases) {
        Restart();
        LoadSceneJson(test::kInputScene);
        std::string reported;
        auto& player = world().Service<ScriptPlayer>();
        player.onError = [&](const std::string& m) { reported = m; };
        Play(R"([{"at": 0, "tap": [0.1, 0.1]}, {"at": 0.1, "press": ")" + c.path +
             R"("}, {"at": 0.2, "press": "Canvas/Menu/PlayBtn"}])");
        RunSeconds(0.5f);
        EXPECT_EQ(player.error(), c.message);
        EXPECT_EQ(reported, c.message);
        // A script stopped by an error is neither playing nor finished, so code waiting for the
        // end must look at error() as well.
        EXPECT_FALSE(player.playing());
        EXPECT_FALSE(player.finished());
        EXPECT_EQ(counter().clicks, 0) << "events after the failed one do not run";
    }
}

TEST_F(ScriptPlayTest, TimesCountOnTheUnscaledClock) {
    world().clock().timeScale = 0;  // a paused game
    Play(R"([{"at": 0.5, "press": "Canvas/Menu/PlayBtn"}])");
    // At 60 frames a second, 40 frames last about 0.67 s, enough to pass 0.5 s. On the scaled
    // clock time would stand still and the press would never come due.
    world().RunFrames(40);
    EXPECT_EQ(counter().clicks, 1);
}

}  // namespace
}  // namespace sr
