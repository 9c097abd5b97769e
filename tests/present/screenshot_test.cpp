// Screenshots of small scenes, checked for what a player would see: a sky
// from the ramp texture, the track in its colour, the labels and the HUD.

#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"
#include "image_checks.h"
#include "present/image.h"
#include "present/window.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

const std::filesystem::path kFixtures = STACKRUN_PRESENT_FIXTURES;

// The closest colour of the sky ramp to `c`.
int DistanceToRamp(Rgb c) {
    Image ramp = ReadPng(kFixtures / "textures/sky_ramp.png");
    int best = 1 << 30;
    for (int x = 0; x < ramp.width; ++x) {
        const uint8_t* p = ramp.pixel(x, 0);
        best = std::min(best, Distance(c, {p[0], p[1], p[2]}));
    }
    return best;
}

bool Dark(Rgb c) {
    return c.r + c.g + c.b < 300;
}
bool Gold(Rgb c) {
    return c.r > 180 && c.g > 110 && c.b < 90 && c.r > c.g;
}
bool Green(Rgb c) {
    return c.g > 150 && c.r < 120 && c.b < 140;
}

class ScreenshotTest : public ::testing::Test {
protected:
    std::unique_ptr<World> MakeWorld(const std::string& scene) {
        WorldOptions o;
        o.dataDir = data_.path();
        o.contentDir = kFixtures;
        o.seeded = true;
        o.seed = 1;
        o.screenWidth = 540;
        o.screenHeight = 960;
        auto w = std::make_unique<World>(o);
        w->LoadSceneFile(scene);
        return w;
    }
    test::TempDir data_;
};

TEST_F(ScreenshotTest, RunSceneShowsSkyTrackAndWall) {
    auto world = MakeWorld("scenes/run.json");
    auto file = data_.path() / "shots/run.png";
    Image img = TakeScreenshot(*world, {file, 5, 540, 960, {}});
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    EXPECT_GT(DistinctColours(img), 200u) << "the picture is nearly one colour";

    // Top of the picture: sky, a colour of the ramp (fog does not touch it).
    for (float x : {0.1f, 0.5f, 0.9f}) {
        Rgb sky = At(img, x, 0.01f);
        EXPECT_LT(DistanceToRamp(sky), 15)
            << "sky at x=" << x << " is " << sky.r << "," << sky.g << "," << sky.b;
    }
    // Bottom corners: the orange track (red over green over blue).
    for (float x : {0.1f, 0.9f}) {
        Rgb road = At(img, x, 0.98f);
        EXPECT_GT(road.r, road.g + 25) << "track at x=" << x;
        EXPECT_GT(road.g, road.b + 25) << "track at x=" << x;
    }
    // The gate's labels stand in front of its panels.
    EXPECT_GT(Share(img, 0.3f, 0.3f, 0.48f, 0.34f, White), 0.1) << "no \"+50\" on the left panel";
    EXPECT_GT(Share(img, 0.54f, 0.3f, 0.68f, 0.34f, White), 0.1) << "no label on the right panel";
    // The written file is the same picture.
    Image back = ReadPng(file);
    EXPECT_EQ(back.width, img.width);
    EXPECT_EQ(back.rgba, img.rgba);
}

TEST_F(ScreenshotTest, HudShowsCounterLevelLabelAndButton) {
    auto world = MakeWorld("scenes/run.json");
    Image img = TakeScreenshot(*world, {{}, 3, 540, 960, {}});
    // "LEVEL 05" at the top centre: white letters with a darker rim than the sky.
    EXPECT_GT(Share(img, 0.3f, 0.025f, 0.7f, 0.075f, White), 0.08);
    EXPECT_GT(Share(img, 0.3f, 0.025f, 0.7f, 0.075f, Dark), 0.02);
    // The coin icon of the counter, top right, and the amount beside it.
    EXPECT_GT(Share(img, 0.69f, 0.03f, 0.75f, 0.07f, Gold), 0.3);
    EXPECT_GT(Share(img, 0.77f, 0.03f, 0.96f, 0.07f, White), 0.05);
    // The green play button with its white label.
    EXPECT_GT(Share(img, 0.28f, 0.8f, 0.72f, 0.865f, Green), 0.4);
    EXPECT_GT(Share(img, 0.3f, 0.81f, 0.7f, 0.855f, White), 0.05);
    // Above the button, the scene shows through (no stray interface).
    EXPECT_LT(Share(img, 0.3f, 0.7f, 0.7f, 0.75f, Green), 0.01);
}

TEST_F(ScreenshotTest, SameWorldGivesTheSamePicture) {
    auto a = MakeWorld("scenes/run.json");
    Image first = TakeScreenshot(*a, {{}, 20, 270, 480, {}});
    auto b = MakeWorld("scenes/run.json");
    Image second = TakeScreenshot(*b, {{}, 20, 270, 480, {}});
    EXPECT_EQ(first.rgba, second.rgba);
}

// At the phone's 1080 x 1920 the 3D pass draws at most 1280 x 720's pixels and
// is stretched over the screen: halved, the picture is the one drawn at
// 540 x 960, where the scene has all its pixels (a stretch turned over, moved
// or left out would not be).
TEST_F(ScreenshotTest, BigScreenScenePassLooksAsAtFullSize) {
    auto small = MakeWorld("scenes/run.json");
    Image full = TakeScreenshot(*small, {{}, 5, 540, 960, {}});
    auto big = MakeWorld("scenes/run.json");
    Image stretched = TakeScreenshot(*big, {{}, 5, 1080, 1920, {}});
    ASSERT_EQ(stretched.width, 1080);
    double off = 0;
    int far = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x)
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int d = 0; d < 4; ++d) sum += stretched.pixel(2 * x + d % 2, 2 * y + d / 2)[k];
                const int diff = std::abs(sum / 4 - int(full.pixel(x, y)[k]));
                off += diff;
                far += diff > 60 ? 1 : 0;
            }
    const double mean = off / (540.0 * 960.0 * 3.0);
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(far, 540 * 960 * 3 / 500) << "mean difference " << mean;
}

TEST_F(ScreenshotTest, BadSizeOrFileIsReportedNotDrawn) {
    auto world = MakeWorld("scenes/run.json");
    EXPECT_THROW(TakeScreenshot(*world, {{}, 1, 0, 960, {}}), std::runtime_error);
    try {
        TakeScreenshot(*world, {"/proc/no-such-dir/shot.png", 1, 64, 64, {}});
        FAIL() << "writing under /proc should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/proc/no-such-dir/shot.png"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace sr::present
