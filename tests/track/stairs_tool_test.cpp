// `stackrun tool stairs` on a small staircase file: the operations' results
// are written back, nothing else in the file changes, and mistakes exit 2.

#include "track/stairs_tool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/world_fixture.h"

namespace sr {
namespace {

// Calls RunStairsTool in-process on a three-step staircase in a temporary content folder, then
// reads the file back. The fixture writes kStaircase afresh for each test. AssignValues goes first
// in the full sequence because the later operations work on the records it creates. Only the first
// label has a position and scale, which makes the effect of Copy visible on the others. Some
// checks parse the JSON, while others compare raw bytes because layout and key order matter too.
const char* kStaircase = R"({"object": {
  "name": "Staircase",
  "components": [{"type": "Stairs", "all": ["Staircase/0", "Staircase/1", "Staircase/9"],
                  "col": {"colors": [[0, "#ff0000"], [1, "#0000ff"]]}}],
  "children": [
    {"name": "0", "position": [0, 0.5, 2], "children": [
      {"name": "Block", "components": [{"type": "MeshRenderer", "mesh": "Step"}]},
      {"name": "Label", "position": [0, 0.1, -1], "scale": [2, 2, 2],
       "components": [{"type": "Text", "text": "", "fontSize": 64}]}]},
    {"name": "1", "position": [0, 1.0, 7], "children": [
      {"name": "Block", "components": [{"type": "MeshRenderer", "mesh": "Step"}]},
      {"name": "Label", "components": [{"type": "Text", "text": ""}]}]},
    {"name": "9", "position": [0, 1.5, 12], "children": [
      {"name": "Block", "components": [{"type": "MeshRenderer", "mesh": "Step"}]},
      {"name": "Label", "components": [{"type": "Text", "text": ""}]}]}
  ]}})";

class StairsToolTest : public ::testing::Test {
protected:
    // dir_ is declared last but is constructed before this body runs, so its path can be used
    // here.
    StairsToolTest() {
        std::filesystem::create_directories(dir_.path() / "content");
        // The temporary stream is flushed and closed at the end of the statement, so the tool
        // finds the complete text.
        std::ofstream(file()) << kStaircase;
    }
    std::filesystem::path file() const { return dir_.path() / "content" / "stairs.json"; }
    int Run(std::vector<std::string> args) {
        // The file name always goes first and is relative to the content folder passed below.
        // Run({}) therefore names a file but no operation.
        args.insert(args.begin(), "stairs.json");
        return RunStairsTool(args, dir_.path() / "content");
    }
    nlohmann::json Read() const { return nlohmann::json::parse(Bytes()); }
    std::string Bytes() const {
        // Binary mode keeps line endings as they are on disk, which the byte comparisons need.
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    test::TempDir dir_;
};

TEST_F(StairsToolTest, WritesRecordsColoursLabelsAndPlacesBack) {
    ASSERT_EQ(Run({"AssignValues", "AssignLabels", "Apply", "Copy", "multiplaytxt"}), 0);
    nlohmann::json doc = Read();
    const auto& root = doc["object"];
    const auto& data = root["components"][0]["Data"];
    ASSERT_EQ(data.size(), 3u);
    // References are stored as paths from the root object's name; one to a component adds a colon
    // and its type.
    EXPECT_EQ(data[2]["obj"], "Staircase/9");
    EXPECT_EQ(data[1]["txt"], "Staircase/1/Label:Text");
    // Labels, colours from the gradient (the top stops short of its end), copied places.
    const auto& steps = root["children"];
    EXPECT_EQ(steps[0]["children"][1]["components"][0]["text"], "X 1");
    EXPECT_EQ(steps[1]["children"][1]["components"][0]["text"], "X 1.1");
    EXPECT_EQ(steps[2]["children"][1]["components"][0]["text"], "X 1.2");
    // The file had no materials entry, so the tool had to create it. The third of three steps
    // samples the gradient at 2 / 3, leaving red 1/3 and blue 2/3.
    auto colour = steps[2]["children"][0]["components"][0]["materials"][0]["color"];
    EXPECT_NEAR(colour[0].get<double>(), 1.0 / 3, 1e-4);
    EXPECT_NEAR(colour[2].get<double>(), 2.0 / 3, 1e-4);
    // This label had neither position nor scale in the file; both now equal those of the first
    // label.
    EXPECT_EQ(steps[1]["children"][1]["position"], (nlohmann::json{0, 0.1, -1}));
    EXPECT_EQ(steps[1]["children"][1]["scale"], (nlohmann::json{2, 2, 2}));
    // What no operation touched stays as written.
    EXPECT_EQ(steps[0]["position"], (nlohmann::json{0, 0.5, 2}));
    EXPECT_EQ(steps[0]["children"][1]["components"][0]["fontSize"], 64);
    // A value that was never set is not written out, so no default colour appears on the text.
    EXPECT_FALSE(steps[0]["children"][1]["components"][0].contains("color"));
}

TEST_F(StairsToolTest, RunningAgainChangesNothing) {
    ASSERT_EQ(Run({"AssignValues", "AssignLabels", "Apply", "Copy", "multiplaytxt"}), 0);
    const std::string once = Bytes();
    // Keys keep the file's order; short number arrays stay on one line.
    EXPECT_LT(once.find("\"name\": \"Staircase\""), once.find("\"components\""));
    EXPECT_NE(once.find("\"position\": [0, 0.5, 2]"), std::string::npos) << once;
    // The second run starts from a file that already holds records, materials and labels. It must
    // replace them without adding duplicates, and the numbers must survive reading and writing
    // unchanged.
    ASSERT_EQ(Run({"AssignValues", "AssignLabels", "Apply", "Copy", "multiplaytxt"}), 0);
    EXPECT_EQ(Bytes(), once);
}

TEST_F(StairsToolTest, NothingToChangeLeavesTheFileByteForByte) {
    // Copy with no records yet changes nothing: the hand-written layout stays.
    ASSERT_EQ(Run({"Copy"}), 0);
    // The fixture packs several keys onto one line, so even a rewrite with equal content would be
    // likely to show up here.
    EXPECT_EQ(Bytes(), kStaircase);
}

TEST_F(StairsToolTest, DryRunLeavesTheFileAndMistakesExitTwo) {
    ASSERT_EQ(Run({"--dry-run", "multiplaytxt"}), 0);
    EXPECT_EQ(Read(), nlohmann::json::parse(kStaircase));
    // Three kinds of bad call follow: an unknown operation, no operation, and an object path that
    // is not in the file.
    EXPECT_EQ(Run({"Sparkle"}), 2);
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"--object", "Nowhere", "multiplaytxt"}), 2);
    // The object exists but has no Stairs component. That also exits with 2, and the file must
    // keep its content.
    std::ofstream(file()) << R"({"object": {"name": "Plain"}})";
    EXPECT_EQ(Run({"multiplaytxt"}), 2);
    EXPECT_EQ(Read(), nlohmann::json::parse(R"({"object": {"name": "Plain"}})"));
}

}  // namespace
}  // namespace sr
