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
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "support/finger.h"

namespace sr::test {
namespace {

class UpgradingTest : public AdsTest {
protected:
    // The ads objects and the panel on a canvas, the networks started, with
    // `coins` in the balance.
    void Open(int coins) {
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
    Step(10);
    EXPECT_GT(Find("Canvas/Upgrading/Speed").transform().localScale().x, 1.05f);
    EXPECT_TRUE(Shown("Speed/Glow"));
    RunSeconds(1);
    EXPECT_EQ(card.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(Find("Canvas/Upgrading/Speed").transform().localScale().x, 1.0f);
    EXPECT_FALSE(Shown("Speed/Glow"));
}

TEST_F(UpgradingTest, ShortCoinsAskForAVideoAndTheRewardRaisesTheLevelOnce) {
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
    watcher.SendMessage("VideoWatches");
    watcher.SendMessage("VideoWatches");
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed"), 2);
}

TEST_F(UpgradingTest, AVideoThatDoesNotPayLeavesTheLevel) {
    Configure(R"({"mediation": {"rewarded": {"rewardedOutcome": "closeEarly"}}})");
    Open(0);
    Tap("Income/VideoBtn");
    RunThroughVideo();
    EXPECT_EQ(Settings::GetInt("UpgradeIncome", 1), 1);
    EXPECT_TRUE(UpgradeEvents().empty());
}

TEST_F(UpgradingTest, AnIndexOutsideTheListIsIgnoredWithAMessage) {
    Open(5000);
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
    // A level at the top of the int range stays there.
    Open(INT_MAX);
    Settings::SetInt("UpgradeSpeed", INT_MAX);
    panel().Refresh();
    panel().BuyBtn(0);
    EXPECT_EQ(Settings::GetInt("UpgradeSpeed"), INT_MAX);
    EXPECT_EQ(GameData::Coins(), 0);
}

TEST_F(UpgradingTest, ContentNeedsANameForEveryUpgrade) {
    for (const char* entries : {R"([{"Name": ""}])", R"([{"Name": "Speed"}, {"Name": "Speed"}])"}) {
        SCOPED_TRACE(entries);
        std::string error;
        try {
            LoadSceneJson(std::string(R"({"objects": [{"name": "P", "components": [
                {"type": "Upgrading", "UpgradeButtons": )") +
                          entries + "}]}]}");
        } catch (const ContentError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find("UpgradeButtons/"), std::string::npos) << error;
        EXPECT_NE(error.find("/Name"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sr::test
