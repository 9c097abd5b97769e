// The complete screen's reward panels, through the real templates: what they
// show, what they pay, and when they move on to the next level.

#include <algorithm>
#include <climits>
#include <cmath>

#include "ads/ad_triggers.h"
#include "screens_fixture.h"

namespace sr {
namespace {

// Shows the complete screen for a chosen level and carried cash, then checks the reward panel's
// texts, its payment into the stored coins and the scene reload that follows. A press travels
// through input scripts and needs frames to take effect, while VideoWatched invokes the reward
// event directly and pays at once. Calling Fresh first gives a new world with known level counters
// and coins; tests without it use the scene the fixture's constructor loaded. Reloads are read
// from the scene load count, so a test takes that count after setup and compares against it.
class RewardPanelsTest : public test::ScreensTest {
protected:
    MultiRewardOnVideo& bar() { return Get<MultiRewardOnVideo>(kBar); }
    MultiReward_OnVideo& needle() { return Get<MultiReward_OnVideo>(kNeedle); }
    Button& button(const std::string& panel, const char* name) {
        return Get<Button>(panel + "/" + name);
    }
    // What a watched video does: the video button's success event.
    void VideoWatched(const std::string& panel) {
        Get<ShowRewardedAd>(panel + "/MultiBtn").OnRewarded.Invoke();
    }
};

TEST_F(RewardPanelsTest, TheLevelNumberChoosesThePanelForm) {
    struct Case {
        int visibleBefore;
        bool barShown;
    };
    // An even count before the level gives the draining bar and an odd one the needle, so levels 1
    // and 3 show the bar and levels 2 and 8 the needle.
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{7, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.visibleBefore + 1));
        Fresh(c.visibleBefore);
        ShowComplete(120);
        EXPECT_EQ(Find(kBar).activeInHierarchy(), c.barShown);
        EXPECT_EQ(Find(kNeedle).activeInHierarchy(), !c.barShown);
    }
}

TEST_F(RewardPanelsTest, DrainingBarPanelShowsBothAmountsAndDrainsOverFiveSeconds) {
    ShowComplete(120);
    // The video button offers five times the carried cash, 5 * 120 = 600, and the plain button the
    // cash itself.
    EXPECT_EQ(Get<Text>(std::string(kBar) + "/MultiBtn/Amount").text, "600");
    EXPECT_EQ(Get<Text>(std::string(kBar) + "/NormalBtn/Amount").text, "120");
    EXPECT_EQ(bar().PriceAmount, 120);
    EXPECT_FALSE(Find(std::string(kBar) + "/Banked").activeInHierarchy())
        << "nothing was banked on a level without the store";
    EXPECT_EQ(bar().value, -1);
    EXPECT_TRUE(button(kBar, "MultiBtn").interactable);
    EXPECT_TRUE(button(kBar, "NormalBtn").interactable);

    Image& fill = Get<Image>(std::string(kBar) + "/BarBack/Bar");
    RunSeconds(2.5f);
    EXPECT_NEAR(fill.fillAmount(), 0.5f, 0.02f) << "linear curve: half way after 2.5 s";
    // 5.1 s in all, just past the five seconds of draining.
    RunSeconds(2.6f);
    EXPECT_EQ(fill.fillAmount(), 0.0f);
    EXPECT_FALSE(bar().routine.running());
    RunSeconds(5);
    // The one load is the fixture's own, so no reload was started by the bar running out.
    EXPECT_EQ(loads(), 1) << "an empty bar does nothing by itself";
    EXPECT_EQ(GameData::Coins(), 0);
}

TEST_F(RewardPanelsTest, DrainingBarPanelPaysAndMovesOnAfterThreeSeconds) {
    struct Case {
        const char* what;
        bool normal, video;
        int coins;
    };
    // With both rewards the player gets the plain 120 and the full 600, together 720. Taking the
    // plain reward first does not reduce the video's.
    const Case cases[] = {
        {"normal reward", true, false, 120},
        {"video reward", false, true, 600},
        {"video watched within 3 s of the normal reward", true, true, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting with 30 coins shows that a reward is added to the stored coins and does not
        // replace them.
        Fresh(0, 30);
        ShowComplete(120);
        RunSeconds(1);
        const int before = loads();
        // Negative until something has paid; afterwards it holds the time of the first payment.
        float firstPay = -1;
        if (c.normal) {
            Press(std::string(kBar) + "/NormalBtn");
            Step(2);
            firstPay = Time::time();
            EXPECT_FALSE(button(kBar, "NormalBtn").interactable);
            EXPECT_TRUE(button(kBar, "MultiBtn").interactable) << "the video is still on offer";
            // This press must neither pay again nor disturb the countdown; the coin total further
            // down would show a second payment.
            Press(std::string(kBar) + "/NormalBtn");  // not interactable any more
            Step(2);
        }
        if (c.video) {
            RunSeconds(1);
            const float frozen = Get<Image>(std::string(kBar) + "/BarBack/Bar").fillAmount();
            VideoWatched(kBar);
            // The three seconds count from the first payment. A video watched after the plain
            // reward does not start them again.
            if (firstPay < 0) firstPay = Time::time();
            EXPECT_FALSE(button(kBar, "MultiBtn").interactable);
            EXPECT_FALSE(button(kBar, "NormalBtn").interactable);
            Step(10);
            // The values are compared exactly, since a stopped bar does not change at all in ten
            // frames.
            EXPECT_EQ(Get<Image>(std::string(kBar) + "/BarBack/Bar").fillAmount(), frozen)
                << "the bar stops when the video pays";
            VideoWatched(kBar);  // a second success event pays nothing more
        }
        EXPECT_EQ(GameData::Coins(), 30 + c.coins);
        // Waits until 2.8 s after the first payment, less the time already spent. In the case with
        // both rewards about 1.2 s have passed, which leaves about 1.6 s; 0.4 s more then goes
        // beyond the three seconds.
        RunSeconds(firstPay + 2.8f - Time::time());
        EXPECT_EQ(loads(), before) << "not before 3 s";
        RunSeconds(0.4f);
        EXPECT_GT(loads(), before) << "the scene reloads into the next level";
        EXPECT_EQ(GameData::Coins(), 30 + c.coins) << "paid once, kept across the reload";
    }
}

// A store level banks its carried cash when the store opens; its complete
// screen says so, and the banked amount counts once towards what the panel
// pays: the rewards add up to what they pay on any other level, in any order.
TEST_F(RewardPanelsTest, ABankedPayoutIsShownButPaidOnlyOnce) {
    struct Case {
        const char* what;
        int visibleBefore;  // 0: the draining bar (x5), 1: the needle (held on x3)
        bool normal, video;
        int paid;
    };
    // The first payment is lowered by the banked 120. The plain reward alone then pays 120 - 120 =
    // 0 and the bar video alone 600 - 120 = 480. When the plain reward comes first it uses up the
    // banked amount, so the video pays its full 600, or 360 on x3.
    const Case cases[] = {
        {"normal reward", 0, true, false, 0},
        {"bar video", 0, false, true, 4 * 120},
        {"normal reward, then the video", 0, true, true, 5 * 120},
        {"needle video on x3", 1, false, true, 2 * 120},
        {"needle: normal reward, then the video on x3", 1, true, true, 3 * 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.visibleBefore, 30 + 120);  // the store has banked 120
        // Set after Fresh, which loads a new GameManager, and before the screen is shown, so the
        // panel finds it when it fills in its texts.
        gm().BankedPayout = 120;
        ShowComplete(120);
        const std::string panel = c.visibleBefore == 0 ? kBar : kNeedle;
        const Text& banked = Get<Text>(panel + "/Banked");
        EXPECT_TRUE(banked.gameObject().activeInHierarchy());
        EXPECT_EQ(banked.text, "$120 ALREADY IN YOUR COINS");
        EXPECT_EQ(Get<Text>(panel + "/NormalBtn/Label").text, "Keep")
            << "the plain reward adds nothing: it keeps what is in the coins";
        if (c.visibleBefore == 0) {
            EXPECT_EQ(Get<Text>(panel + "/NormalBtn/Amount").text, "120") << "the amount shows";
        } else {
            // Holds the needle at offset 150, between 100 and 200 and so in the x3 zone. The Step
            // applies it before a button or the video event uses the multiplier.
            needle().Distance = 1;
            needle().MaxDis = 300;
            needle().Behavior = AnimationCurve::Constant(-2, 2, 150);
            Step();
        }
        if (c.normal) {
            Press(panel + "/NormalBtn");
            Step(2);
        }
        if (c.video) VideoWatched(panel);
        // For the needle video alone this is 30 + 120 + 240 = 390, the same as 30 plus three times
        // 120 on a level that banked nothing.
        EXPECT_EQ(GameData::Coins(), 30 + 120 + c.paid);
    }
}

TEST_F(RewardPanelsTest, NeedleZonesHaveStrictBorders) {
    struct Case {
        float x;
        int multiply;
    };
    // MaxDis 300: x5 below 100, x3 below 200, x2 from 200 on, either side.
    const Case cases[] = {{0, 5},      {-99, 5}, {99.99f, 5}, {100, 3}, {-100, 3}, {150, 3},
                          {199.9f, 3}, {200, 2}, {-200, 2},   {300, 2}, {450, 2}};
    for (Case c : cases) {
        EXPECT_EQ(MultiReward_OnVideo::ZoneMultiplier(c.x, 300), c.multiply) << "x = " << c.x;
    }

    // The same borders through the panel: the needle's offset decides the
    // multiplier and both texts.
    Fresh(1);
    ShowComplete(120);
    // With a Distance of 1 the curve's value is the needle's offset itself, so a constant curve
    // puts the needle at an exact x.
    needle().Distance = 1;
    needle().MaxDis = 300;
    for (Case c : {Case{-99, 5}, Case{100, 3}, Case{200, 2}}) {
        SCOPED_TRACE(c.x);
        // The curve is flat from -2 to 2, wider than the swing from -1 to 1, so the offset stays
        // the same wherever the swing stands.
        needle().Behavior = AnimationCurve::Constant(-2, 2, c.x);
        Step();
        EXPECT_FLOAT_EQ(Find(std::string(kNeedle) + "/Scale/Needle").transform().localPosition().x,
                        c.x);
        EXPECT_EQ(needle().multiply, c.multiply);
        EXPECT_EQ(Get<Text>(std::string(kNeedle) + "/MultiBtn/Times").text,
                  "X" + std::to_string(c.multiply));
        // The amounts follow the zone: 5 * 120 gives +600, 3 * 120 gives +360 and 2 * 120 gives
        // +240.
        EXPECT_EQ(Get<Text>(std::string(kNeedle) + "/MultiBtn/Amount").text,
                  "+" + std::to_string(c.multiply * 120));
    }
}

TEST_F(RewardPanelsTest, NeedleSwingsBetweenTheEnds) {
    Fresh(1);
    ShowComplete(120);
    EXPECT_EQ(needle().dir, 1);
    EXPECT_EQ(needle().PriceAmount, 120);
    // How far the swing value moves in one frame. The value may pass an end by up to this much
    // before the direction turns, so the limits below allow for it.
    const float step = 1.0f / 60 * needle().speed;
    float lo = 0, hi = 0;
    bool turnedDown = false, turnedUp = false;
    // Ten seconds of frames, during which both ends must be reached at least once.
    for (int i = 0; i < 600; ++i) {
        // The direction is taken before the frame, so that a turn made within it can be seen.
        float before = needle().dir;
        Step();
        lo = std::min(lo, needle().value);
        hi = std::max(hi, needle().value);
        if (before == 1 && needle().dir == -1) turnedDown = true;
        if (before == -1 && needle().dir == 1) turnedUp = true;
    }
    EXPECT_TRUE(turnedDown && turnedUp);
    EXPECT_GE(lo, -1 - step - 1e-4f);
    EXPECT_LE(hi, 1 + step + 1e-4f);
    const float x = Find(std::string(kNeedle) + "/Scale/Needle").transform().localPosition().x;
    EXPECT_LE(std::abs(x), needle().Distance + 1e-3f);
}

TEST_F(RewardPanelsTest, NeedleFreezesForTheVideoAndResumesWhenNoRewardComes) {
    Fresh(1);
    ShowComplete(120);
    const int base = loads();
    // Lets the needle leave its starting place before it is stopped.
    RunSeconds(0.7f);
    Press(std::string(kNeedle) + "/MultiBtn");
    Step(2);
    // A direction of 0 means the needle stands still. It must hold here, or the offset and amount
    // saved next would be those of a moving needle.
    ASSERT_EQ(needle().dir, 0);
    const float x = Find(std::string(kNeedle) + "/Scale/Needle").transform().localPosition().x;
    const std::string amount = Get<Text>(std::string(kNeedle) + "/MultiBtn/Amount").text;
    // Together with the two frames after the press this is about 2.83 s, still inside the
    // three-second hold. The next 0.3 s goes past it.
    RunSeconds(2.8f);
    EXPECT_EQ(needle().dir, 0);
    EXPECT_EQ(Find(std::string(kNeedle) + "/Scale/Needle").transform().localPosition().x, x);
    EXPECT_EQ(Get<Text>(std::string(kNeedle) + "/MultiBtn/Amount").text, amount);
    RunSeconds(0.3f);
    EXPECT_EQ(needle().dir, 1) << "swinging again 3 s after the press";
    Step(5);
    EXPECT_NE(Find(std::string(kNeedle) + "/Scale/Needle").transform().localPosition().x, x);
    EXPECT_EQ(GameData::Coins(), 0);
    // Pressing the button without getting the video's reward neither pays nor leaves the level.
    EXPECT_EQ(loads(), base);
}

TEST_F(RewardPanelsTest, NeedleVideoPaysTheZoneUnderTheNeedleOnce) {
    Fresh(1);
    ShowComplete(120);
    const int base = loads();
    needle().Distance = 1;
    needle().MaxDis = 300;
    needle().Behavior = AnimationCurve::Constant(-2, 2, 150);  // the x3 zone
    RunSeconds(0.5f);
    Press(std::string(kNeedle) + "/MultiBtn");
    RunSeconds(1);
    VideoWatched(kNeedle);
    // The second event must add nothing, so the coins stay at 3 * 120 = 360.
    VideoWatched(kNeedle);
    EXPECT_EQ(GameData::Coins(), 360);
    EXPECT_FALSE(button(kNeedle, "MultiBtn").interactable);
    EXPECT_FALSE(button(kNeedle, "NormalBtn").interactable);
    // This is about 3.5 s after the press, when the needle would have resumed, but only 2.5 s
    // after the payment, so no reload is due yet.
    RunSeconds(2.5f);
    EXPECT_EQ(needle().dir, 0) << "the reward cancelled the resume";
    EXPECT_EQ(loads(), base);
    // 3.1 s after the payment, so exactly one reload must have happened.
    RunSeconds(0.6f);
    EXPECT_EQ(loads(), base + 1);
    EXPECT_EQ(GameData::Coins(), 360);
}

TEST_F(RewardPanelsTest, NeedleNormalChoicePaysTheCarriedCash) {
    Fresh(1);
    ShowComplete(120);
    const int base = loads();
    RunSeconds(0.5f);
    Press(std::string(kNeedle) + "/NormalBtn");
    Step(2);
    // The first press has paid and switched the button off, so this one must leave the coins at
    // 120.
    Press(std::string(kNeedle) + "/NormalBtn");
    Step(2);
    EXPECT_EQ(GameData::Coins(), 120);
    EXPECT_FALSE(button(kNeedle, "NormalBtn").interactable);
    EXPECT_TRUE(button(kNeedle, "MultiBtn").interactable);
    EXPECT_NE(needle().dir, 0) << "the needle keeps swinging";
    RunSeconds(3.1f);
    EXPECT_EQ(loads(), base + 1);
    EXPECT_EQ(GameData::Coins(), 120);
}

TEST_F(RewardPanelsTest, HugeAmountsAreCappedInsteadOfWrapping) {
    GameData::Coins(INT_MAX - 10);
    ShowComplete(1'000'000'000);
    // Five times 1,000,000,000 is 5,000,000,000, more than an int holds, so the label shows the
    // largest int.
    EXPECT_EQ(Get<Text>(std::string(kBar) + "/MultiBtn/Amount").text, std::to_string(INT_MAX));
    VideoWatched(kBar);
    // The coins started 10 below the limit, so the sum has to be capped as well as the product.
    EXPECT_EQ(GameData::Coins(), INT_MAX);
    // The cap works downwards too: -3,000,000,000 lies below the smallest int.
    EXPECT_EQ(CappedProduct(-3, 1'000'000'000), INT_MIN);
    EXPECT_EQ(CappedSum(5, 7), 12);
}

}  // namespace
}  // namespace sr
