// The phone's overlays in the window: the full-screen ad covers the game,
// counts down, and its close button ends it early; touches on it never reach
// the game. Toasts show over the HUD.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/content_watch.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "platform/platform.h"
#include "present/input_bridge.h"
#include "present/present_service.h"
#include "present/window.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() {
        WorldOptions o;
        o.dataDir = data_.path();
        o.contentDir = STACKRUN_PRESENT_FIXTURES;
        o.seeded = true;
        o.screenWidth = 540;
        o.screenHeight = 960;
        world_ = std::make_unique<World>(o);
        world_->LoadSceneFile("scenes/run.json");
        run_ = std::make_unique<OffscreenRun>(*world_, 540, 960);
        run_->Frame();
        world_->FindPath("Canvas/PlayButton")->GetComponent<Button>()->AddListener([this] {
            ++gameClicks_;
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) run_->Frame();
    }
    void ShowInterstitial() {
        auto& sdk = Platform::Get().mediation();
        sdk.Initialize([] {});
        Frames(60);
        sdk.LoadInterstitial("unit");
        Frames(90);
        ASSERT_TRUE(sdk.IsInterstitialReady("unit"));
        sdk.ShowInterstitial("unit");
        Frames(2);
        ASSERT_TRUE(Platform::Get().currentFullScreenAd());
    }
    // A tap at framebuffer pixels (bottom-left origin), window at the same size.
    void Tap(float x, float y) {
        mouse_.Queue(PointerEvent::Down, x, 960 - y);
        mouse_.Deliver(*world_, 1, 1, 960);
        Frames(1);
        mouse_.Queue(PointerEvent::Up, x, 960 - y);
        mouse_.Deliver(*world_, 1, 1, 960);
        Frames(2);
    }
    test::TempDir data_;
    std::unique_ptr<World> world_;
    std::unique_ptr<OffscreenRun> run_;
    PointerInput mouse_;
    int gameClicks_ = 0;
};

TEST_F(OverlayTest, FullScreenAdCoversTheGameAndClosesEarlyOnItsButton) {
    ShowInterstitial();
    Image img = run_->Read();
    // Dark backdrop in the corners, where the scene had sky and track.
    const uint8_t* corner = img.pixel(img.width - 5, img.height - 5);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 120);

    // A tap on the game's play button goes to the ad, not to the game.
    Tap(270, 160);
    EXPECT_EQ(gameClicks_, 0);
    EXPECT_TRUE(Platform::Get().currentFullScreenAd());

    const OverlayLayout& layout = world_->Service<PresentService>().overlay();
    ASSERT_TRUE(layout.fullScreen);
    Tap((layout.closeButton.x0 + layout.closeButton.x1) / 2,
        (layout.closeButton.y0 + layout.closeButton.y1) / 2);
    EXPECT_FALSE(Platform::Get().currentFullScreenAd()) << "the close button ends the ad";
    EXPECT_EQ(gameClicks_, 0);

    // With the ad gone, the same tap reaches the game again.
    Tap(270, 160);
    EXPECT_EQ(gameClicks_, 1);
}

TEST_F(OverlayTest, ToastShowsAboveTheGameAndGoes) {
    Image before = run_->Read();
    Platform::Get().toast().Show("No video available");
    Frames(2);
    Image shown = run_->Read();
    // The pill sits at the bottom eighth of the screen, centred.
    int y = int(960 * (1 - 0.12f)) - 20, changed = 0;
    for (int x = 100; x < 440; ++x)
        if (std::memcmp(before.pixel(x, y), shown.pixel(x, y), 3) != 0) ++changed;
    EXPECT_GT(changed, 200);
    Frames(int(60 * 2.5));
    Image after = run_->Read();
    changed = 0;
    for (int x = 100; x < 440; ++x)
        if (std::memcmp(before.pixel(x, y), after.pixel(x, y), 3) != 0) ++changed;
    EXPECT_LT(changed, 20) << "the toast should be gone after its two seconds";
}

// A content mistake found while the game runs with its files watched: a card
// over the game names the file, the JSON path and the message, and goes once
// the file is saved fixed; the strip saying progress cannot be saved keeps
// clear of it.
TEST(ContentMistakeCardTest, ShowsFilePathAndMessageOverTheGameUntilTheFileIsFixed) {
    test::TempDir data, content;
    std::filesystem::copy(BuiltInContentDir(), content.path(),
                          std::filesystem::copy_options::recursive);
    WorldOptions o;
    o.dataDir = data.path();
    o.contentDir = content.path();
    o.seeded = true;
    o.screenWidth = 540;
    o.screenHeight = 960;
    World world(o);
    ContentWatcher& watcher = world.Service<ContentWatcher>();
    watcher.Watch();
    world.SetBuildList({"scenes/game.json"});
    world.LoadSceneFile("scenes/game.json", 0);
    OffscreenRun run(world, 540, 960);
    auto framesUntilReload = [&] {
        const int before = watcher.reloadCount();
        for (int i = 0; i < 120 && watcher.reloadCount() == before; ++i) run.Frame();
        run.Frame();
        return watcher.reloadCount() > before;
    };
    run.Frame();
    const Image clean = run.Read();

    const auto level = content.path() / "levels/level01.json";
    std::string good;
    {
        std::ifstream in(level, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string bad = good;
    bad.replace(bad.find("\"InitCash\""), 10, "\"InitCsh\"");
    std::ofstream(level, std::ios::binary | std::ios::trunc) << bad;
    ASSERT_TRUE(framesUntilReload());
    ASSERT_TRUE(watcher.error());

    const Image shot = run.Read();
    if (const char* dir = std::getenv("STACKRUN_SHOTS"))
        WritePng(std::filesystem::path(dir) / "content_mistake.png", shot);
    auto texts = [&] {
        std::string all;
        for (const DrawnText& t : run.drawnTexts()) all += t.text + "\n";
        return all;
    };
    EXPECT_NE(texts().find("Content mistake"), std::string::npos);
    EXPECT_NE(texts().find("levels/level01.json"), std::string::npos);
    EXPECT_NE(texts().find("/object/components/0/InitCsh"), std::string::npos);
    EXPECT_NE(texts().find("unknown field"), std::string::npos);
    // The card is dark red at the top of the screen, where the game showed before.
    const uint8_t* p = shot.pixel(270, 40);
    const uint8_t* before = clean.pixel(270, 40);
    EXPECT_GT(p[0], p[2] + 10) << "a red card";
    EXPECT_LT(p[0] + p[1] + p[2], 200) << "a dark card";
    EXPECT_NE(std::memcmp(p, before, 3), 0);

    // Progress that cannot be saved meanwhile: its strip keeps clear of the card.
    world.saveStatus().Failed("settings", "cannot create a file in /data: Not a directory");
    run.Frame();
    const OverlayLayout& layout = world.Service<PresentService>().overlay();
    const PixelRect card = layout.reloadCard, strip = layout.saveStrip;
    ASSERT_GT(card.width(), 0);
    ASSERT_GT(strip.width(), 0);
    EXPECT_TRUE(strip.y1 <= card.y0 || strip.y0 >= card.y1)
        << "strip " << strip.y0 << "-" << strip.y1 << ", card " << card.y0 << "-" << card.y1;
    EXPECT_GE(strip.y0, 0.0f);
    EXPECT_NE(texts().find("Progress cannot be saved"), std::string::npos);
    if (const char* dir = std::getenv("STACKRUN_SHOTS"))
        WritePng(std::filesystem::path(dir) / "content_mistake_unsaved.png", run.Read());
    world.saveStatus().Saved("settings");

    std::ofstream(level, std::ios::binary | std::ios::trunc) << good;
    ASSERT_TRUE(framesUntilReload());
    EXPECT_FALSE(watcher.error());
    EXPECT_EQ(texts().find("Content mistake"), std::string::npos);
    EXPECT_NE(texts().find("Reloaded level01.json"), std::string::npos);
    if (const char* dir = std::getenv("STACKRUN_SHOTS"))
        WritePng(std::filesystem::path(dir) / "content_reloaded.png", run.Read());
    for (int i = 0; i < 180; ++i) run.Frame();
    EXPECT_EQ(texts().find("Reloaded"), std::string::npos) << "the note goes after a moment";
}

}  // namespace
}  // namespace sr::present
