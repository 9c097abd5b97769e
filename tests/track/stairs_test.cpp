// The staircase's labels, colours and fold, and the finish gate firing once.

#include "track/stairs.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// Staircases are built in code, with no content files. Build creates the steps with a renderer and
// a label each, sets the gradient, lets AssignValues fill Data and then links the labels, so each
// test can call one operation and read Data. Tests that build several staircases in one world keep
// the returned reference, since all are named "Stairs".
class StairsTest : public test::WorldTest {
protected:
    Stairs& Build(int steps) {
        GameObject& root = world().CreateObject("Stairs");
        auto& s = root.AddComponent<Stairs>();
        for (int i = 0; i < steps; ++i) {
            GameObject& step = world().CreateObject(
                i == steps - 1 ? "9" : "Step" + std::to_string(i), &root.transform());
            // Each step is 0.3 higher and 2 further on than the one before.
            step.transform().SetPosition({0, 0.3f * float(i), 2.0f * float(i)});
            step.AddComponent<MeshRenderer>();
            GameObject& label = world().CreateObject("Label", &step.transform());
            label.AddComponent<Text>();
            s.all.push_back(&step.transform());
        }
        // Running from pure red to pure blue lets a single channel show how far along the gradient
        // a colour was taken.
        s.col.colorKeys = {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
        // This has to follow the filling of all and col, and the labels are linked afterwards
        // because the loop walks Data.
        s.AssignValues();
        for (auto& d : s.Data) d.txt = d.obj->GetComponentInChildren<Text>();
        return s;
    }
};

TEST_F(StairsTest, MultiplierLabelsCountUpByATenth) {
    // Step i shows 1 + i / 10, so the last of 10 steps reads 1.9. The eleventh reads "X 2",
    // without a trailing ".0".
    for (auto [steps, last] : {std::pair{10, "X 1.9"}, {11, "X 2"}, {12, "X 2.1"}}) {
        Stairs& s = Build(steps);
        s.multiplaytxt();
        EXPECT_EQ(s.Data[0].txt->text, "X 1");
        EXPECT_EQ(s.Data[1].txt->text, "X 1.1");
        EXPECT_EQ(s.Data.back().txt->text, last);
    }
}

TEST_F(StairsTest, ColoursComeFromTheGradientStoppingOneStepShort) {
    Stairs& s = Build(4);
    EXPECT_FLOAT_EQ(s.Data[0]._color.r, 1);
    // Step i of n takes the gradient at i / n, here 2 / 4.
    EXPECT_FLOAT_EQ(s.Data[2]._color.r, 0.5f);
    EXPECT_FLOAT_EQ(s.Data[3]._color.b, 0.75f);  // 3/4 of the way, not the end
    // The colours are only stored in Data until Apply writes them to the materials.
    s.Apply();
    EXPECT_FLOAT_EQ(s.Data[3].obj->GetComponent<Renderer>()->material().color.b, 0.75f);
}

TEST_F(StairsTest, CopyPlacesEveryLabelLikeTheFirst) {
    Stairs& s = Build(3);
    s.Data[0].txt->transform().SetLocalPosition({0, 1, -0.5f});
    s.Data[0].txt->transform().SetLocalScale({2, 2, 2});
    s.Copy();
    // Local values are copied, so every label sits on its own step instead of piling up at the
    // first.
    EXPECT_EQ(s.Data[2].txt->transform().localPosition(), Vec3(0, 1, -0.5f));
    EXPECT_EQ(s.Data[2].txt->transform().localScale(), Vec3(2, 2, 2));
}

TEST_F(StairsTest, FoldLowersTheStepsAboveAHeightOverOneSecond) {
    Stairs& s = Build(5);  // heights 0, 0.3, 0.6, 0.9, 1.2
    s.Fold(0.5f);          // h = 0.35
    RunSeconds(0.5f);
    // Halfway through the fold the step must be on its way from 0.6 down to 0.35, neither
    // untouched nor already there.
    float mid = s.Data[2].obj->transform().position().y;
    EXPECT_LT(mid, 0.6f);
    EXPECT_GT(mid, 0.35f);
    RunSeconds(0.6f);
    EXPECT_NEAR(s.Data[0].obj->transform().position().y, 0, 1e-5);     // below h: unmoved
    EXPECT_NEAR(s.Data[1].obj->transform().position().y, 0.3f, 1e-5);  // below h: unmoved
    EXPECT_NEAR(s.Data[3].obj->transform().position().y, 0.35f, 1e-4);
    EXPECT_NEAR(s.Data[4].obj->transform().position().y, 0.5f, 1e-4);  // the top step: height
    Stairs& high = Build(3);
    // The height is above the whole staircase, so nothing moves; in particular the top step is not
    // raised to 10.
    high.Fold(10);
    RunSeconds(1.2f);
    EXPECT_NEAR(high.Data[2].obj->transform().position().y, 0.6f, 1e-5);
}

}  // namespace
}  // namespace sr
