// Levels: the real level files build their walls; reset, soft reset and
// loading of a level's content; the sky chosen by the completed-level count.

#include <gtest/gtest.h>

#include "cash/run_scene.h"
#include "engine/physics/physics.h"
#include "engine/render/render_settings.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"

namespace sr {
namespace {

// Each test puts one level template into a run scene, takes its LevelProperties and then drives
// the level directly. LoadLevel names the object "Level" so that it can be found whatever its
// template is called. The first test only loads and inspects the walls. The others call the reset
// and set methods and look at the result without stepping, except where content loads through a
// routine and needs frames to arrive.
class LevelTest : public test::RunTest {
protected:
    LevelProperties& LoadLevel(const std::string& file) {
        // The file name is spliced between two raw strings to form the object's JSON. The 10 is
        // the cash the hand carries at the start.
        LoadRun(R"({"template": ")" + file + R"(", "name": "Level"})", 10);
        return *Find("Level").GetComponent<LevelProperties>();
    }
};

TEST_F(LevelTest, TheGamesLevelsBuildEveryWall) {
    // Math walls from the first level, gambling walls from the third.
    for (int n = 1; n <= 12; ++n) {
        // The longest name, "levels/level12.json", takes 19 characters and a terminator, so 32
        // bytes are enough.
        char file[32];
        std::snprintf(file, sizeof file, "levels/level%02d.json", n);
        SCOPED_TRACE(file);
        // Every level gets a fresh run, so LoadLevel's search for "Level" cannot meet the object
        // of the previous pass.
        Restart();
        LevelProperties& level = LoadLevel(file);
        EXPECT_GT(level.InitCash, 0);
        ASSERT_TRUE(level.StartingPosition);
        auto maths = level.gameObject().GetComponentsInChildren<MathWall>();
        auto gambles = level.gameObject().GetComponentsInChildren<GamblingWall>();
        EXPECT_GE(maths.size(), 3u);
        // Levels 1 and 2 must have no gambling wall at all; from 3 up one is enough.
        if (n < 3)
            EXPECT_EQ(gambles.size(), 0u);
        else
            EXPECT_GE(gambles.size(), 1u);
        for (MathWall* w : maths) {
            EXPECT_TRUE(w->LeftSide.Obj && w->RightSide.Obj) << w->gameObject().Path();
            EXPECT_NE(w->GetComponent<BoxCollider>(), nullptr);
        }
        // A gambling wall keeps its two sides on the object it built, so that object is checked
        // before its sides are read.
        for (GamblingWall* w : gambles) {
            EXPECT_TRUE(w->_GamblingObj) << w->gameObject().Path();
            EXPECT_TRUE(w->_GamblingObj->LeftSide.Obj && w->_GamblingObj->RightSide.Obj);
        }
    }
}

TEST_F(LevelTest, SoftResetTakesTheWallsDownAndSoftSetBuildsThemAgain) {
    LevelProperties& level = LoadLevel("levels/level03.json");
    level.SoftReset();
    // The wall components stay on the level through a soft reset; only what they built goes. The
    // loops would pass on an empty list, but the test above requires level03 to have walls of both
    // kinds.
    for (MathWall* w : level.gameObject().GetComponentsInChildren<MathWall>()) {
        EXPECT_FALSE(w->LeftSide.Obj);
        // No frame is stepped after SoftReset, so a collider whose removal was put off to a later
        // frame would fail here.
        EXPECT_EQ(w->GetComponent<BoxCollider>(), nullptr);
    }
    for (GamblingWall* w : level.gameObject().GetComponentsInChildren<GamblingWall>()) {
        EXPECT_FALSE(w->_GamblingObj);
        EXPECT_FALSE(w->HelpAnim);
        EXPECT_EQ(w->GetComponent<BoxCollider>(), nullptr);
    }
    level.SoftSet();
    for (MathWall* w : level.gameObject().GetComponentsInChildren<MathWall>())
        EXPECT_TRUE(w->LeftSide.Obj && w->RightSide.Obj);
    for (GamblingWall* w : level.gameObject().GetComponentsInChildren<GamblingWall>())
        EXPECT_TRUE(w->_GamblingObj && w->HelpAnim);
}

TEST_F(LevelTest, LoadedContentSitsOnTheLevelAndResetRemovesItAtOnce) {
    LevelProperties& level = LoadLevel("levels/level02.json");
    // A position away from the origin lets the later check tell content placed at the level from
    // content left at zero.
    level.transform().SetPosition({0, 0, 7});
    // The level is switched off first so that the activation done by _Reset can be seen.
    level.gameObject().SetActive(false);
    level._Reset();  // nothing was loaded: only activates
    EXPECT_TRUE(level.gameObject().activeSelf());
    EXPECT_FALSE(level.obj);

    level.Path = "templates/cash/cash_pile.json";
    level.StartRoutine(level.loadResorce());
    EXPECT_FALSE(level.obj);  // loads on a later frame
    Step(3);
    ASSERT_TRUE(level.obj);
    EXPECT_EQ(level.obj->transform().parent(), &level.transform());
    EXPECT_EQ(level.obj->transform().position(), Vec3(0, 0, 7));
    // The reference is taken before the reset and tested straight after it, with no step between,
    // so it reads false only if the object is destroyed immediately.
    Ref<GameObject> loaded = level.obj;
    level._Reset();
    EXPECT_FALSE(loaded);
}

class SkyTest : public test::WorldTest {
protected:
    MultiEnv& LoadSky(int visibleLevels) {
        // The count is stored before the scene loads, so it is in place when MultiEnv picks its
        // gradient.
        GameData::VisibleLevelId(visibleLevels);
        LoadSceneJson(R"({"objects": [
            {"template": "templates/managers/environment.json", "name": "Environment"}]})");
        Step();
        return *Find("Environment").GetComponent<MultiEnv>();
    }
};

bool Near(const Color& a, const Color& b) {
    // Rounding to 8 bits moves a channel by at most half of 1/255. The tolerance allows a whole
    // level plus a little float error.
    const float q = 1.0f / 255 + 1e-4f;  // the ramp keeps 8 bits a channel
    return std::abs(a.r - b.r) <= q && std::abs(a.g - b.g) <= q && std::abs(a.b - b.b) <= q &&
           std::abs(a.a - b.a) <= q;
}

TEST_F(SkyTest, TheSkyCyclesThroughTheGradientsByCompletedLevels) {
    // The gradient index is the count modulo the five gradients: 7 gives 2, 4 gives the last one,
    // and 5 wraps round to 0.
    const struct {
        int visible;
        size_t gradient;
    } cases[] = {{0, 0}, {7, 2}, {4, 4}, {5, 0}};
    for (auto [visible, gradient] : cases) {
        SCOPED_TRACE(visible);
        Restart();
        MultiEnv& env = LoadSky(visible);
        ASSERT_EQ(env.skys.size(), 5u);
        const Gradient& sky = env.skys[gradient];
        EXPECT_EQ(RenderSettings::Current().fogColor, sky.Evaluate(0.5f));
        ASSERT_TRUE(env.SkyMat);
        TexturePtr ramp = env.SkyMat->GetTexture("_RampTex");
        ASSERT_TRUE(ramp);
        EXPECT_EQ(ramp->width(), 128);
        EXPECT_EQ(ramp->height(), 2);
        // Column x holds the gradient at x / 128, so 64 samples exactly 0.5. Both rows carry the
        // same colours.
        for (int y = 0; y < 2; ++y)
            for (int x : {0, 1, 37, 64, 100, 127})
                EXPECT_TRUE(Near(ramp->GetPixel(x, y), sky.Evaluate(float(x) / 128)))
                    << x << ", " << y;
    }
}

TEST_F(SkyTest, TheRampsLastColumnIsTheGradientAt127Of128) {
    LoadSceneJson(R"({"objects": [{"name": "E", "components": [{"type": "MultiEnv",
        "SkyMat": "sky", "skys": [[[0, "#000000"], [1, "#ffffff"]]]}]}]})");
    Step();
    TexturePtr ramp = Find("E").GetComponent<MultiEnv>()->SkyMat->GetTexture("_RampTex");
    ASSERT_TRUE(ramp);
    EXPECT_NEAR(ramp->GetPixel(0, 0).r, 0, 1e-6f);
    EXPECT_NEAR(ramp->GetPixel(64, 1).r, 128.0f / 255, 1e-6f);   // 0.5 -> 127.5 -> 128
    EXPECT_NEAR(ramp->GetPixel(127, 0).r, 253.0f / 255, 1e-6f);  // 127/128 -> 253, not 255
    EXPECT_EQ(ramp->GetPixel(127, 0), ramp->GetPixel(127, 1));
    // The fog is evaluated from the gradient itself. Read back from the ramp it would be 128/255,
    // about 0.502, and this exact comparison would fail.
    EXPECT_EQ(RenderSettings::Current().fogColor, (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(SkyTest, AnEnvironmentNeedsAGradient) {
    try {
        LoadSceneJson(R"({"objects": [{"name": "E", "components": [
            {"type": "MultiEnv", "SkyMat": "sky", "skys": []}]}]})");
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        // The error must point at the empty array, not just at the component that holds it.
        EXPECT_EQ(e.jsonPath(), "/objects/0/components/0/skys") << e.what();
    }
}

}  // namespace
}  // namespace sr
