// The level analyser reads a level's markers: a narrowed path leaves only the
// wall sides and pickups the runner can reach (and makes it take a pickup it
// cannot pass), and a walk along points takes its own time.

#include "game/analysis/level_analysis.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/data/gate_types.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// The right half of the track only, from z 20 to 60; a walk from z 80 to 92.
const char* kLevel = R"({"object": {"name": "L",
  "components": [{"type": "LevelProperties", "InitCash": 50, "StartingPosition": "L/Start",
                  "Ending": "StairsEnding"}],
  "children": [
    {"name": "Start"},
    {"name": "Narrow", "position": [0, 0, 20], "components": [
      {"type": "TrackTrigger", "OnPlayerEnter": [
        {"target": {"tag": "Player", "component": "PlayerMovement"}, "method": "ChangePathArea",
         "args": [false, 0.2, 1.5]}]},
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 0.5]}]},
    {"template": "templates/track/math_wall.json", "name": "Wall", "position": [0, 0, 30],
     "set": {":MathWall.LeftSide": {"type": "AddCash", "XValue": 100},
             ":MathWall.RightSide": {"type": "AddCash", "XValue": 10}}},
    {"template": "templates/pickables/math_pickup.json", "name": "FarPlus", "position": [-1.2, 0, 40],
     "set": {":Pickable.XValue": 50, ":Pickable.type": "AddCash"}},
    {"template": "templates/pickables/math_pickup.json", "name": "WideMinus", "position": [0.85, 0, 45],
     "set": {":Pickable.XValue": 20, ":Pickable.type": "SubtructCash"}},
    {"name": "Widen", "position": [0, 0, 60], "components": [
      {"type": "TrackTrigger", "OnPlayerEnter": [
        {"target": {"tag": "Player", "component": "PlayerMovement"}, "method": "ChangePathArea",
         "args": [true, 0, 0]}]},
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 0.5]}]},
    {"name": "Gap", "position": [0, 0, 80], "components": [
      {"type": "TrackTrigger", "OnPlayerEnter": [
        {"target": {"tag": "Player", "component": "PlayerMovement"}, "method": "Hold"},
        {"target": {"tag": "Player", "component": "PlayerMovement"}, "method": "MoveOnPoints",
         "args": [["L/Gap/A", "L/Gap/B"]]}]},
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 0.5]}],
     "children": [{"name": "A", "position": [0, 0, 2]}, {"name": "B", "position": [0, 0, 12]}]},
    {"template": "templates/track/finish_line.json", "name": "Finish", "position": [0, 0, 150]}
  ]}})";

class LevelAnalysisTest : public test::WorldTest {
protected:
    // Each text its own file: templates are loaded once per name.
    LevelModel Read(const std::string& text) {
        const auto file = dataDir() / ("level" + std::to_string(++files_) + ".json");
        std::ofstream(file) << text;
        return ReadLevel(world(), file.string());
    }
    static const TrackEvent& Event(const LevelModel& m, const std::string& name) {
        for (const TrackEvent& e : m.events)
            if (e.name == "L/" + name) return e;
        throw std::runtime_error("no event " + name);
    }

private:
    int files_ = 0;
};

TEST_F(LevelAnalysisTest, ANarrowedPathLeavesOnlyWhatTheRunnerCanReach) {
    const LevelModel m = Read(kLevel);
    ASSERT_EQ(m.areas.size(), 2u);
    EXPECT_FLOAT_EQ(m.areas[1].max, 2) << "the reset gives back the runner's full width";

    const TrackEvent& wall = Event(m, "Wall");
    EXPECT_FALSE(wall.possible[0]) << "the left side is out of reach";
    EXPECT_TRUE(wall.possible[1]);
    const TrackEvent& far = Event(m, "FarPlus");
    EXPECT_TRUE(far.possible[0]);
    EXPECT_FALSE(far.possible[1]) << "beyond the path's edge";
    const TrackEvent& wide = Event(m, "WideMinus");
    EXPECT_FALSE(wide.possible[0]) << "it fills the narrow path: no way past it";
    EXPECT_TRUE(wide.possible[1]);

    // Good play and every path alike: the right side, the far pickup missed,
    // the wide one taken.
    const LevelReport r = Analyse(m);
    EXPECT_EQ(r.good, 50 + 10 - 20);
    EXPECT_EQ(r.best, r.good) << "the narrow path leaves one way through";
    EXPECT_EQ(r.worst, r.good);
}

TEST_F(LevelAnalysisTest, AWalkAlongPointsTakesItsOwnTime) {
    const LevelModel m = Read(kLevel);
    ASSERT_EQ(m.walks.size(), 1u);
    LevelModel running = m;
    running.walks.clear();
    const std::vector<Choice> good = GoodChoices(m);
    const float extra = Evaluate(m, good).seconds - Evaluate(running, good).seconds;
    // From where the runner meets the marker to the last point: 5 units a
    // second walking instead of 8 running.
    const float distance = 92 - m.walks[0].z;
    EXPECT_NEAR(extra, distance / 5 - distance / 8, 0.05f);
    EXPECT_TRUE(Analyse(m).problems.empty());

    // Something under the walk cannot be met: the analyser says so.
    std::string text = kLevel;
    const std::string finish = R"({"template": "templates/track/finish_line.json")";
    text.insert(text.find(finish),
                R"({"template": "templates/pickables/math_pickup.json", "name": "Sunk",
                    "position": [0, 0, 86]}, )");
    const LevelReport r = Analyse(Read(text));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("L/Sunk lies under the walk along points of L/Gap"),
              std::string::npos)
        << r.problems[0];
}

// A kind of gate the game knows but the analyser does not model: the level
// that uses it is refused where the gate is, never analysed without it.
class TollGate : public Behaviour {
public:
    void _Reset() {}
    void Setup() {}
    static void Describe(TypeInfo<TollGate>&) {}
};
SR_COMPONENT(TollGate);
[[maybe_unused]] const bool kTollGateIsAGate =
    GateTypes::Register(GateTypes::Of<TollGate>("TollGate"));

TEST_F(LevelAnalysisTest, ALevelWithAGateTheAnalyserCannotModelIsRefusedWithWhereItIs) {
    std::string text = kLevel;
    const std::string finish = R"({"template": "templates/track/finish_line.json")";
    text.insert(text.find(finish), R"({"name": "Toll", "position": [0, 0, 70], "components": [
        {"type": "BoxCollider", "isTrigger": true}, {"type": "TollGate"}]}, )");
    try {
        Read(text);
        FAIL() << "a level with an unmodelled gate was analysed";
    } catch (const ContentError& e) {
        EXPECT_NE(e.file().find("level1.json"), std::string::npos) << e.file();
        EXPECT_EQ(e.jsonPath(), "/object/children/7/components/1");
        EXPECT_NE(e.message().find("\"L/Toll\" is a gate of type TollGate"), std::string::npos)
            << e.message();
    }
    // The shipped kinds are all modelled: the same level without it reads.
    EXPECT_NO_THROW(Read(kLevel));
}

}  // namespace
}  // namespace sr
