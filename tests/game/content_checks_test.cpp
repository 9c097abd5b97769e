// Content the game cannot run with stops the load with the file, the JSON
// path and what to fix.

#include <gtest/gtest.h>

#include <fstream>

#include "support/world_fixture.h"

namespace sr {
namespace {

// Feeds the loader scenes that each hold one mistake and checks two things: the error text
// contains the expected path or reason, and the world ends up with no root objects. Every table
// row becomes its own test through GetParam, and the row supplies the test's name, the scene and
// the text to look for. The last test goes the other way: it builds a world of its own, runs the
// content check from the shipped game scene and confirms which scenes the build list puts first
// and second.
struct BadContent {
    // Becomes the end of the test's name through the lambda under the table, so it must be unique
    // and hold only letters, digits and underscores, or gtest refuses it.
    const char* what;
    // A whole scene as JSON text, handed to LoadSceneJson unchanged.
    const char* scene;
    // Matched as a substring. A row that begins with "/objects/0" pins the path from the root,
    // while one that begins lower, such as "/soundData/0/clip", leaves the front of the path
    // unchecked.
    const char* message;  // part of the error, path included
};

// WorldTest already brings in testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class ContentCheckTest : public test::WorldTest,
                         public ::testing::WithParamInterface<BadContent> {};

TEST_P(ContentCheckTest, StopsTheLoad) {
    // Stays empty when the load succeeds. No expected text is found in it then, so a scene that is
    // wrongly accepted fails the first expectation without a separate check.
    std::string error;
    try {
        // Only ContentError is caught. An exception of another type leaves the test body and gtest
        // reports it as a failure.
        LoadSceneJson(GetParam().scene);
    } catch (const ContentError& e) {
        // Copied out because the exception is gone once the handler ends.
        error = e.what();
    }
    // An EXPECT rather than an ASSERT, so the check for leftovers below runs even when the wording
    // is wrong.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // Holds for mistakes deep in a scene as well: one bad argument of one event must not leave the
    // object around it standing.
    EXPECT_TRUE(world().Roots().empty()) << "nothing of the scene is left";
}

// Numbers in the paths count from 0. In /objects/0/components/0/OnPlayerEnter/0/args/0/1 the final
// 1 is the second point of the first argument, "M/B", and M has only the child A. Number rows come
// in two kinds: 1e39 and 1e50 exceed the largest float, about 3.4e38, and are refused as numbers,
// while a speed of 1e30 or a path bound of 5000 fits a float and is refused by the field's own
// limit, 1000 and 100. A stock of 500 fails against the capacity beside it, 10.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, ContentCheckTest,
    ::testing::Values(
        BadContent{"empty_level_list",
                   R"({"objects": [{"name": "Hub", "components": [{"type": "GameManager"}]}]})",
                   "/objects/0/components/0/Levels: the level list is empty"},
        BadContent{"level_entry_naming_nothing",
                   R"({"objects": [{"name": "Hub", "components": [
                       {"type": "GameManager", "Levels": [null]}]}]})",
                   "/objects/0/components/0/Levels/0: names no level"},
        BadContent{"hand_stack_ratio_set_to_zero",
                   R"({"objects": [{"template": "templates/player/player.json", "name": "Player",
                       "set": {"Hand:CashController.Ratio": 0}}]})",
                   "/objects/0/Ratio: in the template's Hand:CashController: Ratio must be"},
        BadContent{"no_track_width",
                   R"({"objects": [{"template": "templates/player/player.json", "name": "Player",
                       "set": {":PlayerMovement.RampWidth": 0}}]})",
                   "RampWidth (half the track's usable width) must be above 0"},
        BadContent{"no_sound_table",
                   R"({"objects": [{"name": "Sound", "components": [{"type": "SoundManager"}]}]})",
                   "/objects/0/components/0/soundData: the sound table is missing"},
        BadContent{"sound_without_clips",
                   R"({"objects": [{"name": "Sound", "components": [
                       {"type": "SoundManager", "soundData": [{"Type": "Kiss", "clip": []}]}]}]})",
                   "/soundData/0/clip: no clip for Kiss"},
        BadContent{"no_particle_table",
                   R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleManager"}]}]})",
                   "/objects/0/components/0/particleData: the particle table is missing"},
        BadContent{"particle_without_templates",
                   R"({"objects": [{"name": "Fx", "components": [
                       {"type": "ParticleManager", "particleData": [{"Type": "heart"}]}]}]})",
                   "/particleData/0/Particles: no effect template for heart"},
        BadContent{"marker_without_trigger",
                   R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger"},
                       {"type": "BoxCollider"}]}]})",
                   "/objects/0/components/0: a TrackTrigger needs a trigger collider"},
        BadContent{"narrowing_without_its_limits",
                   R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger",
                       "OnPlayerEnter": [{"target": {"tag": "Player", "component": "PlayerMovement"},
                                          "method": "ChangePathArea", "args": [false, -1]}]},
                       {"type": "BoxCollider", "isTrigger": true}]}]})",
                   "/objects/0/components/0/OnPlayerEnter/0/args: expected 3 arguments for "
                   "\"ChangePathArea\" (true or false, a number, a number), got 2"},
        BadContent{"walk_to_a_point_not_in_the_level",
                   R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger",
                       "OnPlayerEnter": [{"target": {"tag": "Player", "component": "PlayerMovement"},
                                          "method": "MoveOnPoints", "args": [["M/A", "M/B"]]}]},
                       {"type": "BoxCollider", "isTrigger": true}],
                       "children": [{"name": "A"}]}]})",
                   "/objects/0/components/0/OnPlayerEnter/0/args/0/1: reference to nothing: no "
                   "object \"M/B\""},
        BadContent{
            "finish_run_to_a_number",
            R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger",
                       "OnPlayerEnter": [{"target": {"tag": "Player", "component": "PlayerMovement"},
                                          "method": "FinishLine", "arg": 4}]},
                       {"type": "BoxCollider", "isTrigger": true}]}]})",
            "/objects/0/components/0/OnPlayerEnter/0/arg: expected a point [x, y, z], got the "
            "number 4"},
        // Values the game would take in silence, each named with its range.
        BadContent{"path_area_the_wrong_way_round",
                   R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger",
                       "OnPlayerEnter": [{"target": {"tag": "Player", "component": "PlayerMovement"},
                                          "method": "ChangePathArea", "args": [false, 1, -1]}]},
                       {"type": "BoxCollider", "isTrigger": true}]}]})",
                   "/objects/0/components/0/OnPlayerEnter/0/args/1: min 1 is above max -1"},
        BadContent{"path_area_off_the_track",
                   R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger",
                       "OnPlayerEnter": [{"target": {"tag": "Player", "component": "PlayerMovement"},
                                          "method": "ChangePathArea", "args": [false, -1e300, 1]}]},
                       {"type": "BoxCollider", "isTrigger": true}]}]})",
                   "/OnPlayerEnter/0/args/1: the number -1e+300 is out of range"},
        BadContent{"path_area_far_but_a_float",
                   R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger",
                       "OnPlayerEnter": [{"target": {"tag": "Player", "component": "PlayerMovement"},
                                          "method": "ChangePathArea", "args": [false, -1, 5000]}]},
                       {"type": "BoxCollider", "isTrigger": true}]}]})",
                   "/OnPlayerEnter/0/args/2: max 5000 is out of range: a path bound is from -100 "
                   "to 100"},
        BadContent{"walk_with_no_points",
                   R"({"objects": [{"name": "M", "components": [{"type": "TrackTrigger",
                       "OnPlayerEnter": [{"target": {"tag": "Player", "component": "PlayerMovement"},
                                          "method": "MoveOnPoints", "args": [[]]}]},
                       {"type": "BoxCollider", "isTrigger": true}]}]})",
                   "/OnPlayerEnter/0/args/0: a walk needs at least 1 point"},
        BadContent{"stock_above_capacity",
                   R"({"objects": [{"name": "S", "components": [{"type": "Stall",
                       "FileName": "S1", "data": {"totalItems": 10, "CurrentItems": 500}}]}]})",
                   "/objects/0/components/0/data/CurrentItems: the stock 500 is out of range "
                   "(from 0 to the capacity, 10)"},
        BadContent{"negative_capacity",
                   R"({"objects": [{"name": "S", "components": [{"type": "Stall",
                       "FileName": "S1", "data": {"totalItems": -10}}]}]})",
                   "/objects/0/components/0/data/totalItems: the capacity -10 is out of range "
                   "(from 0 to 100000)"},
        BadContent{"delay_beyond_a_float",
                   R"({"objects": [{"name": "S", "components": [{"type": "Stall",
                       "FileName": "S1", "data": {"delay": 1e39}}]}]})",
                   "/objects/0/components/0/data/delay: the number 1e+39 is out of range"},
        BadContent{"coin_speed_beyond_a_float",
                   R"({"objects": [{"name": "C", "components": [{"type": "MoveCoins",
                       "speed": 1e50}]}]})",
                   "/objects/0/components/0/speed: the number 1e+50 is out of range"},
        BadContent{"coin_speed_too_fast_to_see",
                   R"({"objects": [{"name": "C", "components": [{"type": "MoveCoins",
                       "speed": 1e30}]}]})",
                   "/objects/0/components/0/speed: speed must be above 0 and at most 1000"},
        BadContent{"start_cash_given_twice",
                   R"({"objects": [{"name": "L", "components": [{"type": "LevelProperties",
                       "InitCash": 5, "InitCash": 99999}]}]})",
                   "/objects/0/components/0/InitCash: the key \"InitCash\" is given twice"}),
    [](const ::testing::TestParamInfo<BadContent>& info) { return info.param.what; });

// A plain TEST without the world fixture, so the data directory, the options and the world are all
// set up here.
TEST(GameContentTest, TheGameSceneAndEveryTemplateItUsesLoad) {
    // Declared before the world so that it is destroyed after it; the directory outlives the world
    // that uses it.
    test::TempDir data;
    WorldOptions o;
    o.dataDir = data.path();
    o.seeded = true;
    World world(o);
    // Nothing catches an exception here, so one thrown by the check fails the test with its own
    // message.
    world.content().Check("scenes/game.json");
    // Resolve turns a name relative to the content into a path that a stream can open.
    std::ifstream build(world.content().Resolve("build.json"));
    // Parsing throws on malformed text and also on a stream that failed to open, so a missing
    // build list cannot pass unnoticed.
    nlohmann::json j = nlohmann::json::parse(build);
    // The order is part of the contract: the launch tests load entry 0 first and take active scene
    // index 1 to mean the game has been reached. As j is not const, a missing entry reads as null
    // and fails the comparison.
    EXPECT_EQ(j["scenes"][0], "scenes/startup.json");
    EXPECT_EQ(j["scenes"][1], "scenes/game.json");
}

}  // namespace
}  // namespace sr
