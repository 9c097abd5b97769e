// The facade's interstitials and banner, as the game calls them.

#include <gtest/gtest.h>

#include "ads/ad_triggers.h"
#include "ads_fixture.h"
#include "engine/ui/button.h"
#include "game/data/game_data.h"

namespace sr::test {
namespace {

// One row of the table below: the settings go in before the scene loads, the two flags act only
// once the networks have started, so those rows refuse an ad that has had time to load.
struct InterstitialCase {
    const char* name;
    const char* settings;  // before start-up
    bool offlineAfterStart;
    bool removeAds;
    // Compared whole and in order, after the Show and Loaded events are dropped; an empty list
    // means that not even a ping was sent.
    std::vector<std::string> trail;
};

// Mediation is expected only after a quick ping reply: 300 ms already counts as slow and gives the
// same trail as no answer. The request event comes after the show, and is reported even when
// neither network has an ad.
const InterstitialCase kInterstitialCases[] = {
    {"FastPingPrefersMediation",
     "{}",
     false,
     false,
     {"ping", "show:mediation:interstitial", "event:Interstitial:Request"}},
    {"FastPingSecondNetworkWhenMediationHasNone",
     R"({"mediation": {"interstitial": {"fill": false}}})",
     false,
     false,
     {"ping", "show:secondnetwork:interstitial", "event:Interstitial:Request"}},
    {"SlowPingOnlySecondNetwork",
     R"({"network": {"ping": {"replyMs": 300}}})",
     false,
     false,
     {"ping", "show:secondnetwork:interstitial", "event:Interstitial:Request"}},
    {"NoAnswerOnlySecondNetwork",
     R"({"network": {"ping": {"answers": false}}})",
     false,
     false,
     {"ping", "show:secondnetwork:interstitial", "event:Interstitial:Request"}},
    {"NothingAnywhereStillReportsTheRequest",
     R"({"mediation": {"interstitial": {"fill": false}},
         "secondNetwork": {"interstitial": {"fill": false}}})",
     false,
     false,
     {"ping", "event:Interstitial:Request"}},
    {"OfflineDoesNothing", "{}", true, false, {}},
    {"RemoveAdsDoesNothing", "{}", false, true, {}},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the struct's raw bytes.
void PrintTo(const InterstitialCase& c, std::ostream* os) {
    *os << c.name;
}

class InterstitialTest : public AdsTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialTest, ShowsFromTheChosenNetwork) {
    const InterstitialCase& c = GetParam();
    // Rows that expect no events run even without analytics. The probe inside AnalyticsReports
    // records an outcome of its own, so it has to come before ClearTrail.
    if (NeedsAnalytics(c.trail) && !AnalyticsReports())
        GTEST_SKIP() << "the analytics front ends do not report yet";
    Configure(c.settings);
    LoadAdsScene();
    StartAds();
    if (c.offlineAfterStart) Configure(R"({"network": {"reachability": "none"}})");
    if (c.removeAds) GameData::RemoveAds(1);
    // Drops the probe and everything recorded during start-up, leaving only what ShowAds causes.
    ClearTrail();
    AdsManager::ShowAds();
    // Outlasts the roughly 3 s that a connectivity check without an answer takes, which the
    // NoAnswer row depends on.
    RunSeconds(4);
    std::vector<std::string> trail;
    // rfind(prefix, 0) == 0 is a starts-with test: "event:Interstitial:Request" stays, while the
    // events of an ad loading or appearing are left out, as the rows do not list them.
    for (auto& t : Trail())
        if (t.rfind("event:Interstitial:Show", 0) != 0 &&
            t.rfind("event:Interstitial:Loaded", 0) != 0)
            trail.push_back(t);
    EXPECT_EQ(trail, c.trail);
}

// The row's name becomes the end of the test's name, so names in the table must be unique and made
// of letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Ads, InterstitialTest, ::testing::ValuesIn(kInterstitialCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, ShowAdsOnAButtonShowsOnPressAndOnAPlainObjectWhenActivated) {
    LoadAdsScene(R"({"name": "Plain", "active": false, "components": [{"type": "ShowAds"}]},
                    {"name": "Button", "components": [{"type": "Button"}, {"type": "ShowAds"}]})");
    StartAds();
    ClearTrail();
    EXPECT_TRUE(Trail("ping").empty());  // a button waits for its press

    Find("Plain").SetActive(true);
    // Time for the ping's answer and the show, but far too short for the ad to end.
    RunSeconds(0.2f);
    EXPECT_EQ(Trail("show:"), std::vector<std::string>{"show:mediation:interstitial"});
    RunSeconds(7);  // the ad ends and the interstitial reloads

    ClearTrail();
    // Runs the button's listeners directly, so the test needs no pointer input.
    Find("Button").GetComponent<Button>()->onClick.Invoke();
    RunSeconds(0.2f);
    EXPECT_EQ(Trail("show:"), std::vector<std::string>{"show:mediation:interstitial"});
}

TEST_F(AdsTest, ThePlatformSettingKeepsEveryInterstitialAwayButNotTheRewardedVideo) {
    Configure(R"({"interstitials": false})");
    LoadAdsScene(R"({"name": "Plain", "active": false, "components": [{"type": "ShowAds"}]})");
    StartAds();
    ClearTrail();
    Find("Plain").SetActive(true);
    // Both ways in are tried, the component and the facade, before the trail is checked once for
    // the two.
    AdsManager::ShowAds();
    RunSeconds(1);
    EXPECT_TRUE(Trail("show:").empty());
    // The callbacks are optional: the video has to show with neither of them given.
    AdsManager::ShowRewardedAd(nullptr, nullptr);
    RunSeconds(1);
    EXPECT_EQ(Trail("show:"), std::vector<std::string>{"show:mediation:rewarded"});
}

TEST_F(AdsTest, RewardedButtonRunsItsDesignerBoundEvents) {
    // The two inactive objects serve as flags: each bound event activates its own, so activeSelf
    // tells which event ran.
    LoadAdsScene(R"({"name": "Reward", "components": [{"type": "Button"},
                     {"type": "ShowRewardedAd",
                      "OnRewarded": [{"target": "Paid", "method": "SetActive", "arg": true}],
                      "OnFail": [{"target": "Failed", "method": "SetActive", "arg": true}]}]},
                    {"name": "Paid", "active": false}, {"name": "Failed", "active": false})");
    StartAds();
    Find("Reward").GetComponent<Button>()->onClick.Invoke();
    RunThroughVideo();
    EXPECT_TRUE(Find("Paid").activeSelf());
    EXPECT_FALSE(Find("Failed").activeSelf());

    Configure(R"({"network": {"reachability": "none"}})");
    Find("Reward").GetComponent<Button>()->onClick.Invoke();
    // No time is run after the press, so offline the failure has to arrive within the click
    // itself. Paid is still active from the first round and says nothing here.
    EXPECT_TRUE(Find("Failed").activeSelf());
}

TEST_F(AdsTest, BannerComesFromTheSecondNetworkAndHides) {
    LoadAdsScene();
    StartAds();
    AdsManager::ShowBanner();
    RunSeconds(2);
    auto banners = platform().visibleBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].network, "SecondNetwork");
    EXPECT_EQ(banners[0].unitId, "stackrun-second-banner");

    AdsManager::HideBanner();
    EXPECT_TRUE(platform().visibleBanners().empty());
    AdsManager::ShowBanner();
    // Checked without running any time: after a hide, the banner has to be back at once.
    EXPECT_EQ(platform().visibleBanners().size(), 1u);
}

TEST_F(AdsTest, BannerTriesEverySecondNetworkIdThenTheMediationBannerAndTriesAgainLater) {
    Configure(R"({"secondNetwork": {"banner": {"fill": false}}})");
    LoadAdsScene();
    StartAds();
    AdsManager::ShowBanner();
    // Lists the unit of each second-network banner creation in order; an id tried again in a later
    // round is listed again.
    auto tried = [&] {
        std::vector<std::string> units;
        for (const auto* r : platform().events().Find("secondnetwork", "bannerCreate"))
            units.push_back(r->value("unit", ""));
        return units;
    };
    RunSeconds(3.5f);  // two ids, a second each, then the mediation banner's second
    EXPECT_EQ(tried(), (std::vector<std::string>{"stackrun-second-banner",
                                                 "stackrun-second-banner-backup"}));
    auto banners = platform().visibleBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].network, "Mediation");
    EXPECT_EQ(banners[0].position, BannerPosition::TopCenter);

    // The round comes again 2 s after it failed, then 4 s, as the other
    // formats retry; meanwhile the mediation banner stays up.
    RunSeconds(1);
    // Counting from ShowBanner, the ids are tried at 0 s and 1 s and the round fails at 2 s. The
    // next begins at 4 s, so by 4.5 s there are three creations.
    EXPECT_EQ(tried().size(), 3u);
    RunSeconds(2 + 4);
    // The second round adds its other id at 5 s and fails at 6 s; after the 4 s wait a third
    // begins at 10 s, making five creations by 10.5 s.
    EXPECT_EQ(tried().size(), 5u);
    ASSERT_EQ(platform().visibleBanners().size(), 1u);
    EXPECT_EQ(platform().visibleBanners()[0].network, "Mediation");

    // Once the second network fills again, its banner takes the place.
    Configure(R"({"secondNetwork": {"banner": {"fill": true}}})");
    RunSeconds(8 + 2);
    banners = platform().visibleBanners();
    // Exactly one banner: the mediation banner must go when the second network's appears, not stay
    // up beside it.
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].network, "SecondNetwork");
    EXPECT_EQ(banners[0].unitId, "stackrun-second-banner");
}

// A low-end device never starts the mediation SDK: when the second network
// has no banner, no mediation banner is made on the SDK that never started
// (each round would fail with NotInitialized); the second network's rounds go
// on, and its banner shows once it fills.
TEST_F(AdsTest, ABannerIsNeverAskedOfAMediationSdkThatNeverStarted) {
    Configure(R"({"device": {"memoryMB": 2048}, "secondNetwork": {"banner": {"fill": false}}})");
    LoadAdsScene();
    StartAds();
    // Guards the premise: had mediation started on this device, the checks below would be testing
    // another case.
    ASSERT_FALSE(platform().mediation().IsInitialized());
    AdsManager::ShowBanner();
    RunSeconds(20);
    // Four creations are two full rounds of the two ids, so reaching them proves that a failed
    // round is followed by another.
    EXPECT_GE(platform().events().Count("secondnetwork", "bannerCreate"), 4u) << "rounds go on";
    EXPECT_EQ(platform().events().Count("mediation", "bannerCreate"), 0u);
    for (const auto* r : platform().events().Find("mediation", "loadFailed"))
        ADD_FAILURE() << r->dump();
    EXPECT_TRUE(platform().visibleBanners().empty());

    Configure(R"({"secondNetwork": {"banner": {"fill": true}}})");
    RunSeconds(20);
    auto banners = platform().visibleBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].network, "SecondNetwork");
}

TEST_F(AdsTest, ABannerAskedForBeforeTheNetworksStartShowsOnceTheyHave) {
    LoadAdsScene();
    AdsManager::ShowBanner();  // the level reset of a first launch comes first
    RunSeconds(0.5f);
    EXPECT_EQ(platform().events().Count("secondnetwork", "loadFailed"), 0u)
        << "a load before the network started fails and is never tried again";
    StartAds();
    auto banners = platform().visibleBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].network, "SecondNetwork");
    // One creation in all: the early request and the start of the networks must not each make a
    // banner.
    EXPECT_EQ(platform().events().Count("secondnetwork", "bannerCreate"), 1u);

    // Hidden while it was still on its way, it stays hidden when it loads.
    Restart();
    LoadAdsScene();
    AdsManager::ShowBanner();
    // The hide has to cancel a request that is still waiting, since no banner exists yet to be
    // hidden.
    AdsManager::HideBanner();
    StartAds();
    EXPECT_TRUE(platform().visibleBanners().empty());
}

TEST_F(AdsTest, RemoveAdsKeepsTheBannerOff) {
    LoadAdsScene();
    StartAds();
    // Set after the networks have started, so it is the ShowBanner call that must respect it; the
    // count below shows that no banner is even created.
    GameData::RemoveAds(1);
    AdsManager::ShowBanner();
    RunSeconds(2);
    EXPECT_TRUE(platform().visibleBanners().empty());
    EXPECT_EQ(platform().events().Count("secondnetwork", "bannerCreate"), 0u);
}

TEST_F(AdsTest, FacadeWithoutAdsObjectsDoesNothingAndNeverThrows) {
    // With an empty scene the facade finds no ads objects behind it. GoogleTest reports an
    // escaping exception as a failure, so the calls need no checks of their own.
    LoadSceneJson(R"({"objects": []})");
    AdsManager::ShowBanner();
    AdsManager::HideBanner();
    AdsManager::ShowAds();
    AdsManager::staticAd();
    AdsManager::MediationAd();
    RunSeconds(1);
    EXPECT_TRUE(Trail("show:").empty());
}

TEST_F(AdsTest, AppOpenAdShowsOnReturnOnlyWhenNotComingFromAnAd) {
    LoadAdsScene();
    StartAds();
    auto& fallback = *FallbackAdsController::instance;
    // Asks the mediation controller directly, passing over the facade's ping and choice of
    // network.
    MediationAdsController::instance->ShowInterstitialAd(nullptr);
    RunRealSeconds(5.05f);  // dismissed; IsFromAd comes back 0.5 s later
    // Stands in for the return to the app. At 5.05 s the ad is gone but IsFromAd is still set
    // until about 5.5 s, so no app-open ad may show.
    fallback.OnApplicationPause(false);
    EXPECT_EQ(platform().events().Count("secondnetwork", "show"), 0u);
    RunRealSeconds(0.6f);
    // At 5.65 s the flag is clear, and the same call now shows the ad. The single entry below
    // belongs to this call, as the count above was still zero.
    fallback.OnApplicationPause(false);
    EXPECT_EQ(Trail("show:secondnetwork:"), std::vector<std::string>{"show:secondnetwork:appOpen"});
}

}  // namespace
}  // namespace sr::test
