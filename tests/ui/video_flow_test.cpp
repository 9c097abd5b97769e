// Rewarded videos on the end screens, through the real ads objects and the
// platform's ad stand-ins: what a watched, a closed and a missing video pay,
// and that the screens wait for a video before moving on.

#include "ads/ads_initilizer.h"
#include "platform/platform.h"
#include "screens_fixture.h"

namespace sr {
namespace {

class VideoFlowTest : public test::ScreensTest {
protected:
    // The example settings: both networks fill, videos last 5 s.
    void StartAds(const std::string& overrides = "") {
        Platform::Get().LoadSettingsFile(world().contentDir() / "platform/rewarded_fill.json");
        if (!overrides.empty()) Platform::Get().Configure(std::string_view(overrides));
        ASSERT_TRUE(AdsInitilizer::instance);
        AdsInitilizer::instance->CallAdsNow();
        RunSeconds(4);
    }
    bool AdShowing() { return Platform::Get().fullScreenAdShowing(); }
    // Presses the button and runs until its video has come and gone.
    void WatchVideo(const std::string& button) {
        Press(button);
        ASSERT_TRUE(world().RunUntil([&] { return AdShowing(); }, 240)) << "no video came up";
        ASSERT_TRUE(world().RunUntil([&] { return !AdShowing(); }, 1200));
        Step(2);  // the reward's callback
    }
    float NeedleX() {
        return Find(std::string(kNeedle) + "/Scale/Needle").transform().localPosition().x;
    }
    MultiReward_OnVideo& needle() { return Get<MultiReward_OnVideo>(kNeedle); }
};

TEST_F(VideoFlowTest, AWatchedVideoPaysFiveTimesAndTheScreenMovesOnAfterIt) {
    StartAds();
    ShowComplete(120);
    const int base = loads();
    WatchVideo(std::string(kBar) + "/MultiBtn");
    EXPECT_EQ(GameData::Coins(), 600);
    RunSeconds(2.8f);
    EXPECT_EQ(loads(), base);
    RunSeconds(0.4f);
    EXPECT_EQ(loads(), base + 1);
    EXPECT_EQ(GameData::Coins(), 600);
}

TEST_F(VideoFlowTest, AVideoStartedAfterTheNormalRewardIsStillPaid) {
    StartAds();
    ShowComplete(120);
    const int base = loads();
    Press(std::string(kBar) + "/NormalBtn");
    RunSeconds(1);
    EXPECT_EQ(GameData::Coins(), 120);
    // The 5 s video runs past the 3 s the screen had left: it waits.
    WatchVideo(std::string(kBar) + "/MultiBtn");
    EXPECT_EQ(loads(), base) << "the screen waited for the video";
    EXPECT_EQ(GameData::Coins(), 720);
    RunSeconds(3.1f);
    EXPECT_EQ(loads(), base + 1);
}

TEST_F(VideoFlowTest, TheNeedleStaysWhereThePlayerStoppedItWhileTheVideoPlays) {
    StartAds();
    GameData::VisibleLevelId(1);
    LoadFixture();
    ShowComplete(120);
    RunSeconds(0.4f);
    Press(std::string(kNeedle) + "/MultiBtn");
    Step(2);
    const float x = NeedleX();
    const int shown = needle().multiply;
    ASSERT_TRUE(world().RunUntil([&] { return AdShowing(); }, 240));
    ASSERT_TRUE(world().RunUntil([&] { return !AdShowing(); }, 1200));
    EXPECT_EQ(NeedleX(), x) << "frozen for the whole 5 s video";
    Step(2);
    EXPECT_EQ(GameData::Coins(), shown * 120);
    EXPECT_EQ(needle().dir, 0);
    RunSeconds(3.1f);
    EXPECT_EQ(GameData::Coins(), shown * 120);
}

TEST_F(VideoFlowTest, NoVideoOrAClosedOneLetsTheNeedleSwingAgain) {
    struct Case {
        const char* what;
        const char* settings;
        bool adShown;
    };
    const Case cases[] = {
        {"closed early",
         R"({"mediation": {"rewarded": {"rewardedOutcome": "closeEarly", "closeAfter": 2}},
                              "secondNetwork": {"rewarded": {"rewardedOutcome": "closeEarly", "closeAfter": 2}}})",
         true},
        {"no video to be had", R"({"mediation": {"rewarded": {"fill": false}},
                                    "secondNetwork": {"rewarded": {"fill": false}}})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(1);
        StartAds(c.settings);
        ShowComplete(120);
        const int base = loads();
        RunSeconds(0.4f);
        Press(std::string(kNeedle) + "/MultiBtn");
        Step(2);
        ASSERT_EQ(needle().dir, 0);
        float behindAd = 0;
        float t = 0;
        while (needle().dir == 0 && t < 10) {
            Step();
            t += 1.0f / 60;
            if (AdShowing()) behindAd += 1.0f / 60;
        }
        EXPECT_EQ(needle().dir, 1);
        EXPECT_EQ(behindAd > 0, c.adShown);
        // 3 s of play after the press, not counting time behind the video.
        EXPECT_NEAR(t - behindAd, 3, 0.1f);
        EXPECT_EQ(GameData::Coins(), 0);
        RunSeconds(4);
        EXPECT_EQ(loads(), base) << "nothing moves the screen on by itself";
    }
}

}  // namespace
}  // namespace sr
