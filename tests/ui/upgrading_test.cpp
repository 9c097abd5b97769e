// The upgrade panel of the main menu, with the real panel template and the
// real ads objects: buying with coins, buying by video (once per video), the
// buttons' state, the level-up pop, bad indexes, damaged levels and content
// checks.

#include "store/upgrading.h"

#include <gtest/gtest.h>

#include <string>

#include "ads/ads_fixture.h"
#include "engine/anim/animator.h"
#include "engine/input/input_script.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "support/finger.h"

namespace sr::test {
namespace {

// Runs the upgrade panel together with the real ads objects and checks stored levels, the coin
// balance, labels and recorded analytics events. An upgrade at level n costs n x 1000 coins; when
// the balance falls short, the video button takes the place of the coins button and the level
// rises once the reward arrives. Levels and balance should be stored before Open, because the
// panel reads them as it comes up; a level changed later needs Refresh. Tap schedules a press and
// runs the frames that play it.
class UpgradingTest : public AdsTest {
protected:
    // The ads objects and the panel on a canvas, the networks started, with
    // `coins` in the balance.
    void Open(int coins) {
        // Set before the scene loads, so the panel chooses its buttons from this balance.
        GameData::Coins(coins);
        LoadAdsScene(R"({"name": "Canvas", "components": [
              {"type": "Canvas", "referenceResolution": [1080, 1920]}, {"type": "RectTransform"}],
            "children": [{"template": "templates/ui/upgrade_panel.json", "name": "Upgrading"}]})");
        StartAds();
    }
    Upgrading& panel() { return *Find("Canvas/Upgrading").GetComponent<Upgrading>(); }
    UpgradeThing& entry(int i) { return panel().UpgradeButtons[size_t(i)]; }
    std::string Label(const std::string& path) {
        return Find("Canvas/Upgrading/" + path).GetComponent<Text>()->text;
    }
    bool Shown(const std::string& path) {
        return Find("Canvas/Upgrading/" + path).activeInHierarchy();
    }
    // Taps a button as a player would.
    void Tap(const std::string& path) {
        Finger(world()).PressAt("Canvas/Upgrading/" + path);
        Step(3);
    }
    std::vector<std::string> UpgradeEvents() {
        std::vector<std::string> out;
        // Other design events are filtered out, so tests can compare the whole list and notice a
        // duplicate.
        for (auto* e : platform().events().Find("gameanalytics", "design")) {
            const std::string id = (*e)["eventId"].get<std::string>();
            if (id.find("Upgrade") != std::string::npos) out.push_back(id);
        }
        return out;
    }
};

TEST_F(UpgradingTest, ThreeUpgradesShowTheirLevelsAndPrices) {
    Settings::SetInt("UpgradeIncome", 3);
    Open(2500);
    ASSERT_GE(panel().UpgradeButtons.size(), 3u);
    // Nothing is stored for Speed, which counts as level 1: the price is 1 x 1000, within the
    // balance of 2500.
    EXPECT_EQ(Label("Speed/Level"), "Lvl.1");
    EXPECT_EQ(Label("Speed/CoinsBtn/Price"), "1000");
    EXPECT_TRUE(Shown("Speed/CoinsBtn"));
    EXPECT_FALSE(Shown("Speed/VideoBtn"));
    // Level 3 costs 3000: more than the balance, so the video is offered.
    EXPECT_EQ(Label("Income/Level"), "Lvl.3");
    EXPECT_EQ(Label("Income/CoinsBtn/Price"), "3000");
    EXPECT_FALSE(Shown("Income/CoinsBtn"));
    EXPECT_TRUE(Shown("Income/VideoBtn"));
}

TEST_F(UpgradingTest, ExactlyThePriceBuysWithCoinsAndEveryEntryRechecksItsButtons) {
    // The balance equals the price, so the purchase must go through and leave 0. From then on no
    // upgrade is affordable, and the other two cards must change their buttons although they were
    // not tapped.
    Open(1000);
    Tap("Speed/CoinsBtn");
    EXPECT_EQ(GameData::Coins(), 0);
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed"), 2);
    EXPECT_EQ(Label("Speed/Level"), "Lvl.2");
    EXPECT_EQ(Label("Speed/CoinsBtn/Price"), "2000");
    for (const char* name : {"Speed", "Income", "Style"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Shown(std::string(name) + "/CoinsBtn"));
        EXPECT_TRUE(Shown(std::string(name) + "/VideoBtn"));
    }
    EXPECT_EQ(UpgradeEvents(), std::vector<std::string>{"GameData:Upgrade:Speed:Coins"});

    // The card pops and glows, then settles back.
    Animator& card = *Find("Canvas/Upgrading/Speed").GetComponent<Animator>();
    EXPECT_EQ(card.currentStateName(), "lvlup");
    // Ten frames in, the card is in the middle of its pop and larger than normal.
    Step(10);
    EXPECT_GT(Find("Canvas/Upgrading/Speed").transform().localScale().x, 1.05f);
    EXPECT_TRUE(Shown("Speed/Glow"));
    RunSeconds(1);
    EXPECT_EQ(card.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(Find("Canvas/Upgrading/Speed").transform().localScale().x, 1.0f);
    EXPECT_FALSE(Shown("Speed/Glow"));
}

TEST_F(UpgradingTest, ShortCoinsAskForAVideoAndTheRewardRaisesTheLevelOnce) {
    // One coin short of the first price.
    Open(999);
    ASSERT_TRUE(Shown("Speed/VideoBtn"));
    Tap("Speed/VideoBtn");
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed", 1), 1) << "nothing before the reward";
    RunThroughVideo();
    EXPECT_EQ(Trail("show:").size(), 1u);
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed"), 2);
    EXPECT_EQ(GameData::Coins(), 999) << "a video costs no coins";
    EXPECT_EQ(Label("Speed/Level"), "Lvl.2");
    EXPECT_EQ(UpgradeEvents(), std::vector<std::string>{"GameData:Upgrade:Speed:Video"});

    // A late or repeated reward message grants nothing more.
    GameObject& watcher = WatchRewardedVideoAd::instance->gameObject();
    // The messages go straight to the watcher without an ad. The reward for this purchase has been
    // used up, so the level must stay at 2.
    watcher.SendMessage("VideoWatches");
    watcher.SendMessage("VideoWatches");
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed"), 2);
}

TEST_F(UpgradingTest, AVideoThatDoesNotPayLeavesTheLevel) {
    // Configured before Open, which starts the networks; the ad is then closed early and gives no
    // reward.
    Configure(R"({"mediation": {"rewarded": {"rewardedOutcome": "closeEarly"}}})");
    Open(0);
    Tap("Income/VideoBtn");
    RunThroughVideo();
    EXPECT_EQ(Settings::GetInt("UpgradeIncome", 1), 1);
    EXPECT_TRUE(UpgradeEvents().empty());
}

TEST_F(UpgradingTest, AnIndexOutsideTheListIsIgnoredWithAMessage) {
    Open(5000);
    // The values sit just below the list, just past its three entries and far outside it.
    for (int index : {-1, 3, 1000}) {
        SCOPED_TRACE(index);
        panel().BuyBtn(index);
        EXPECT_EQ(GameData::Coins(), 5000);
        const std::string& last = Debug::Lines().back();
        EXPECT_NE(last.find("BuyBtn(" + std::to_string(index) + ") names no upgrade"),
                  std::string::npos)
            << last;
    }
    EXPECT_TRUE(UpgradeEvents().empty());
}

TEST_F(UpgradingTest, DamagedOrHugeLevelsNeverMakeAPurchasePayCoins) {
    struct Case {
        int stored;
        int level, price;
    };
    for (const Case& c : {Case{0, 1, 1000}, Case{-7, 1, 1000}, Case{2147483, 2147483, 2147483000},
                          Case{3000000, 3000000, INT_MAX}}) {
        SCOPED_TRACE(c.stored);
        UpgradeThing u;
        u.Name = "Speed";
        Settings::SetInt("UpgradeSpeed", c.stored);
        EXPECT_EQ(u.currentLvl(), c.level);
        EXPECT_EQ(u.UpgradeForCoins(), c.price);
    }
    // A level at the top of the int range stays there. The shipped cards
    // stop at their highest level, so such a level (far past it) buys
    // nothing and takes no coins.
    Open(INT_MAX);
    Settings::SetInt("UpgradeSpeed", INT_MAX);
    panel().Refresh();
    panel().BuyBtn(0);
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed"), INT_MAX);
    EXPECT_EQ(GameData::Coins(), INT_MAX);
}

// The shipped cards: each level's effect on the card, read back by the game
// through UpgradeEffect, up to the highest level, where the price reads MAX
// and a tap neither takes coins nor asks for a video. Below the top a card
// says what buying brings (owned -> next, or only the next at level 1, which
// owns nothing yet), so the price under it reads as the price of that step;
// at the top it says what is owned.
TEST_F(UpgradingTest, CardsShowTheirLevelsEffectUpToTheTopLevel) {
    struct Case {
        const char* name;
        int level;
        const char* card;
        const char* effect;
        float value;
    };
    for (const Case& c :
         {Case{"Speed", 1, "next +10 % walk speed", "WalkSpeed", 0},
          Case{"Speed", 2, "+10 \xE2\x86\x92 +20 % walk speed", "WalkSpeed", 10},
          Case{"Income", 5, "+40 \xE2\x86\x92 +50 % payout", "Payout", 40},
          Case{"Style", 3, "+10 \xE2\x86\x92 +15 coins/customer", "CustomerPay", 10},
          Case{"Style", 9, "+40 \xE2\x86\x92 +50 coins/customer", "CustomerPay", 40},
          Case{"Style", 10, "+50 coins/customer", "CustomerPay", 50},
          Case{"Style", 99, "+50 coins/customer", "CustomerPay", 50}}) {
        SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(c.level));
        Settings::SetInt(std::string("Upgrade") + c.name, c.level);
        Open(0);
        EXPECT_EQ(Label(std::string(c.name) + "/Effect"), c.card);
        EXPECT_FLOAT_EQ(UpgradeEffect(c.effect), c.value);
        Settings::SetInt(std::string("Upgrade") + c.name, 1);
    }
    EXPECT_FLOAT_EQ(WalkSpeedFactor(), 1.0f);

    // A finished upgrade's button reads as done: greyed and not pressable,
    // "MAX" in its middle with no coin beside it; a price has its coin.
    auto expectDone = [&](bool done) {
        EXPECT_EQ(Label("Income/CoinsBtn/Price"), done ? "MAX" : "9000");
        EXPECT_EQ(Find("Canvas/Upgrading/Income/CoinsBtn").GetComponent<Button>()->interactable,
                  !done);
        EXPECT_EQ(Shown("Income/CoinsBtn/CoinIcon"), !done);
        const float x = Find("Canvas/Upgrading/Income/CoinsBtn/Price")
                            .GetComponent<RectTransform>()
                            ->anchoredPosition.x;
        if (done)
            EXPECT_FLOAT_EQ(x, 0) << "MAX in the button's middle";
        else
            EXPECT_GT(x, 0) << "the price beside its coin";
    };
    Settings::SetInt("UpgradeIncome", 10);
    Open(50000);
    expectDone(true);
    EXPECT_EQ(Label("Income/Level"), "Lvl.10");
    EXPECT_TRUE(Shown("Income/CoinsBtn"));
    EXPECT_FALSE(Shown("Income/VideoBtn"));
    Tap("Income/CoinsBtn");
    EXPECT_EQ(GameData::Coins(), 50000);
    EXPECT_EQ(Settings::GetInt("UpgradeIncome"), 10);
    // Level 9 buys the last level for 9000.
    Settings::SetInt("UpgradeIncome", 9);
    panel().Refresh();
    expectDone(false);
    Tap("Income/CoinsBtn");
    EXPECT_EQ(GameData::Coins(), 41000);
    EXPECT_EQ(Label("Income/Effect"), "+90 % payout");
    expectDone(true);
}

TEST_F(UpgradingTest, ContentNeedsANameForEveryUpgrade) {
    // Names have to be present and different, since two entries called "Speed" would share one
    // stored level.
    for (const char* entries : {R"([{"Name": ""}])", R"([{"Name": "Speed"}, {"Name": "Speed"}])"}) {
        SCOPED_TRACE(entries);
        // Stays empty when loading throws nothing, so the checks below fail in that case too.
        std::string error;
        try {
            LoadSceneJson(std::string(R"({"objects": [{"name": "P", "components": [
                {"type": "Upgrading", "UpgradeButtons": )") +
                          entries + "}]}]}");
        } catch (const ContentError& e) {
            error = e.what();
        }
        // The message has to lead to the offending entry, naming both the list and the field.
        EXPECT_NE(error.find("UpgradeButtons/"), std::string::npos) << error;
        EXPECT_NE(error.find("/Name"), std::string::npos) << error;
    }
}

TEST_F(UpgradingTest, ContentNeedsAKnownEffectWithStepsFromZeroThatNeverFall) {
    struct Case {
        const char* entry;
        const char* where;
        const char* what;
    };
    for (const Case& c : {
             Case{R"({"Name": "A", "Effect": "Jump", "Steps": [0, 1]})", "/Effect", "Jump"},
             Case{R"({"Name": "A", "Effect": "Payout"})", "/Steps", "one per level"},
             Case{R"({"Name": "A", "Effect": "Payout", "Steps": [5, 10]})", "/Steps", "must be 0"},
             Case{R"({"Name": "A", "Effect": "Payout", "Steps": [0, 10, 5]})", "/Steps/2",
                  "5 after 10"},
         }) {
        SCOPED_TRACE(c.entry);
        std::string error;
        try {
            LoadSceneJson(std::string(R"({"objects": [{"name": "P", "components": [
                {"type": "Upgrading", "UpgradeButtons": [)") +
                          c.entry + "]}]}]}");
        } catch (const ContentError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(std::string("UpgradeButtons/0") + c.where), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sr::test
