// The interface pass against the shapes it is asked for: big shapes, drawn in
// pieces by different programs, must come out as one shape would, pixel for
// pixel (no seam drawn twice or left out, the middle in the plain colour).

#include "present/ui_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/engine.h"
#include "present/font.h"
#include "present/image.h"
#include "present/presenter.h"
#include "present/sprite_atlas.h"
#include "present/window.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

constexpr int kSize = 240;
const Vec4 kBackground(0.2f, 0.4f, 0.6f, 1);

float RoundRect(Vec2 p, Vec2 half, float r) {
    Vec2 q = glm::abs(p) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// The colour the pixel centred at (x, y) (bottom-left origin) should have.
Vec4 Expected(const UiRect& r, float x, float y, float border) {
    const Vec2 centre((r.rect.x0 + r.rect.x1) * 0.5f, (r.rect.y0 + r.rect.y1) * 0.5f);
    const Vec2 half(r.rect.width() * 0.5f, r.rect.height() * 0.5f);
    // Back into the shape's own frame, unturned.
    const Vec2 about = r.rotation != 0 ? r.pivot : centre;
    const float c = std::cos(r.rotation), s = std::sin(r.rotation);
    const Vec2 d(x - about.x, y - about.y);
    const Vec2 local = about + Vec2(c * d.x + s * d.y, -s * d.x + c * d.y);
    // Only pixels within the quad are drawn at all.
    const float right =
        r.fill == FillMethod::Horizontal ? r.rect.x0 + r.rect.width() * r.fillAmount : r.rect.x1;
    const bool inPart =
        local.x > r.rect.x0 && local.x < right && local.y > r.rect.y0 && local.y < r.rect.y1;
    const float radius = r.circle ? std::min(half.x, half.y) : r.cornerRadius;
    const float dist = RoundRect(local - centre, half, radius);
    Vec4 colour = r.color;
    if (r.border.w > 0) {
        const float b = std::clamp(0.5f - (dist + border), 0.0f, 1.0f);
        colour = glm::mix(r.border, r.color, b);
    }
    const float a = inPart ? colour.w * std::clamp(0.5f - dist, 0.0f, 1.0f) : 0;
    return Vec4(Vec3(colour) * a + Vec3(kBackground) * (1 - a), 1);
}

UiRect Shape(PixelRect rect, float corner) {
    UiRect r;
    r.rect = rect;
    r.cornerRadius = corner;
    r.color = Vec4(0.9f, 0.3f, 0.1f, 0.5f);  // half see-through: a seam drawn twice shows
    return r;
}

struct Case {
    const char* name;
    UiRect rect;
    bool cut = true;  // big enough to have a plain middle
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"rounded", Shape({20.3f, 30.6f, 210.2f, 200.7f}, 28)});
    UiRect rim = Shape({15, 15, 225, 225}, 40);
    rim.border = Vec4(0.1f, 0.1f, 0.3f, 0.8f);
    cases.push_back({"with a rim", rim});
    UiRect turned = Shape({40, 50, 200, 190}, 18);
    turned.rotation = 0.35f;
    turned.pivot = Vec2(120, 120);
    cases.push_back({"turned", turned});
    UiRect filled = Shape({20, 40, 220, 200}, 30);
    filled.fill = FillMethod::Horizontal;
    filled.fillAmount = 0.62f;
    cases.push_back({"filled part way", filled});
    UiRect circle = Shape({10, 10, 230, 230}, 0);
    circle.circle = true;
    cases.push_back({"circle", circle, false});
    UiRect square = Shape({30.3f, 30.3f, 209.3f, 209.3f}, 0);
    square.color.w = 1;  // opaque: drawn without blending
    cases.push_back({"opaque square", square});
    return cases;
}

// A current GL context with an off-screen picture bound, and a renderer.
class UiRendererTest : public ::testing::Test {
protected:
    UiRendererTest() { run_.Frame(); }  // binds the off-screen picture
    static WorldOptions Options(const std::filesystem::path& data) {
        WorldOptions o;
        o.dataDir = data;
        o.seeded = true;
        return o;
    }
    test::TempDir data_;
    World world_{Options(data_.path())};
    OffscreenRun run_{world_, kSize, kSize};
    Font font_{DefaultFontPath()};
    SpriteAtlas icons_{PaintIconSheet(font_)};
    UiRenderer ui{font_, icons_};
};

TEST_F(UiRendererTest, BigShapesDrawAsTheirDistanceFieldSays) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        glClearColor(kBackground.x, kBackground.y, kBackground.z, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        UiFrame frame;
        frame.commands.push_back(c.rect);
        ui.Draw(frame, kSize, kSize);
        EXPECT_EQ(ui.drawCalls() > 1, c.cut) << "big shapes are drawn in pieces";
        Image img = ReadFramebuffer(kSize, kSize);
        const float border =
            std::max(2.0f, std::min(c.rect.rect.width(), c.rect.rect.height()) * 0.5f * 0.08f);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint8_t* p = img.pixel(x, kSize - 1 - y);
                const Vec4 want = Expected(c.rect, float(x) + 0.5f, float(y) + 0.5f, border);
                int off = 0;
                for (int k = 0; k < 3; ++k)
                    off = std::max(off, std::abs(int(p[k]) - int(std::lround(want[k] * 255))));
                if (off > 3 && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is off by " << off;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A full-screen opaque backdrop hides everything drawn before it; the dimmers
// right over it come out as blending them would; shapes on top still draw.
TEST_F(UiRendererTest, BackdropHidesWhatIsUnderItAndTakesItsDimmers) {
    auto rect = [](PixelRect r, Vec4 color, float corner = 0) {
        UiRect u;
        u.rect = r;
        u.color = color;
        u.cornerRadius = corner;
        return u;
    };
    const PixelRect screen{0, 0, kSize, kSize};
    const Vec4 red(1, 0, 0, 1), navy(0.16f, 0.31f, 0.58f, 1), dim(0, 0, 0, 0.55f),
        green(0.1f, 0.8f, 0.2f, 1);
    UiFrame frame;
    frame.commands = {rect(screen, red), rect(screen, navy), rect(screen, dim),
                      rect({60, 60, 180, 180}, green)};
    UiRenderer::Backdrop b = ui.FindBackdrop(frame, kSize, kSize);
    EXPECT_EQ(b.command, 1);
    EXPECT_EQ(b.next, 3u);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.Draw(frame, kSize, kSize, TextLayer::Interface, &b);
    Image img = ReadFramebuffer(kSize, kSize);
    const Vec4 dimmed = navy * 0.45f;
    for (auto [x, y, want] : {std::tuple{5, 5, dimmed}, std::tuple{kSize - 3, 120, dimmed},
                              std::tuple{120, 120, green}}) {
        const uint8_t* p = img.pixel(x, y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], want[k] * 255, 2) << "pixel " << x << ", " << y << " channel " << k;
    }

    // No backdrop: see-through, rounded corners on screen, a rim, part of the screen.
    UiRect rimmed = rect(screen, navy);
    rimmed.border = Vec4(0, 0, 0, 1);
    for (const UiRect& r : {rect(screen, dim), rect(screen, navy, 20), rimmed,
                            rect({0, 0, kSize, kSize - 1}, navy)}) {
        UiFrame one;
        one.commands = {r};
        EXPECT_EQ(ui.FindBackdrop(one, kSize, kSize).command, -1);
    }
    // Rounded corners off screen still cover it.
    UiFrame wide;
    wide.commands = {rect({-30, -30, kSize + 30, kSize + 30}, navy, 20)};
    EXPECT_EQ(ui.FindBackdrop(wide, kSize, kSize).command, 0);
}

}  // namespace
}  // namespace sr::present

namespace sr::present {
namespace {

// Two labels in a flat view (world x, y are the screen's -1..1): the one
// lying under a rect the interface keeps in sight (the stick's ring) is
// dimmed like a label over the player, the other is drawn at full strength.
TEST(ProjectLabelsTest, ALabelUnderTheSticksRingDims) {
    const Font font(DefaultFontPath());
    SceneView scene;
    scene.view = scene.projection = glm::mat4(1.0f);
    for (const Vec3 at : {Vec3(-0.6f, -0.6f, 0), Vec3(0.6f, 0.6f, 0)}) {
        WorldLabel l;
        l.text = at.x < 0 ? "6/10" : "$1000";
        l.position = at;
        l.worldHeight = 0.1f;
        l.panelWidth = 0.5f;
        scene.labels.push_back(l);
    }
    const PixelRect ring{40, 40, 200, 200};  // around the first at 540 x 960
    for (const bool withRing : {false, true}) {
        SCOPED_TRACE(withRing ? "ring" : "no ring");
        UiFrame out;
        Presenter::ProjectLabels(
            scene, 540, 960, font, out,
            withRing ? std::vector<PixelRect>{ring} : std::vector<PixelRect>{});
        int seen = 0;
        for (const UiCommand& c : out.commands) {
            const auto* t = std::get_if<UiText>(&c);
            if (!t) continue;
            ++seen;
            const bool dim = withRing && t->text == "6/10";
            EXPECT_FLOAT_EQ(t->color.w, dim ? kLabelOverPlayerAlpha : 1.0f) << t->text;
        }
        EXPECT_EQ(seen, 2);
    }
}

}  // namespace
}  // namespace sr::present
