// The phone's overlays in the window: the full-screen ad covers the game,
// counts down, and its close button ends it early; touches on it never reach
// the game. Toasts show over the HUD.

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
}  // namespace sr::present
