// The mouse as the finger: window coordinates reach the engine's input with
// the bottom-left origin, so clicks land on the button drawn under them.

#include "present/input_bridge.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

class InputBridgeTest : public ::testing::Test {
protected:
    InputBridgeTest() {
        WorldOptions o;
        o.dataDir = data_.path();
        o.contentDir = STACKRUN_PRESENT_FIXTURES;
        o.seeded = true;
        o.screenWidth = 540;
        o.screenHeight = 960;
        world_ = std::make_unique<World>(o);
        world_->LoadSceneFile("scenes/run.json");
        world_->Step();
        world_->FindPath("Canvas/PlayButton")->GetComponent<Button>()->AddListener([this] {
            ++clicks_;
        });
    }
    // A click at window coordinates (top-left origin) on a window of half the
    // framebuffer's size, as on a high-density screen.
    void Click(double x, double y) {
        mouse_.Queue(PointerEvent::Down, x, y);
        mouse_.Deliver(*world_, 2, 2, 960);
        world_->Step();
        mouse_.Queue(PointerEvent::Move, x + 1, y);
        mouse_.Queue(PointerEvent::Up, x + 1, y);
        mouse_.Deliver(*world_, 2, 2, 960);
        world_->Step();
        world_->Step();
    }
    test::TempDir data_;
    std::unique_ptr<World> world_;
    PointerInput mouse_;
    int clicks_ = 0;
};

TEST_F(InputBridgeTest, ClickOnTheButtonPressesItAndElsewhereDoesNot) {
    // The button's centre: 270, 160 pixels from the bottom-left; the window
    // is half size with its origin at the top.
    Click(135, 400);
    EXPECT_EQ(clicks_, 1);
    Click(135, 80);  // the same height measured from the top: the sky
    EXPECT_EQ(clicks_, 1);
    Click(20, 400);  // beside the button
    EXPECT_EQ(clicks_, 1);
}

TEST_F(InputBridgeTest, MovesWithoutAPressAndStrayReleasesAreDropped) {
    mouse_.Queue(PointerEvent::Move, 135, 400);
    mouse_.Queue(PointerEvent::Up, 135, 400);
    mouse_.Deliver(*world_, 2, 2, 960);
    world_->Step();
    EXPECT_FALSE(world_->Service<InputService>().pointer().down);
    EXPECT_FALSE(mouse_.pressed());

    mouse_.Queue(PointerEvent::Down, 100, 100);
    mouse_.Queue(PointerEvent::Move, 110, 90);
    mouse_.Deliver(*world_, 2, 2, 960);
    world_->Step();
    const PointerState& p = world_->Service<InputService>().pointer();
    EXPECT_TRUE(p.down);
    EXPECT_EQ(p.position, Vec2(220, 960 - 180));
    EXPECT_EQ(clicks_, 0);
}

}  // namespace
}  // namespace sr::present
