// Content files: templates, instances with overrides, and every kind of mistake.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// Loads small JSON scenes and templates into live objects, then looks the objects up by path to
// see what arrived. The tests write their content files first and load them through the world, so
// a template must be on disk before a scene that names it is loaded. Two components defined here
// play the part of game code: one offers fields and methods for content to set and call, the other
// has a check that runs after loading. Mistakes are tables of broken scenes, each with a part of
// the message it must give. The last test needs no world and only formats JSON text.
enum class Mood { Happy, Sad };
// Names go by position, so the text "Sad" and the number 1 both load as Mood::Sad. The error for
// an unknown mood lists them in this order, "expected one of Happy, Sad".
SR_ENUM_NAMES(Mood, "Happy", "Sad");

// Used both as a single field and as a list entry. It has its own Describe, so an error can point
// inside it, as in left/mood or sides/0/Obj.
struct Side {
    int XValue = 0;
    Mood mood = Mood::Happy;
    Ref<GameObject> Obj;
    static void Describe(TypeInfo<Side>& t) {
        // These strings are the JSON keys and also parts of the error paths, so a rename here must
        // be matched in the scenes and in the expected messages.
        t.field("XValue", &Side::XValue).field("mood", &Side::mood).field("Obj", &Side::Obj);
    }
};

// Content reaches this component in two ways: values set by key while loading, and methods called
// by name when onDone runs. The speed field takes part in both, so a test that checks it after an
// event must know which call wrote it last.
class Holder : public Behaviour {
public:
    float speed = 1;
    Side left;
    std::vector<Side> sides;
    Ref<GameObject> prefab;
    AnimationCurve curve;
    Color color;
    Event onDone;
    // What the calls by name were given.
    bool aimOn = false;
    // This and the other records of calls are left out of Describe, so no key in a scene sets
    // them. A changed value shows that the method really ran.
    int aimCount = 0;
    Vec3 goal{0, 0, 0};
    TransformList walked;
    void SetSpeed(float s) { speed = s; }
    // Takes a switch, a whole number and a number, so one call covers three conversions and gives
    // the error table arguments to get wrong. It also overwrites speed, which the event test uses
    // to see that the call ran again.
    void Aim(bool on, int count, float s) {
        aimOn = on;
        aimCount = count;
        speed = s;
    }
    void Goto(Vec3 p) { goal = p; }
    // The points are stored before the first wait, so a test can check them straight after Invoke
    // without stepping a frame. The co_await is what makes this a coroutine, and taking the list
    // by value keeps it valid across the wait.
    Routine Walk(TransformList points) {
        walked = points;
        co_await NextFrame();
    }
    static void Describe(TypeInfo<Holder>& t) {
        // The order of the methods shows in a message: the case for the unknown method "Fly"
        // expects the list to begin "SetSpeed, Aim". Walk is registered with routine() because it
        // returns a Routine.
        t.field("speed", &Holder::speed)
            .field("left", &Holder::left)
            .field("sides", &Holder::sides)
            .field("prefab", &Holder::prefab)
            .field("curve", &Holder::curve)
            .field("color", &Holder::color)
            .field("onDone", &Holder::onDone)
            .method("SetSpeed", &Holder::SetSpeed)
            .method("Aim", &Holder::Aim)
            .method("Goto", &Holder::Goto)
            .routine("Walk", &Holder::Walk);
    }
};
SR_COMPONENT(Holder);

class ContentTest : public test::WorldTest {
protected:
    // The content folder is set before Restart so that the restarted engine works with it. The
    // directory is created here because opening an ofstream does not create missing folders.
    ContentTest() {
        options.contentDir = dataDir() / "content";
        std::filesystem::create_directories(dataDir() / "content");
        Restart();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next line can load it. Writing the same name again replaces the old text.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(dataDir() / "content" / file) << text;
    }
    // Returns the message of a failed load, or an empty string when the load succeeds, in which
    // case the new scene stays loaded. Only ContentError is caught; another exception leaves this
    // method and fails the test.
    std::string LoadError(const std::string& file) {
        try {
            world().LoadSceneFile(file);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ContentTest, FieldsRecordsEnumsCurvesAndEvents) {
    Write("piece.json", R"({"object": {"name": "Piece", "children": [{"name": "Label"}]}})");
    // The mood is given once by name and once by number. The path "H/Child" names an object that
    // comes later in the text, so references cannot depend on the order of reading.
    Write("s.json", R"({"objects": [
      {"name": "H", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Holder", "speed": 2.5,
          "left": {"XValue": 3, "mood": "Sad", "Obj": "H/Child"},
          "sides": [{"XValue": 1}, {"XValue": 2, "mood": 1}],
          "prefab": {"template": "piece.json"},
          "curve": [[0, 0], [1, 2]],
          "color": "#ff8000",
          "onDone": [{"target": "H/Child", "method": "SetActive", "arg": false}]}],
       "children": [{"name": "Child"}]}
    ]})");
    world().LoadSceneFile("s.json");
    auto* h = Find("H").GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->left.XValue, 3);
    EXPECT_EQ(h->left.mood, Mood::Sad);
    EXPECT_EQ(h->left.Obj.get(), &Find("H/Child"));
    ASSERT_EQ(h->sides.size(), 2u);
    EXPECT_EQ(h->sides[1].mood, Mood::Sad);
    ASSERT_TRUE(h->prefab);
    // The field holds the template itself, which is not active in the scene. Only the copy made by
    // Instantiate further down is.
    EXPECT_TRUE(h->prefab->isTemplate());
    EXPECT_FALSE(h->prefab->activeInHierarchy());
    // Halfway between the keys (0, 0) and (1, 2) the value is 1.
    EXPECT_FLOAT_EQ(h->curve.Evaluate(0.5f), 1.0f);
    // The green part of "#ff8000" is hex 80, which is 128 of 255.
    EXPECT_FLOAT_EQ(h->color.g, 128 / 255.0f);
    EXPECT_NEAR(Find("H").transform().eulerAngles().y, 90, 1e-3);
    // The target "H/Child" names no component, and SetActive acts on the object itself.
    h->onDone.Invoke();
    EXPECT_FALSE(Find("H/Child").activeSelf());
    // Spawning the template gives a live copy.
    GameObject& copy = Instantiate(*h->prefab);
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_NE(copy.Find("Label"), nullptr);
}

// Calls in content carry their arguments, read as the method's parameters
// say: switches, whole numbers, numbers, points and lists of objects; one
// "arg" as before; a target found by tag when the event runs.
TEST_F(ContentTest, EventCallsCarryTypedArguments) {
    // Paths inside a template start with the template's own root name. In the copy named W1,
    // "Walker/B" must lead to W1/B, not to the template or to W2. B is listed before A to show
    // that the list keeps its order.
    Write("walker.json", R"({"object": {"name": "Walker",
        "components": [{"type": "Holder", "onDone": [
            {"target": "Walker:Holder", "method": "Walk", "args": [["Walker/B", "Walker/A"]]}]}],
        "children": [{"name": "A", "position": [0, 0, 1]}, {"name": "B", "position": [0, 0, 2]}]}})");
    // The second and third targets differ on purpose: "H:Holder" names the component, while "H"
    // leaves it to be found by the method's name. SetSpeed with 7 goes to Runner, so the speed of
    // H stays at the 2 given by Aim.
    Write("s.json", R"({"objects": [
      {"name": "H", "components": [{"type": "Holder", "onDone": [
          {"target": "H:Holder", "method": "Aim", "args": [true, 3, 2]},
          {"target": "H:Holder", "method": "Goto", "args": [[1, 2.5, -3]]},
          {"target": "H", "method": "Walk", "args": [["P/Q", "P"]]},
          {"target": {"tag": "Runner", "component": "Holder"}, "method": "SetSpeed", "arg": 7}]}]},
      {"name": "P", "children": [{"name": "Q"}]},
      {"name": "Runner", "tag": "Runner", "components": [{"type": "Holder"}]},
      {"template": "walker.json", "name": "W1"},
      {"template": "walker.json", "name": "W2"}
    ]})");
    world().LoadSceneFile("s.json");
    auto& h = *Find("H").GetComponent<Holder>();
    h.onDone.Invoke();
    EXPECT_TRUE(h.aimOn);
    EXPECT_EQ(h.aimCount, 3);
    EXPECT_FLOAT_EQ(h.speed, 2) << "a whole number in content is a number for a number's place";
    EXPECT_EQ(h.goal, Vec3(1, 2.5f, -3));
    ASSERT_EQ(h.walked.size(), 2u) << "a routine by name takes its arguments too";
    EXPECT_EQ(h.walked[0].get(), &Find("P/Q").transform());
    EXPECT_EQ(h.walked[1].get(), &Find("P").transform());
    EXPECT_FLOAT_EQ(Find("Runner").GetComponent<Holder>()->speed, 7)
        << "the tagged object is found when the event runs";

    // Copies of a template walk their own points.
    for (const char* w : {"W1", "W2"}) {
        auto& walker = *Find(w).GetComponent<Holder>();
        walker.onDone.Invoke();
        ASSERT_EQ(walker.walked.size(), 2u) << w;
        EXPECT_EQ(walker.walked[0].get(), &Find(std::string(w) + "/B").transform()) << w;
    }

    // Written back as read: "args" stays a list, "arg" one value.
    const Json out = Codec<Event>::write(h.onDone);
    // Entries are written in the order of the calls: 0 is Aim, 2 is Walk and 3 is SetSpeed. The
    // last keeps its tag as the target, not the object the tag led to when the event ran.
    EXPECT_EQ(out[0]["args"], Json::parse("[true, 3, 2.0]"));
    EXPECT_EQ(out[2]["args"], Json::parse(R"([["P/Q", "P"]])"));
    EXPECT_EQ(out[3]["arg"], 7.0);
    EXPECT_EQ(out[3]["target"], Json::parse(R"({"tag": "Runner", "component": "Holder"})"));

    // No object with the tag: the call is left out, the rest still run.
    Find("Runner").SetActive(false);
    // Cleared so that the 2 expected below can only come from Aim running again. Runner still
    // exists but is inactive, which is enough for the tag to find nothing.
    h.speed = 0;
    h.onDone.Invoke();
    EXPECT_FLOAT_EQ(h.speed, 2);
}

TEST_F(ContentTest, TemplateInstancesTakeOverrides) {
    Write("wall.json",
          R"({"object": {"name": "Wall", "components": [{"type": "Holder", "speed": 1}],
                           "children": [{"name": "Panel", "components": [{"type": "Holder"}]}]}})");
    // An override key is a path below the instance, a colon, the component, a dot and the field.
    // An empty path means the instance's root, so ":Holder.speed" changes W1 itself and
    // "Panel:Holder.left" its child. W2 has no overrides and shows that those of W1 do not reach
    // the shared template.
    Write("s.json", R"({"objects": [
      {"template": "wall.json", "name": "W1", "position": [0, 0, 5],
       "set": {":Holder.speed": 4, "Panel:Holder.left": {"XValue": 9}}},
      {"template": "wall.json", "name": "W2"}
    ]})");
    world().LoadSceneFile("s.json");
    EXPECT_FLOAT_EQ(Find("W1").GetComponent<Holder>()->speed, 4);
    EXPECT_EQ(Find("W1/Panel").GetComponent<Holder>()->left.XValue, 9);
    EXPECT_FLOAT_EQ(Find("W2").GetComponent<Holder>()->speed, 1);
    EXPECT_FLOAT_EQ(Find("W1").transform().position().z, 5);
}

// A component whose values are checked once its file has loaded.
class Gauge : public Behaviour {
public:
    int count = 1;
    Ref<GameObject> needle;
    static void Describe(TypeInfo<Gauge>& t) {
        t.field("count", &Gauge::count).field("needle", &Gauge::needle);
    }
};
SR_COMPONENT(Gauge);

// Receives the finished component and not its JSON, so it judges the final value, whether that
// came from the scene, a template or an override.
void CheckGauge(const Gauge& g, LoadContext& ctx) {
    // Adds "count" to the path for as long as s lives, so it must be a named variable that still
    // exists when Fail is called. For the second object of own.json the path becomes
    // /objects/1/components/0/count.
    PathScope s(ctx, "count");
    if (g.count < 1) ctx.Fail("count must be at least 1, got " + std::to_string(g.count));
}
SR_CONTENT_CHECK(Gauge, CheckGauge);

TEST_F(ContentTest, ContentChecksRunAfterLoadingAndNameTheirPlace) {
    // The needle names the template's root "G". The instance is renamed "A", and its needle must
    // lead to A.
    Write("gauge.json", R"({"object": {"name": "G", "children": [
        {"name": "Dial", "components": [{"type": "Gauge", "count": 2, "needle": "G"}]}]}})");
    Write("bad_gauge.json",
          R"({"object": {"name": "G", "components": [{"type": "Gauge", "count": 0}]}})");
    Write("ok.json", R"({"objects": [{"template": "gauge.json", "name": "A"}]})");
    Write("own.json", R"({"objects": [{"name": "ok"},
        {"name": "X", "components": [{"type": "Gauge", "count": -1}]}]})");
    // The template's own count of 2 is valid, and only the override to 0 breaks the rule. The
    // message must therefore name the scene's entry and also the part of the template it changed.
    Write("set.json", R"({"objects": [{"template": "gauge.json", "name": "A",
        "set": {"Dial:Gauge.count": 0}}]})");
    // Here the mistake is in the template, so the message must name bad_gauge.json and not the
    // scene that uses it.
    Write("tpl.json", R"({"objects": [{"template": "bad_gauge.json"}]})");

    // Must come before the failing loads, because the last check expects this scene to be still
    // there after them.
    world().LoadSceneFile("ok.json");
    EXPECT_EQ(Find("A/Dial").GetComponent<Gauge>()->needle.get(), &Find("A"));

    // The second LoadError runs only if the check fails. It can load the file again because a
    // failed load leaves the scene as it was.
    EXPECT_NE(LoadError("own.json")
                  .find("own.json: /objects/1/components/0/count: count must be at "
                        "least 1, got -1"),
              std::string::npos)
        << LoadError("own.json");
    EXPECT_NE(LoadError("set.json")
                  .find("set.json: /objects/0/count: in the template's "
                        "Dial:Gauge: count must be at least 1, got 0"),
              std::string::npos)
        << LoadError("set.json");
    EXPECT_NE(LoadError("tpl.json").find("bad_gauge.json: /object/components/0/count"),
              std::string::npos)
        << LoadError("tpl.json");
    // A failed load leaves the scene that was loaded before.
    EXPECT_NE(world().FindPath("A/Dial"), nullptr);
}

// One row of a mistake table. The expected text is searched for within the message, so a row may
// leave out the file name or the end of the sentence.
struct BadCase {
    std::string scene;
    std::string expected;  // part of the message, file and path included
};

// Adds a table row to the content fixture. Both tables below feed the same test, so a new kind of
// mistake needs only a new row.
class ContentErrorTest : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ContentErrorTest, Message) {
    // The two templates contain each other, so neither can ever be fully built. They matter only
    // to the row whose scene names loop_a.json; the other rows just have them on disk.
    Write("loop_a.json", R"({"object": {"name": "A", "children": [{"template": "loop_b.json"}]}})");
    Write("loop_b.json", R"({"object": {"name": "B", "children": [{"template": "loop_a.json"}]}})");
    Write("plain.json", R"({"object": {"name": "Plain"}})");
    Write("bad.json", GetParam().scene);
    // If the broken scene loads after all, the message is empty, the expected text is not found
    // and the test fails.
    std::string msg = LoadError("bad.json");
    EXPECT_NE(msg.find(GetParam().expected), std::string::npos) << msg;
    EXPECT_TRUE(world().Roots().empty()) << "a failed load leaves nothing behind";
}

// In the paths, keys and list positions are joined by slashes and positions count from 0, so
// /objects/0/position/1 is the y of the first object.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, ContentErrorTest,
    ::testing::Values(
        BadCase{R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                "bad.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        BadCase{R"({"objects": [{"name": "X", "components": [{"type": "Holder", "sped": 1}]}]})",
                "bad.json: /objects/0/components/0/sped: unknown field \"sped\" of Holder"},
        BadCase{
            R"({"objects": [{"name": "X", "components": [{"type": "Holder", "speed": "fast"}]}]})",
            "/objects/0/components/0/speed: expected a number, got the text \"fast\""},
        BadCase{
            R"({"objects": [{"name": "X", "components": [{"type": "Holder", "left": {"mood": "Meh"}}]}]})",
            "/objects/0/components/0/left/mood: expected one of Happy, Sad"},
        BadCase{
            R"({"objects": [{"name": "X", "components": [{"type": "Holder", "prefab": "Y/Z"}]}]})",
            "/objects/0/components/0/prefab: reference to nothing: no object \"Y/Z\""},
        BadCase{
            R"({"objects": [{"name": "X", "components": [{"type": "Holder", "sides": [{"Obj": 3}]}]}]})",
            "/objects/0/components/0/sides/0/Obj: expected a reference"},
        BadCase{R"({"objects": [{"template": "loop_a.json"}]})", "template cycle"},
        BadCase{R"({"objects": [{"name": "X", "colour": 1}]})", "/objects/0/colour: unknown key"},
        BadCase{R"({"objects": [{"name": "X",, }]})", "bad.json: JSON syntax error at line 1"},
        BadCase{R"({"objects": [{"name": "X", "layer": 40}]})",
                "/objects/0/layer: expected a layer"},
        // An instance of a template takes its parts from the template.
        BadCase{R"({"objects": [{"template": "plain.json", "children": []}]})",
                "bad.json: /objects/0/children: a template instance takes"},
        BadCase{R"({"objects": [{"name": "X", "children": [{"template": "plain.json",
                  "set": {}, "components": [{"type": "Holder"}]}]}]})",
                "bad.json: /objects/0/children/0/components: a template instance takes"},
        // A number a float cannot hold, here and in a point.
        BadCase{
            R"({"objects": [{"name": "X", "components": [{"type": "Holder", "speed": -1e39}]}]})",
            "/objects/0/components/0/speed: the number -1e+39 is out of range: a number here "
            "is from -3.4e38 to 3.4e38"},
        BadCase{R"({"objects": [{"name": "X", "position": [0, 1e300, 0]}]})",
                "bad.json: /objects/0/position/1: the number 1e+300 is out of range"},
        // A key given twice is a mistake, not "the last one wins".
        BadCase{R"({"objects": [{"name": "X", "components": [{"type": "Holder", "speed": 1,
                  "left": {}, "speed": 99999}]}]})",
                "bad.json: /objects/0/components/0/speed: the key \"speed\" is given twice"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // Test names may not contain the punctuation of a scene, so the row number is used. A row
        // added in the middle renames those after it.
        return "case" + std::to_string(info.index);
    });

// Calls in content, checked against the method they name: how many
// arguments, of which types, and what their references name.
std::string SceneWithCall(const std::string& call) {
    // Makes the given call the only entry of onDone, so error paths start with
    // /objects/0/components/0/onDone/0. The child P makes "X/P" a valid reference, while "X/Gap"
    // leads nowhere. The closing brackets end the call list, the component, the component list,
    // the object, the object list and the scene, in that order.
    return R"({"objects": [{"name": "X", "children": [{"name": "P"}],
        "components": [{"type": "Holder", "onDone": [)" +
           call + "]}]}]}";
}

// These mistakes are found while loading, without the event ever running. A target given by tag is
// checked too: no object here has the tag "P", but the component type named beside it is enough to
// know that Aim takes 3 arguments.
INSTANTIATE_TEST_SUITE_P(
    EventCalls, ContentErrorTest,
    ::testing::Values(
        BadCase{SceneWithCall(R"({"target": "X:Holder", "method": "Aim", "args": [true, 2]})"),
                "bad.json: /objects/0/components/0/onDone/0/args: expected 3 arguments for "
                "\"Aim\" (true or false, a whole number, a number), got 2"},
        BadCase{
            SceneWithCall(R"({"target": "X:Holder", "method": "Aim", "args": [true, "two", 1]})"),
            "bad.json: /objects/0/components/0/onDone/0/args/1: expected a whole number, got "
            "the text \"two\""},
        BadCase{SceneWithCall(R"({"target": "X:Holder", "method": "Aim", "args": [1, 2, 3]})"),
                "/onDone/0/args/0: expected true or false, got the number 1"},
        BadCase{SceneWithCall(R"({"target": "X:Holder", "method": "Goto", "args": [[1, 2]]})"),
                "/onDone/0/args/0: expected a point [x, y, z], got a list of 2"},
        BadCase{SceneWithCall(
                    R"({"target": "X:Holder", "method": "Walk", "args": [["X/P", "X/Gap"]]})"),
                "bad.json: /objects/0/components/0/onDone/0/args/0/1: reference to nothing: no "
                "object \"X/Gap\""},
        BadCase{SceneWithCall(R"({"target": "X:Holder", "method": "Walk", "args": ["X/P"]})"),
                "/onDone/0/args/0: expected a list of objects"},
        BadCase{SceneWithCall(R"({"target": "X:Holder", "method": "SetSpeed", "arg": "fast"})"),
                "/onDone/0/arg: expected a number, got the text \"fast\""},
        BadCase{SceneWithCall(R"({"target": "X:Holder", "method": "SetSpeed"})"),
                "/onDone/0/method: expected 1 argument for \"SetSpeed\" (a number), got 0"},
        BadCase{SceneWithCall(R"({"target": "X:Holder", "method": "Fly"})"),
                "/onDone/0/method: X:Holder has no method \"Fly\" (methods: SetSpeed, Aim"},
        BadCase{SceneWithCall(R"({"target": "X/P", "method": "Aim", "args": []})"),
                "/onDone/0/method: no component of \"X/P\" has a method \"Aim\""},
        BadCase{
            SceneWithCall(R"({"target": {"tag": "Player", "component": "Flyer"}, "method": "Go"})"),
            "/onDone/0/target/component: unknown component type \"Flyer\""},
        BadCase{
            SceneWithCall(
                R"({"target": {"tag": "P", "component": "Holder"}, "method": "Aim", "args": [true]})"),
            "/onDone/0/args: expected 3 arguments"},
        BadCase{
            SceneWithCall(R"({"target": "X:Holder", "method": "SetSpeed", "arg": 1, "args": [1]})"),
            "/onDone/0: give either \"arg\" (one value) or \"args\" (a list)"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // The numbers start again at 0 here; the EventCalls prefix keeps these names apart from
        // those of the first table.
        return "case" + std::to_string(info.index);
    });

// The content files' layout: keys in the given order, short number arrays on
// one line, everything else one entry a line; laying out the result again
// gives the same bytes.
TEST(ContentLayout, KeysKeepTheirOrderAndShortNumberArraysStayOnOneLine) {
    const char* source = R"({"object": {"name": "Wall", "position": [0, 0, 121.5],
        "components": [{"type": "MathWall", "LeftSide": {"type": "AddCash", "XValue": 10}}],
        "curve": [[0, 1], [1, 1]], "five": [1, 2, 3, 4, 5], "empty": [], "none": {},
        "text": "\u00f7 2"}})";
    // The ordered type is needed because plain nlohmann::json sorts its keys, which would lose the
    // order given in the source.
    const std::string text = FormatContentJson(nlohmann::ordered_json::parse(source));
    EXPECT_EQ(text, R"({
  "object": {
    "name": "Wall",
    "position": [0, 0, 121.5],
    "components": [
      {
        "type": "MathWall",
        "LeftSide": {
          "type": "AddCash",
          "XValue": 10
        }
      }
    ],
    "curve": [
      [0, 1],
      [1, 1]
    ],
    "five": [
      1,
      2,
      3,
      4,
      5
    ],
    "empty": [],
    "none": {},
    "text": "÷ 2"
  }
}
)");
    EXPECT_EQ(FormatContentJson(nlohmann::ordered_json::parse(text)), text);
}

}  // namespace
}  // namespace sr
