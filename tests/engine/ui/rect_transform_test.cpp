// Canvas layout: rects at two screen sizes, scaled parents, and screen and
// local positions that read back what was set.

#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

void ExpectRect(const Rect& r, Vec2 min, Vec2 max, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

void ExpectVec(const Vec3& v, Vec3 want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(v.x, want.x, 1e-3f);
    EXPECT_NEAR(v.y, want.y, 1e-3f);
    EXPECT_NEAR(v.z, want.z, 1e-3f);
}

// Canvas (1080 x 1920, matching width)
//   Panel: stretched, 50 / 100 in from the edges
//     Btn: 200 x 100 at the bottom centre, 50 up
//     Big: 100 x 100, 100 right of centre, scaled x2
//       Dot: 10 x 10 centred on Big's top-right corner
class LayoutTest : public test::WorldTest {
protected:
    LayoutTest() {
        LoadSceneJson(R"({"objects": [
          {"name": "Canvas", "components": [
             {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0},
             {"type": "RectTransform"}],
           "children": [
             {"name": "Panel", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                 "sizeDelta": [-100, -200]}],
              "children": [
                {"name": "Btn", "components": [
                   {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                    "pivot": [0.5, 0], "anchoredPosition": [0, 50], "sizeDelta": [200, 100]}]},
                {"name": "Big", "scale": [2, 2, 1], "components": [
                   {"type": "RectTransform", "anchoredPosition": [100, 0],
                    "sizeDelta": [100, 100]}],
                 "children": [
                   {"name": "Dot", "components": [
                      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                       "sizeDelta": [10, 10]}]}]}]}]}]})");
    }
    RectTransform& R(const std::string& path) { return *Find(path).GetComponent<RectTransform>(); }
};

TEST_F(LayoutTest, RectsFollowAnchorsAndScaleWithTheScreen) {
    // 1080 x 1920: one pixel per canvas unit.
    ExpectRect(R("Canvas/Panel").screenRect(), {50, 100}, {1030, 1820}, "panel");
    ExpectRect(R("Canvas/Panel/Btn").screenRect(), {440, 150}, {640, 250}, "button");
    ExpectRect(R("Canvas/Panel/Big").screenRect(), {540, 860}, {740, 1060}, "scaled x2");
    // The dot sits on Big's corner and is scaled with it.
    ExpectRect(R("Canvas/Panel/Big/Dot").screenRect(), {730, 1050}, {750, 1070}, "child of scaled");
    ExpectRect(R("Canvas/Panel/Big/Dot").canvasRect(), {730, 1050}, {750, 1070}, "canvas units");

    // 720 x 1280: the same canvas, two thirds of a pixel per unit.
    world().SetScreenSize(720, 1280);
    EXPECT_NEAR(R("Canvas/Panel/Btn").scaleFactor(), 2.0f / 3.0f, 1e-6f);
    ExpectRect(R("Canvas/Panel/Btn").screenRect(), {440 * 2 / 3.0f, 100},
               {640 * 2 / 3.0f, 250 * 2 / 3.0f}, "button, small screen");
    ExpectRect(R("Canvas/Panel/Btn").canvasRect(), {440, 150}, {640, 250},
               "canvas units unchanged");
    ExpectRect(R("Canvas").screenRect(), {0, 0}, {720, 1280}, "canvas covers the screen");

    // Landscape 1920 x 1080 matching width: the canvas is 1080 x 607.5 units.
    world().SetScreenSize(1920, 1080);
    float s = 1920.0f / 1080.0f;
    ExpectRect(R("Canvas/Panel").canvasRect(), {50, 100}, {1030, 1080 / s - 100}, "landscape");
    ExpectRect(R("Canvas/Panel/Btn").screenRect(), {440 * s, 150 * s}, {640 * s, 250 * s},
               "landscape button");
}

TEST_F(LayoutTest, ScreenAndLocalPositionsReadBackAtEverySize) {
    struct Screen {
        int w, h;
    };
    for (Screen sc : {Screen{1080, 1920}, Screen{720, 1280}}) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        world().SetScreenSize(sc.w, sc.h);
        for (const char* path : {"Canvas/Panel/Btn", "Canvas/Panel/Big/Dot"}) {
            SCOPED_TRACE(path);
            Transform& t = Find(path).transform();
            t.SetPosition({300, 400, 5});
            ExpectVec(t.position(), {300, 400, 5}, "screen position");
            // The pivot moved there: for the button it is the bottom centre.
            Rect r = R(path).screenRect();
            Vec2 pivot = R(path).pivot;
            ExpectVec({r.min.x + r.size().x * pivot.x, r.min.y + r.size().y * pivot.y, 5},
                      {300, 400, 5}, "pivot on screen");

            t.SetLocalPosition({10, -20, 0});
            ExpectVec(t.localPosition(), {10, -20, 0}, "local position");
        }
        // Local offsets are in the parent's units: Big is scaled x2, so the
        // dot 10 units right of Big's pivot is 20 units right on the canvas.
        float sf = R("Canvas").scaleFactor();
        Vec3 big = Find("Canvas/Panel/Big").transform().position();
        Vec3 dot = Find("Canvas/Panel/Big/Dot").transform().position();
        ExpectVec(dot - big, {20 * sf, -40 * sf, 0}, "offset under a scaled parent");
    }
}

TEST_F(LayoutTest, AnchoredPositionKeepsAPlaceAcrossScreenSizes) {
    Transform& t = Find("Canvas/Panel/Btn").transform();
    t.SetPosition({540, 300, 0});
    Vec2 anchored = R("Canvas/Panel/Btn").anchoredPosition;
    world().SetScreenSize(720, 1280);
    EXPECT_EQ(R("Canvas/Panel/Btn").anchoredPosition, anchored);
    ExpectVec(t.position(), {360, 200, 0}, "same place in canvas units");
}

TEST_F(LayoutTest, CopiesUnderTheCanvasArePlacedInScreenPixels) {
    // A flying coin: a copy of an element, put under the canvas and moved to
    // a screen point, keeps its own layout apart from the original.
    GameObject& original = Find("Canvas/Panel/Btn");
    GameObject& copy = world().Instantiate(original, &Find("Canvas").transform());
    copy.transform().SetPosition({100, 200, 0});
    ExpectVec(copy.transform().position(), {100, 200, 0}, "the copy");
    ExpectRect(copy.GetComponent<RectTransform>()->screenRect(), {0, 200}, {200, 300}, "its rect");
    ExpectRect(R("Canvas/Panel/Btn").screenRect(), {440, 150}, {640, 250}, "the original");
}

// Match blends the two ratios; Expand takes the smaller, so the whole
// reference fits on screen (the match value does not count).
TEST(CanvasScale, BlendsWidthAndHeightRatiosOrFitsTheWholeReference) {
    struct Case {
        int w, h;
        float match, want;
        ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
    };
    constexpr auto kExpand = ScreenMatchMode::Expand;
    const Case cases[] = {
        {1080, 1920, 0.5f, 1},
        {540, 960, 0.5f, 0.5f},
        {1080, 1080, 0, 1},
        {1080, 1080, 1, 0.5625f},
        {1080, 1080, 0.5f, 0.75f},
        {2160, 1920, 0.5f, 1.4142135f},
        {1280, 720, 0.5f, 0.375f, kExpand},
        {1080, 2340, 0.5f, 1, kExpand},
        {540, 960, 0, 0.5f, kExpand},
    };
    for (const Case& c : cases) {
        WorldOptions o;
        o.seeded = true;
        o.screenWidth = c.w;
        o.screenHeight = c.h;
        test::TempDir dir;
        o.dataDir = dir.path();
        World world(o);
        GameObject& g = world.CreateObject("Canvas");
        Canvas& canvas = g.AddComponent<Canvas>();
        canvas.matchWidthOrHeight = c.match;
        canvas.screenMatchMode = c.mode;
        EXPECT_NEAR(canvas.scaleFactor(), c.want, 1e-5f)
            << c.w << "x" << c.h << " match " << c.match;
    }
}

}  // namespace
}  // namespace sr
