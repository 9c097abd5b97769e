// Full-screen ads over a level being played: the ad takes the screen, the game
// stands still under it and goes on where it was once the ad closes, with the
// finger let go.

#include <gtest/gtest.h>

#include "ads/ad_pacing.h"
#include "ads/ad_triggers.h"
#include "ads/ads_initilizer.h"
#include "engine/input/touch_field.h"
#include "platform/platform.h"
#include "support/game_scene.h"

namespace sr {
namespace {

class AdsOverTheRunTest : public test::GameSceneTest {
protected:
    // The game scene with the ad networks started and ads that fill, the
    // in-play interstitial every `adAfter` seconds, the run started and the
    // finger held to the right, steering.
    void RunWithAdsAndSteer(int adAfter) {
        Platform::Get().LoadSettingsFile(world().contentDir() / "platform/rewarded_fill.json");
        // The ads objects as the start-up scene leaves them, kept into the game.
        LoadSceneJson(R"({"objects": [{"template": "templates/managers/ads.json"}]})");
        AdsInitilizer::instance->CallAdsNow();
        // Level 1 plays without interstitials by the shipped pacing; this is
        // about what an in-play one does to the run, so it may come here.
        AdPacing::instance->FirstAfterLevels = 0;
        RunSeconds(4);
        Play();
        Find("Canvas/GamePlay").GetComponent<ShowAd_InGame>()->adAfterEach = adAfter;
        Tap();
        Step();
        Down(0.5f);
        Step();
        MoveTo(0.502f);  // gently: the runner is still inside the track when the ad comes
        Step(2);
        ASSERT_TRUE(TouchField::Pressed);
    }
    bool AdShowing() { return Platform::Get().fullScreenAdShowing(); }
};

// The in-play interstitial: its 5 s on screen the runner neither runs nor is
// steered, game time stands still, and afterwards the run goes on from the
// same place with nothing held.
TEST_F(AdsOverTheRunTest, TheInPlayInterstitialPausesTheRunAndLetsGoOfTheFinger) {
    RunWithAdsAndSteer(5);
    ASSERT_TRUE(world().RunUntil([&] { return AdShowing(); }, 60 * 40));
    Step();
    const Vec3 at = player().transform().position();
    const double gameTime = world().clock().time;
    const int cash = hand().totalCash;
    ASSERT_LT(at.x, player().RampWidth - 0.5f) << "inside the track, where steering shows";
    world().RunUntil([&] { return !AdShowing(); }, 60 * 10);
    ASSERT_FALSE(AdShowing()) << "the ad closes";
    EXPECT_NEAR(world().clock().time, gameTime, 1e-6) << "game time stood still";
    EXPECT_NEAR(player().transform().position().z, at.z, 1e-4f) << "the runner waited";
    EXPECT_NEAR(player().transform().position().x, at.x, 1e-4f) << "and was not steered";
    EXPECT_EQ(hand().totalCash, cash);
    EXPECT_FALSE(TouchField::Pressed) << "the finger held before the ad is let go";
    EXPECT_EQ(TouchField::Horizontal(), 0.0f);

    // The finger that was down moves and lifts: none of it steers.
    MoveTo(0.9f);
    Step(3);
    Up();
    Step();
    EXPECT_NEAR(player().transform().position().x, at.x, 1e-3f);
    // The run goes on, and a new touch steers again.
    RunSeconds(0.5f);
    EXPECT_GT(player().transform().position().z, at.z + 1) << "running again";
    Down(0.5f);
    Step();
    MoveTo(0.4f);
    Step(3);
    EXPECT_TRUE(TouchField::Pressed);
    EXPECT_LT(player().transform().position().x, at.x - 0.05f);
}

}  // namespace
}  // namespace sr
