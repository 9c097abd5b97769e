// Math walls: the half the character runs through applies its side once;
// sides are drawn to either half; content mistakes are caught at load.

#include "track/math_wall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cash/run_scene.h"
#include "engine/physics/physics.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "track/pickable.h"

namespace sr {
namespace {

// The tests place a single wall at z = 5 and usually run the player from in front of it to z = 8.
// The sides given to LoadWall are drawn to either half when the wall is built, so after loading a
// test must read LeftSide and RightSide from the component to learn which operation stands where.
// Tests that give both sides the same operation need not care about the draw.
class MathWallTest : public test::RunTest {
protected:
    // A wall at z = 5 with the given sides.
    MathWall& LoadWall(const char* left, int lv, const char* right, int rv, int carried) {
        // The "set" entries override both sides of the template before the wall is built. The
        // carried amount goes to LoadRun separately, as the hand's starting cash.
        LoadRun(std::string(R"({"template": "templates/track/math_wall.json", "name": "Wall",
                 "position": [0, 0, 5], "set": {
                 ":MathWall.LeftSide": {"type": ")") +
                    left + R"(", "XValue": )" + std::to_string(lv) + R"(},
                 ":MathWall.RightSide": {"type": ")" +
                    right + R"(", "XValue": )" + std::to_string(rv) + "}}}",
                carried);
        return wall();
    }
    MathWall& wall() { return *Find("Wall").GetComponent<MathWall>(); }
};

// The cash step itself is the hand stack's rule (tested with the stack).
int Apply(int cash, const WallSides& side) {
    // Expected totals come from the same function the hand uses, so these tests check which side
    // was applied and how often, not the arithmetic.
    return CashController::Apply(side.type, side.XValue, cash);
}

TEST_F(MathWallTest, RunningThroughAHalfAppliesThatSideOnce) {
    struct Case {
        float x;
        bool left;
    };
    // The halves meet at x = 0, and exactly 0 counts as the right half, while -0.01 is already the
    // left.
    const Case cases[] = {{-1.2f, true}, {1.2f, false}, {0, false}, {-0.01f, true}};
    for (const Case& c : cases) {
        // Different seeds may draw the sides differently, so the check does not rest on one
        // arrangement.
        for (uint64_t seed : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "x " << c.x << " seed " << seed);
            Restart(seed);
            // From 7, adding 10 gives 17 and tripling gives 21, so taking the wrong side shows in
            // the total. Applying a side twice would give 27 or 63.
            MathWall& w = LoadWall("AddCash", 10, "MultiplayCash", 3, 7);
            ASSERT_TRUE(w.LeftSide.Obj && w.RightSide.Obj);
            // The sides are copied before the run, so their type and XValue can still be compared
            // after the wall has reacted.
            WallSides taken = c.left ? w.LeftSide : w.RightSide;
            WallSides kept = c.left ? w.RightSide : w.LeftSide;
            // References to the label and panel are taken now because they read false once the
            // objects are destroyed, which is how the used side is recognised below.
            Ref<Text> takenLabel = taken.Obj->Txt;
            Ref<SpriteRenderer> takenPanel = taken.Obj->Img;
            ASSERT_TRUE(takenLabel && takenPanel);

            RunTo(c.x, 8);  // both colliders of the player pass the trigger
            EXPECT_EQ(hand().totalCash, Apply(7, taken));
            // With the trigger gone, nothing is left for the player's second collider or a later
            // pass to enter.
            EXPECT_EQ(w.GetComponent<BoxCollider>(), nullptr);
            EXPECT_FALSE(takenLabel);
            EXPECT_FALSE(takenPanel);
            // Only the side that was run through loses its label and panel; the other keeps both
            // its label and its text.
            ASSERT_TRUE(kept.Obj->Txt);
            EXPECT_EQ(kept.Obj->Txt->text,
                      kept.type == MathTypes::AddCash ? std::string("+10") : std::string("x3"));

            // Coming back through the gate does nothing more.
            PlaceAt(c.x, 2);
            RunTo(c.x, 8);
            EXPECT_EQ(hand().totalCash, Apply(7, taken));
        }
    }
}

TEST_F(MathWallTest, PanelsShowTheirSideOnTheirHalf) {
    MathWall& w = LoadWall("SubtructCash", 20, "DivideCash", 2, 50);
    // The left panel sits at x = -0.8 and the right at 0.8, whichever operation was drawn to each.
    for (auto [side, x] : {std::pair{&w.LeftSide, -0.8f}, std::pair{&w.RightSide, 0.8f}}) {
        Pickable& p = *side->Obj;
        EXPECT_FALSE(p.StandAlone);
        EXPECT_EQ(p.type, side->type);
        EXPECT_EQ(p.XValue, side->XValue);
        EXPECT_FLOAT_EQ(p.transform().position().x, x);
        EXPECT_FLOAT_EQ(p.transform().position().z, 5);
        // The adjacent literals join into the division sign followed by 2.
        EXPECT_EQ(p.Txt->text, side->type == MathTypes::SubtructCash ? "-20"
                                                                     : "\u00F7"
                                                                       "2");
        // Subtracting and dividing both count as losses, so the two panels share one colour here.
        EXPECT_EQ(p.Img->color, (Color{1, 0.3915094f, 0.6719977f, 1}));
    }
    BoxCollider* box = w.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->center(), Vec3(0, 0.5f, 0));
    // One box serves both halves, reaching from x = -2.125 to 2.125. The side therefore has to be
    // chosen by where the player is, not by which collider was hit.
    EXPECT_EQ(box->size(), Vec3(4.25f, 1, 0.15f));
}

TEST_F(MathWallTest, SidesLandOnEitherHalfAboutEvenly) {
    MathWall& w = LoadWall("AddCash", 10, "MultiplayCash", 2, 10);
    // An even draw over 400 builds gives about 200 with a standard deviation of 10. The limits
    // below, 160 and 240, lie four deviations away, so only a clearly biased draw fails.
    const int builds = 400;
    int addOnLeft = 0;
    for (int i = 0; i < builds; ++i) {
        // Setup is called again with no reset between, so it has to clear its own earlier build.
        w.Setup();
        if (w.LeftSide.type == MathTypes::AddCash) ++addOnLeft;
        // Rebuilding replaces the panels and the trigger, it does not add to them.
        EXPECT_EQ(w.transform().childCount(), 3);  // the frame and two panels
        EXPECT_EQ(w.gameObject().GetComponents<BoxCollider>().size(), 1u);
        // LeftSide always means the half with negative x. What the draw changes is the type and
        // operand stored in it, and the panel has to agree with them.
        EXPECT_LT(w.LeftSide.Obj->transform().position().x, 0);
        EXPECT_EQ(w.LeftSide.Obj->type, w.LeftSide.type);
    }
    EXPECT_GT(addOnLeft, builds * 2 / 5);
    EXPECT_LT(addOnLeft, builds * 3 / 5);
}

TEST_F(MathWallTest, DividingTruncatesAndSubtractingToZeroFails) {
    // Both sides are the same, so the draw and the chosen half do not affect the result: 7 / 2
    // gives 3.
    MathWall& w = LoadWall("DivideCash", 2, "DivideCash", 2, 7);
    (void)w;
    RunTo(0.5f, 8);
    EXPECT_EQ(hand().totalCash, 3);
    EXPECT_FALSE(failed());

    Restart();
    LoadWall("SubtructCash", 10, "SubtructCash", 10, 10);
    RunTo(-0.5f, 8);
    // 10 - 10 leaves exactly 0, and that already fails the run; a total below zero is not needed.
    EXPECT_EQ(hand().totalCash, 0);
    EXPECT_TRUE(failed());
}

// Content mistakes ------------------------------------------------------------------

class WallContentTest : public test::WorldTest {
protected:
    // Returns the whole error text, which holds both the JSON path and the message. A scene that
    // loads gives "(loaded)", which matches none of the searched texts and so shows up in the
    // failure output.
    std::string Error(const std::string& scene) {
        try {
            LoadSceneJson(scene);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "(loaded)";
    }
};

TEST_F(WallContentTest, ADividingSideNeedsAnOperandOfAtLeastOne) {
    // For a field set on a template, the path names the object and the field but no component
    // index. The inline component further down does have one.
    std::string e = Error(R"({"objects": [{"template": "templates/track/math_wall.json",
        "set": {":MathWall.RightSide": {"type": "DivideCash", "XValue": 0}}}]})");
    EXPECT_NE(e.find("/objects/0/RightSide/XValue"), std::string::npos) << e;
    EXPECT_NE(e.find("XValue of at least 1, got 0"), std::string::npos) << e;

    // Negative operands are refused like zero, and also on the left side.
    e = Error(R"({"objects": [{"name": "W", "components": [{"type": "MathWall",
        "LeftSide": {"type": "DivideCash", "XValue": -3}}]}]})");
    EXPECT_NE(e.find("/objects/0/components/0/LeftSide/XValue"), std::string::npos) << e;

    // A stand-alone pickup has the same limit as a wall side, though its operand is set directly
    // on Pickable.
    e = Error(R"({"objects": [{"template": "templates/pickables/math_pickup.json",
        "set": {":Pickable.type": "DivideCash", ":Pickable.XValue": 0}}]})");
    EXPECT_NE(e.find("XValue of at least 1"), std::string::npos) << e;
}

TEST_F(WallContentTest, AGamblingWallNeedsAGamblingKind) {
    // "Math" is a known kind, so the name itself is readable; it is refused because a gambling
    // wall cannot be built from it.
    std::string e = Error(R"({"objects": [{"template": "templates/track/gambling_wall.json",
        "set": {":GamblingWall.ObjType": "Math"}}]})");
    EXPECT_NE(e.find("/objects/0/ObjType"), std::string::npos) << e;
    EXPECT_NE(e.find("not Math"), std::string::npos) << e;
}

// A copy of the game's content whose registry lacks the dice.
class RegistryWithoutDiceTest : public test::WorldTest {
protected:
    RegistryWithoutDiceTest() {
        auto content = dataDir() / "content";
        // The content is copied into the test's own data directory, so the edit below leaves the
        // built-in files alone.
        std::filesystem::copy(BuiltInContentDir(), content,
                              std::filesystem::copy_options::recursive);
        auto registry = content / PickableManager::kRegistryFile;
        nlohmann::json j = nlohmann::json::parse(std::ifstream(registry));
        auto& data = j["object"]["components"][0]["pickableData"];
        for (auto it = data.begin(); it != data.end(); ++it)
            if ((*it)["Type"] == "Dice") {
                // Erasing invalidates the iterator, so the loop has to stop here.
                data.erase(it);
                break;
            }
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Restart reads the content.
        std::ofstream(registry) << j.dump(2);
        options.contentDir = content;
        // The changed content directory is only picked up by starting again.
        Restart();
    }
};

TEST_F(RegistryWithoutDiceTest, AWallOfAKindMissingFromTheRegistryDoesNotLoad) {
    try {
        LoadSceneJson(R"({"objects": [{"template": "templates/track/gambling_wall.json",
            "name": "G", "set": {":GamblingWall.ObjType": "Dice"}}]})");
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        // The path leads to the wall that asked for the kind, while the message also names the
        // registry file where the entry is lacking.
        EXPECT_EQ(e.jsonPath(), "/objects/0/ObjType") << e.what();
        EXPECT_NE(e.message().find("no template of kind Dice"), std::string::npos) << e.what();
        EXPECT_NE(e.message().find(PickableManager::kRegistryFile), std::string::npos) << e.what();
    }
    // The other kinds still load.
    LoadSceneJson(R"({"objects": [{"template": "templates/track/gambling_wall.json",
        "name": "G", "set": {":GamblingWall.ObjType": "coinFlip"}}]})");
    EXPECT_NE(world().FindPath("G"), nullptr);
}

}  // namespace
}  // namespace sr
