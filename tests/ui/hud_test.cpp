// The HUD counters, the level label, sliding elements, floating labels and the
// small interface pieces, on small fixture scenes.

#include "ui/hud.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/ui/ui.h"
#include "game/data/game_data.h"
#include "support/world_fixture.h"
#include "ui/button_animation.h"
#include "ui/enable_later.h"
#include "ui/sequence_random.h"

namespace sr {
namespace {

// Builds each interface piece on a bare object in an otherwise small world and checks it by
// running time forward. Where a component reads its fields on activation, the object is switched
// off first, the component is added and filled in, and the object is then switched on. The
// counters take their numbers from the stored GameData, and the coin counter also shares the
// static UIUpdate::oldvalue, the number its roll starts from.
class HudTest : public test::WorldTest {
protected:
    Text& MakeLabel(const std::string& name) {
        GameObject& g = world().CreateObject(name);
        return g.AddComponent<Text>();
    }
};

TEST_F(HudTest, CoinCounterWaitsThenRollsForOneSecond) {
    GameData::Coins(100);
    // Equal to the stored coins, so the counter has nothing to roll when it first appears.
    UIUpdate::oldvalue = 100;
    Text& label = MakeLabel("Coins");
    GameObject& g = world().CreateObject("Counter");
    g.SetActive(false);
    auto& c = g.AddComponent<UIUpdate>();
    c.Text_ = &label;
    c.Delay = 0.5f;
    g.SetActive(true);
    EXPECT_EQ(label.text, "100");
    GameData::Coins(200);
    RunSeconds(0.5f);
    EXPECT_EQ(label.text, "100");  // still waiting
    // One second after the change: half a second of Delay and half of the roll, so the label is
    // strictly between 100 and 200.
    RunSeconds(0.5f);
    int mid = std::stoi(label.text);
    EXPECT_GT(mid, 100);
    EXPECT_LT(mid, 200);
    // Now 1.55 s after the change, just past the 0.5 s delay plus the one-second roll.
    RunSeconds(0.55f);
    EXPECT_EQ(label.text, "200");
    EXPECT_EQ(UIUpdate::oldvalue, 200);
    // From a thousand up the label is shortened: 1500 reads 1.5K.
    GameData::Coins(1500);
    RunSeconds(2);
    EXPECT_EQ(label.text, "1.5K");
}

TEST_F(HudTest, ScoreLabelStartsAtZeroAndCoinUpdateWritesBothValues) {
    Text& label = MakeLabel("Score");
    GameObject& g = world().CreateObject("Counter");
    g.SetActive(false);
    auto& c = g.AddComponent<UIUpdate>();
    c.Text_ = &label;
    c.TextType = UIUpdate::textEnum::Score;
    g.SetActive(true);
    EXPECT_EQ(label.text, "0");
    // A single call stores 500 as both the coins and the score, although this counter shows the
    // score.
    c.coinUpdate(500);
    EXPECT_EQ(GameData::Coins(), 500);
    EXPECT_EQ(GameData::Score(), 500);
    EXPECT_EQ(UIUpdate::oldvalue, 0);  // no roll was running
}

TEST_F(HudTest, LevelLabelHasALeadingZeroBelowTen) {
    struct Case {
        int visible, offset;
        std::string pre, expected;
    };
    // The number shown is the stored id plus the offset plus one: 8 with offset 1 gives 10. For
    // the largest int that is 2147483647 + 1 + 1 = 2147483649, which needs a type wider than int.
    for (const Case& k : {Case{0, 0, "", "01"}, Case{9, 0, "", "10"}, Case{8, 1, "", "10"},
                          Case{3, 0, "Level ", "Level 04"},
                          Case{2147483647, 1, "", "2147483649"}}) {  // never wraps
        GameData::VisibleLevelId(k.visible);
        Text& label = MakeLabel("L");
        GameObject& g = world().CreateObject("Level");
        g.SetActive(false);
        auto& l = g.AddComponent<LevelId_Text>();
        l.txt = &label;
        l.offset = k.offset;
        l.PreString = k.pre;
        g.SetActive(true);
        EXPECT_EQ(label.text, k.expected);
    }
}

TEST_F(HudTest, MoveUiSnapsBackToItsFirstRestingPlace) {
    GameObject& target = world().CreateObject("Target");
    target.transform().SetPosition({10, 0, 0});
    GameObject& g = world().CreateObject("Panel");
    g.SetActive(false);
    auto& m = g.AddComponent<MoveUi>();
    m.TargetPostion = &target.transform();
    // The curve runs from 0 to 1 in one second, so 1.1 s is enough to reach the target at x = 10.
    m.curve = AnimationCurve::Linear(0, 0, 1, 1);
    g.SetActive(true);
    RunSeconds(1.1f);
    EXPECT_NEAR(g.transform().position().x, 10, 0.2f);
    g.SetActive(false);
    // Switching the panel on again must start from the recorded x = 0, not from the 10 it had slid
    // to.
    g.SetActive(true);
    EXPECT_NEAR(g.transform().position().x, 0, 1e-4);  // back to the recorded place
}

TEST_F(HudTest, AnimationControllFollowUpIsCancelledByDeactivation) {
    GameObject& panel = world().CreateObject("Panel");
    GameObject& g = world().CreateObject("Close", &panel.transform());
    auto& button = g.AddComponent<Button>();
    auto& a = g.AddComponent<AnimationControll>();
    a.delay = 0.3f;
    int fired = 0;
    a.OnDelayClick.AddListener([&] { ++fired; });
    Step();  // Start hooks the button
    button.onClick.Invoke();
    // Only 0.1 s of the 0.3 s delay has passed when the object goes off, so the follow-up is still
    // pending and must be dropped.
    RunSeconds(0.1f);
    g.SetActive(false);
    RunSeconds(0.5f);
    EXPECT_EQ(fired, 0);
    g.SetActive(true);
    button.onClick.Invoke();
    RunSeconds(0.4f);
    // Exactly one: the cancelled follow-up does not come back, and the button is not hooked a
    // second time on reactivation.
    EXPECT_EQ(fired, 1);
}

TEST_F(HudTest, EnableLaterShowsItsChildAfterTheTime) {
    GameObject& g = world().CreateObject("Panel");
    GameObject& child = world().CreateObject("CloseBtn", &g.transform());
    g.SetActive(false);
    auto& e = g.AddComponent<EnableLater>();
    e.obj = &child;
    e.time = 1;
    g.SetActive(true);
    // Activating the panel hides the child, which was active when it was created.
    EXPECT_FALSE(child.activeSelf());
    RunSeconds(1.02f);
    EXPECT_TRUE(child.activeSelf());
}

TEST_F(HudTest, SequenceRandomGivesEachIndexOncePerCycle) {
    SequenceRandom s;
    s.InitilizeRandom(3);
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::vector<int> seen;
        for (int i = 0; i < 3; ++i) seen.push_back(s.getSequenceRandom());
        // The order within a cycle is random, so the draws are sorted before they are compared.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    }
    s.InitilizeRandom(3);
    int first = s.getSequenceRandom();
    s.AddIndex(false, first);  // put back: it can come out again this cycle
    std::vector<int> rest;
    // After the put-back all three indexes are available again, so three draws use up the cycle
    // and must include the returned one.
    for (int i = 0; i < 3; ++i) rest.push_back(s.getSequenceRandom());
    EXPECT_NE(std::find(rest.begin(), rest.end(), first), rest.end());
    // With true the remaining indexes are dropped, and the next draw has to refill the list.
    s.AddIndex(true, 0);
    EXPECT_TRUE(s.Rand.empty());
    s.getSequenceRandom();
    EXPECT_EQ(s.Rand.size(), 2u);  // refilled with all three, one drawn
    SequenceRandom empty;
    EXPECT_EQ(empty.getSequenceRandom(), -1);  // nothing to draw, no crash
}

}  // namespace
}  // namespace sr
