// The in-game interstitial: its interval, its countdown label and the remote
// interval taking effect on the next activation.

#include <gtest/gtest.h>

#include "ads/ad_pacing.h"
#include "ads/ad_triggers.h"
#include "ads_fixture.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"

namespace sr::test {
namespace {

class InGameAdTest : public AdsTest {
protected:
    void LoadInGame(const std::string& settings = "{}") {
        Configure(settings);
        LoadAdsScene(R"({"name": "AdTimer", "active": false, "components": [{"type": "Text"}]},
                        {"name": "InGameAds", "active": false,
                         "components": [{"type": "ShowAd_InGame", "adTimer": "AdTimer",
                                         "Timer": "AdTimer:Text"}]})");
        StartAds();
        inGame = Find("InGameAds").GetComponent<ShowAd_InGame>();
        label = Find("AdTimer").GetComponent<Text>();
    }
    // Runs `seconds` of game time (which stands still while an ad is on
    // screen), noting every change of the countdown label while its panel is
    // shown.
    void Watch(float seconds) {
        const double end = world().clock().time + seconds - 1e-6;
        for (int guard = 0; world().clock().time < end && guard < 60 * 600; ++guard) {
            Step();
            if (Find("AdTimer").activeSelf() && (texts.empty() || texts.back() != label->text))
                texts.push_back(label->text);
        }
    }
    // When (game seconds) the mediation interstitial was shown.
    std::vector<double> Shows() const { return Times("mediation", "show", "interstitial"); }
    std::vector<double> ShowsAfter(double t0) const {
        std::vector<double> out;
        for (double t : Shows())
            if (t > t0) out.push_back(std::round(t - t0));
        return out;
    }

    ShowAd_InGame* inGame = nullptr;
    Text* label = nullptr;
    std::vector<std::string> texts;
};

TEST_F(InGameAdTest, CountsDownTenSecondsBeforeEachAdAtTheInterval) {
    LoadInGame();
    const double t0 = Time::time();
    Find("InGameAds").SetActive(true);
    Watch(49.5f);
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(Find("AdTimer").activeSelf());
    Watch(11);
    // The label puts a 0 before the number whatever its length, hence 010 for ten. The countdown
    // fills the last ten seconds of the 60 s wait, so nothing may appear in the first 49.5 s.
    EXPECT_EQ(texts, (std::vector<std::string>{"010", "09", "08", "07", "06", "05", "04", "03",
                                               "02", "01", "00"}));
    EXPECT_FALSE(Find("AdTimer").activeSelf());
    Watch(61);
    EXPECT_EQ(ShowsAfter(t0), (std::vector<double>{60, 120}));
    if (AnalyticsReports()) {
        EXPECT_EQ(platform()
                      .events()
                      .Matching({{"sdk", "gameanalytics"},
                                 {"kind", "design"},
                                 {"eventId", "GameData:Ad:InGameAd_Showed"}})
                      .size(),
                  2u);
    }
}

// The play screen is a fresh object on every level, so the remote interval
// is read as it comes up, when the remote configuration is there; one that
// arrives later applies from the next activation.
TEST_F(InGameAdTest, RemoteIntervalAppliesFromActivationOnceItIsKnown) {
    LoadInGame(R"({"remoteConfig": {"readyAfter": 0, "values": {"adAfter": "30"}}})");
    platform().gameAnalytics().Initialize();
    // Gives the remote value time to arrive before the activation that reads it; t0 is taken
    // afterwards, so this pause does not count.
    RunSeconds(0.1f);
    double t0 = Time::time();
    Find("InGameAds").SetActive(true);
    Watch(61);
    EXPECT_EQ(inGame->adAfterEach, 30);
    EXPECT_EQ(ShowsAfter(t0), (std::vector<double>{30, 60}));
}

TEST_F(InGameAdTest, ARemoteIntervalArrivingLaterAppliesFromTheNextActivation) {
    LoadInGame(R"({"remoteConfig": {"readyAfter": 5, "values": {"adAfter": "30"}}})");
    platform().gameAnalytics().Initialize();
    double t0 = Time::time();
    Find("InGameAds").SetActive(true);
    Watch(10);
    EXPECT_EQ(inGame->adAfterEach, 40) << "the remote default, read before the value came";
    Watch(51);
    // The field can change while a wait is under way without shortening it: it reads 30 by now,
    // yet the one show came at 60 s.
    EXPECT_EQ(inGame->adAfterEach, 30);
    EXPECT_EQ(ShowsAfter(t0), std::vector<double>{60});

    Find("InGameAds").SetActive(false);
    t0 = Time::time();
    Find("InGameAds").SetActive(true);
    Watch(61);
    EXPECT_EQ(ShowsAfter(t0), (std::vector<double>{30, 60}));
}

TEST_F(InGameAdTest, RemoteDefaultIsFortySeconds) {
    LoadInGame();
    Find("InGameAds").SetActive(true);
    Watch(1);
    EXPECT_EQ(inGame->adAfterEach, 40);
}

TEST_F(InGameAdTest, NothingReadyMeansNoCountdownAndAFullNewWait) {
    LoadInGame(R"({"mediation": {"interstitial": {"fill": false}}})");
    Find("InGameAds").SetActive(true);
    // At 65 s both the countdown's start at 50 s and the ad's moment at 60 s have passed, so the
    // empty lists are not just a matter of stopping too early.
    Watch(65);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(Shows().empty());
}

// A bet on, or one the runner reaches before the countdown and its ad are
// over, holds the countdown back; it starts as soon as he has run on, not a
// whole interval later. A bet farther off than that holds nothing.
TEST_F(InGameAdTest, ABetHoldsTheCountdownBackUntilTheRunnerHasRunOn) {
    LoadInGame();
    float toBet = 10.5f;  // seconds of running to the next bet; 0 while one is on
    AdPacing::SecondsToBet = std::function<float()>([&] { return toBet; });
    const double t0 = Time::time();
    Find("InGameAds").SetActive(true);
    Watch(52);
    EXPECT_TRUE(texts.empty()) << "the bet would come during the countdown";
    toBet = 0;
    Watch(15);
    EXPECT_TRUE(texts.empty()) << "over the bet";
    toBet = -1;  // he has run on, and no bet is ahead
    Watch(11);
    EXPECT_EQ(texts.front(), "010");
    EXPECT_EQ(ShowsAfter(t0), (std::vector<double>{77}));

    texts.clear();
    toBet = 11.5f;  // over by the time he gets there
    Watch(60);
    EXPECT_EQ(texts.size(), 11u);
    EXPECT_EQ(ShowsAfter(t0), (std::vector<double>{77, 137}));
    AdPacing::SecondsToBet = std::function<float()>();
}

TEST_F(InGameAdTest, AnIntervalThatDoesNotParseNeverStallsTheGame) {
    LoadInGame(R"({"remoteConfig": {"readyAfter": 0, "values": {"adAfter": "soon"}},
                   "mediation": {"interstitial": {"fill": false}}})");
    platform().gameAnalytics().Initialize();
    Find("InGameAds").SetActive(true);
    Watch(1);
    EXPECT_EQ(inGame->adAfterEach, 0);
    Find("InGameAds").SetActive(false);
    Find("InGameAds").SetActive(true);  // now with an interval of 0
    const int frame = Time::frameCount();
    Watch(1);
    // With an interval of 0 the wait must still give way to the next frame; a loop that did not
    // would keep Watch from returning. Sixty frames in one second show that the game runs on
    // normally.
    EXPECT_EQ(Time::frameCount(), frame + 60);
}

// Unlike the facade's ShowAds, this timer still shows its ad at 60 s after ad removal.
TEST_F(InGameAdTest, RemoveAdsDoesNotStopIt) {
    LoadInGame();
    GameData::RemoveAds(1);
    const double t0 = Time::time();
    Find("InGameAds").SetActive(true);
    Watch(61);
    EXPECT_EQ(ShowsAfter(t0), std::vector<double>{60});
}

TEST(AdAfterText, ParsesWholeNumbersOnly) {
    struct Case {
        const char* text;
        int value;
    };
    // Outer spaces and a sign are accepted, while a fraction, trailing letters or a number too
    // large for int give 0. A caller cannot tell such a text from a real 0.
    for (const Case& c :
         {Case{"40", 40}, Case{" 30 ", 30}, Case{"+15", 15}, Case{"-5", -5}, Case{"", 0},
          Case{"30.5", 0}, Case{"abc", 0}, Case{"12abc", 0}, Case{"99999999999", 0}}) {
        EXPECT_EQ(ShowAd_InGame::ParseAdAfter(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace sr::test
