// The fail screen and the next-unlock bar, through the real templates.

#include "ads/ad_triggers.h"
#include "screens_fixture.h"

namespace sr {
namespace {

// Brings up the fail or complete screen directly, lets time pass and reads fills, sprites and
// active flags. Level data is set before the screen is shown, because the screen starts from it.
// loads() counts scene loads: it stays at 1 until a retry makes it 2. Tests that go through
// several cases call Fresh for each, so nothing carries over from the previous screen.
class FailScreenTest : public test::ScreensTest {};

TEST_F(FailScreenTest, BarDrainsAndRetryReloadsTheSameLevel) {
    // A level other than 0, so that a retry falling back to the first level would be noticed.
    GameData::LevelNo(1);
    GameData::VisibleLevelId(1);
    ShowFail();
    Image& ring = Get<Image>(std::string(kFail) + "/Ring");
    RunSeconds(2.5f);
    // Half is left after 2.5 seconds, so a full drain takes about 5.
    EXPECT_NEAR(ring.fillAmount(), 0.5f, 0.02f);
    RunSeconds(2.6f);
    // At 5.1 seconds the fill is exactly 0, not slightly below.
    EXPECT_EQ(ring.fillAmount(), 0.0f);

    Press(std::string(kFail) + "/NormalBtn");
    Step(3);
    EXPECT_EQ(loads(), 2) << "retry reloads the scene at once";
    EXPECT_EQ(GameData::LevelNo(), 1) << "the same level again";
    EXPECT_EQ(GameData::VisibleLevelId(), 1);
    EXPECT_FALSE(Find(kFail).activeSelf()) << "a fresh scene";
}

TEST_F(FailScreenTest, ReviveOnlyWhileTheFailScreenIsUp) {
    ShowFail();
    FailScreen& fail = Get<FailScreen>(kFail);
    // Reviving is the level hub's; here the screen only has to hand over.
    fail.Skip();
    Find(kFail).SetActive(false);
    // Skip is called once with the screen up and once with it hidden. The load count stays at 1,
    // so neither call reloads the level.
    fail.Skip();  // a late second reward after play went on
    EXPECT_EQ(loads(), 1);
}

class NextUnlockTest : public test::ScreensTest {
protected:
    NextUnlock& unlock() { return Get<NextUnlock>(kUnlock); }
    // The label is looked up on each call, so the text read belongs to the current scene even
    // after Fresh.
    const std::string& percent() { return Get<Text>(std::string(kUnlock) + "/Percent").text; }
    bool popUp() { return Find(std::string(kUnlock) + "/PopUp").activeSelf(); }
};

TEST_F(NextUnlockTest, BarFillsTowardTheItemAndPopsWhenFull) {
    struct Case {
        fillBarType type;
        Vec2 minMax;
        const char* icon;
        const char* endPercent;
        bool pop;
    };
    // The percentage drops its fraction, so 0.255 reads 25%, and it stops at 100% for an end of
    // 1.3. That last case fills the bar but does not pop, since its end is not exactly 1.
    const Case cases[] = {
        {fillBarType::Dice, {0.4f, 1}, "unlock_dice", "100%", true},
        {fillBarType::Chess, {0.4f, 0.8f}, "unlock_chess", "80%", false},
        {fillBarType::Basketball, {0, 0.255f}, "unlock_basketball", "25%", false},
        {fillBarType::Rullet, {0.8f, 1.3f}, "unlock_roulette", "100%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        Fresh();
        // Has to be set before ShowComplete, which starts the bar from these values.
        level(0).NextUnlock = {c.type, c.minMax};
        ShowComplete(50);
        EXPECT_TRUE(Find(kUnlock).activeSelf());
        // The bar and the logo exclude each other: exactly one of them is active.
        EXPECT_FALSE(Find("Canvas/LevelCompleteScreen/Logo").activeSelf());
        EXPECT_EQ(unlock().currentData.Bar_Type, c.type);
        for (const char* icon : {"/BG_Icon", "/Main_Icon", "/PopUp/Pop_Icon"})
            EXPECT_EQ(Get<Image>(std::string(kUnlock) + icon).sprite.name, c.icon) << icon;
        Image& fill = Get<Image>(std::string(kUnlock) + "/Main_Icon");
        EXPECT_NEAR(fill.fillAmount(), c.minMax.x, 0.01f) << "starts from MinMax.x";
        RunSeconds(1);
        // After one second the bar is still filling, so even the case that pops must not have done
        // so yet.
        EXPECT_FALSE(popUp());
        // This makes 2.1 seconds in all, enough for the fill to finish.
        RunSeconds(1.1f);
        EXPECT_EQ(percent(), c.endPercent);
        EXPECT_FLOAT_EQ(fill.fillAmount(), std::min(c.minMax.y, 1.0f));
        EXPECT_EQ(popUp(), c.pop) << "pops only when the bar ends exactly full";
    }
}

TEST_F(NextUnlockTest, LogoInsteadOfTheBar) {
    struct Case {
        const char* what;
        int visibleBefore;
        fillBarType type;
    };
    const Case cases[] = {
        {"after the last defined level", 3, fillBarType::Dice},
        {"beyond the last level", 7, fillBarType::Dice},
        {"the level unlocks nothing", 0, fillBarType::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.visibleBefore);
        // All three levels get the same data, ending exactly full. If the bar were wrongly shown
        // for Dice, the pop-up check below would catch it too.
        for (int i = 0; i < 3; ++i) level(i).NextUnlock = {c.type, {0.2f, 1}};
        ShowComplete(50);
        EXPECT_FALSE(Find(kUnlock).activeSelf());
        EXPECT_TRUE(Find("Canvas/LevelCompleteScreen/Logo").activeSelf());
        // Longer than the fill takes in the test above, so a bar running while hidden would have
        // popped by now.
        RunSeconds(2.5f);
        EXPECT_FALSE(popUp());
    }
}

TEST_F(NextUnlockTest, AnUnknownKindKeepsThePreviousIcon) {
    // Only Dice has an icon in this table, so the later request for Chess finds no entry.
    unlock().Data = {{fillBarType::Dice, Sprite("dice")}};
    unlock().Anim({fillBarType::Dice, {0, 0.5f}});
    EXPECT_EQ(unlock().currentData.Icon.name, "dice");
    unlock().Anim({fillBarType::Chess, {0, 0.5f}});
    // The kind stays Dice together with its icon: the failed lookup changes neither, so the two
    // cannot disagree.
    EXPECT_EQ(unlock().currentData.Bar_Type, fillBarType::Dice);
    EXPECT_EQ(Get<Image>(std::string(kUnlock) + "/Main_Icon").sprite.name, "dice");
}

}  // namespace
}  // namespace sr
