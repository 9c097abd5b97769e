// The rewarded video as the game asks for it: which network plays it, which
// callback runs, which message shows and what reaches the analytics, in order.

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "game/data/game_data.h"

namespace sr::test {
namespace {

// One row of the network choice table: the conditions a request meets, and everything it must
// leave behind.
struct ChoiceCase {
    // Names the generated test, so it has to be unique and made of letters, digits or underscores.
    // The test also recognizes the offline row by it.
    const char* name;
    const char* settings;  // platform settings over the defaults, before start-up
    bool familyMode;
    const char* shownBy;  // "" when nothing plays
    int paid, failed;
    // Compared whole and in order, so an extra, missing or swapped entry fails the row.
    std::vector<std::string> trail;  // right after the request, before the video ends
};

// A 60 ms reply lets the mediation be asked first, with the second network as its fallback. A
// reply of 300 ms, or none, goes straight to the second network, so those rows hold no "outcome:"
// entries. Family mode also passes the mediation by, unless the remote switch "showAds" is on. The
// offline row fails before any ping is sent.
const ChoiceCase kChoiceCases[] = {
    {"Offline", "", false, "", 0, 1, {"toast:Sorry,No Internet Connection"}},
    {"FastPingMediationReady",
     R"({"network": {"ping": {"replyMs": 60}}})",
     false,
     "mediation",
     1,
     0,
     {"ping", "outcome:MaxRewardedRequested", "show:mediation:rewarded", "outcome:MaxRewardedShow",
      "event:RewardedVideo:Request", "event:RewardedVideo:Show", "event:RewardedVideo:Loaded"}},
    {"FastPingOnlySecondNetwork",
     R"({"network": {"ping": {"replyMs": 60}}, "mediation": {"rewarded": {"fill": false}}})",
     false,
     "secondnetwork",
     1,
     0,
     {"ping", "outcome:MaxRewardedRequested", "outcome:MaxRewardedFailed",
      "show:secondnetwork:rewarded", "outcome:NovadRewardedShow", "event:RewardedVideo:Request"}},
    {"SlowPingUsesSecondNetwork",
     R"({"network": {"ping": {"replyMs": 300}}})",
     false,
     "secondnetwork",
     1,
     0,
     {"ping", "show:secondnetwork:rewarded"}},
    {"SlowPingNothingOnSecondNetwork",
     R"({"network": {"ping": {"replyMs": 300}}, "secondNetwork": {"rewarded": {"fill": false}}})",
     false,
     "",
     0,
     1,
     {"ping", "toast:Sorry,No Video Available"}},
    {"NoAnswerUsesSecondNetwork",
     R"({"network": {"ping": {"answers": false}}})",
     false,
     "secondnetwork",
     1,
     0,
     {"ping", "show:secondnetwork:rewarded"}},
    {"FamilyModeWithoutRemoteSwitch",
     R"({"network": {"ping": {"replyMs": 60}}})",
     true,
     "secondnetwork",
     1,
     0,
     {"ping", "show:secondnetwork:rewarded", "event:RewardedVideo:Request"}},
    {"FamilyModeWithRemoteSwitch",
     R"({"network": {"ping": {"replyMs": 60}}, "remoteSettings": {"showAds": true}})",
     true,
     "mediation",
     1,
     0,
     {"ping", "outcome:MaxRewardedRequested", "show:mediation:rewarded", "outcome:MaxRewardedShow",
      "event:RewardedVideo:Request", "event:RewardedVideo:Show", "event:RewardedVideo:Loaded"}},
    {"NothingReadyAnywhere",
     R"({"mediation": {"rewarded": {"fill": false}}, "secondNetwork": {"rewarded": {"fill": false}}})",
     false,
     "",
     0,
     1,
     {"ping", "outcome:MaxRewardedRequested", "outcome:MaxRewardedFailed",
      "outcome:NovadRewardedFailed", "toast:Sorry,No Video Available",
      "event:RewardedVideo:Request"}},
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class NetworkChoiceTest : public AdsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(NetworkChoiceTest, PlaysFromTheChosenNetworkAndRunsOneCallback) {
    const ChoiceCase& c = GetParam();
    // Rows whose trail holds no analytics entries still run when the front ends do not report.
    if (NeedsAnalytics(c.trail) && !AnalyticsReports())
        GTEST_SKIP() << "the analytics front ends do not report yet";
    // This depends on the row's exact name. Under another name the row would pass its empty
    // settings text to Configure and never go offline.
    const bool offline = std::string(c.name) == "Offline";
    if (!offline) Configure(c.settings);
    LoadAdsScene();
    // Set between loading and starting: the instance comes with the scene, and the mode has to be
    // in place before the networks start.
    AssignAdIds::instance->IsForFamily = c.familyMode;
    StartAds();
    // Airplane mode comes after start-up, when both networks have their videos.
    if (offline) Configure(R"({"network": {"reachability": "none"}})");
    ClearTrail();

    RequestReward();
    // Long enough for the slowest check, yet short enough that a video is still playing. Once it
    // ends, a mediation video adds its "RewardReceived" event and the trail would no longer match.
    RunRealSeconds(4);  // the check, with no answer at most about 3 s
    EXPECT_EQ(Trail(), c.trail);

    RunThroughVideo();
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(failed, c.failed);
    // Read again after the video, so a second one started later would show up as an extra entry.
    std::vector<std::string> shows = Trail("show:");
    // Tests the first character: it is the terminating zero, and so false, for the rows where
    // nothing plays.
    if (*c.shownBy) {
        EXPECT_EQ(shows, std::vector<std::string>{std::string("show:") + c.shownBy + ":rewarded"});
    } else {
        EXPECT_TRUE(shows.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ads, NetworkChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, MediationVideoReportsEveryStepAndPaysOnce) {
    if (!AnalyticsReports()) GTEST_SKIP() << "the analytics front ends do not report yet";
    LoadAdsScene();
    StartAds();
    ClearTrail();
    RequestReward();
    RunThroughVideo();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 0);
    // Filtering by "event:" leaves out the ping, outcome and show entries between these. The last
    // event belongs to the end of the video, which is why the table rows stop at "Loaded".
    EXPECT_EQ(Trail("event:"),
              (std::vector<std::string>{"event:RewardedVideo:Request", "event:RewardedVideo:Show",
                                        "event:RewardedVideo:Loaded",
                                        "event:RewardedVideo:RewardReceived"}));
}

TEST_F(AdsTest, VideoClosedBeforeTheRewardRunsNoCallback) {
    // The second settings leave the mediation without a video, so the request falls through and
    // the early close is tried on the second network too.
    for (const char* settings :
         {R"({"mediation": {"rewarded": {"rewardedOutcome": "closeEarly"}}})",
          R"({"mediation": {"rewarded": {"fill": false}},
              "secondNetwork": {"rewarded": {"rewardedOutcome": "closeEarly"}}})"}) {
        SCOPED_TRACE(settings);
        Restart();
        Configure(settings);
        paid = failed = 0;
        LoadAdsScene();
        StartAds();
        RequestReward();
        RunThroughVideo();
        // Shows that a video did play; without this the two zeros below would also hold if nothing
        // had been shown.
        EXPECT_EQ(Trail("show:").size(), 1u);
        EXPECT_EQ(paid, 0);
        EXPECT_EQ(failed, 0);
    }
}

TEST_F(AdsTest, TwoRequestsInOneCheckPlayOneVideoForTheLaterCallbacks) {
    LoadAdsScene();
    StartAds();
    ClearTrail();
    int firstPaid = 0, firstFailed = 0;
    // The callbacks hold references to the two locals, which therefore have to outlive the
    // request.
    AdsManager::ShowRewardedAd([&] { ++firstPaid; }, [&] { ++firstFailed; });
    RequestReward();  // before the first check has answered
    RunThroughVideo();
    // A single ping shows that the second request joins the check already running instead of
    // starting its own.
    EXPECT_EQ(Trail("ping"), std::vector<std::string>{"ping"});
    EXPECT_EQ(Trail("show:"), std::vector<std::string>{"show:mediation:rewarded"});
    // The later request replaces the callbacks of the first, which then hears neither success nor
    // failure.
    EXPECT_EQ(firstPaid + firstFailed, 0);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 0);
}

// An ad network that reports the reward late or twice pays nothing more: the
// request's callbacks are spent once one of them has run.
TEST_F(AdsTest, LateOrRepeatedRewardMessagesPayOnce) {
    LoadAdsScene();
    StartAds();
    RequestReward();
    RunThroughVideo();
    ASSERT_EQ(paid, 1);
    // The messages below are sent by method name to the object that holds the watcher, standing in
    // for a network that reports again after the request is over.
    GameObject& watcher = WatchRewardedVideoAd::instance->gameObject();
    watcher.SendMessage("VideoWatches");
    watcher.SendMessage("VideoWatches");
    watcher.SendMessage("RewardedVideoFailed");
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 0);

    // A failed request is spent too: a reward arriving after it pays nothing.
    Configure(R"({"network": {"reachability": "none"}})");
    RequestReward();
    // No time is run in between: being offline fails the request within the call itself. Stopping
    // here matters, because the next check needs a request that has really failed.
    ASSERT_EQ(failed, 1);
    watcher.SendMessage("VideoWatches");
    EXPECT_EQ(paid, 1);

    // The next request pays again.
    Configure(R"({"network": {"reachability": "wifi"}})");
    RequestReward();
    RunThroughVideo();
    // The count runs through the whole test: one from the first request, one from this, and none
    // from the five repeated messages or the failed request.
    EXPECT_EQ(paid, 2);
}

TEST_F(AdsTest, SecondNetworkVideoThatCannotShowRunsTheFailureCallback) {
    // The slow ping leads straight to the second network, whose video is loaded but fails on
    // display. That failure comes later than "nothing available", and still has to reach the
    // callback.
    Configure(R"({"network": {"ping": {"replyMs": 300}},
                  "secondNetwork": {"rewarded": {"displayFails": true}}})");
    LoadAdsScene();
    StartAds();
    RequestReward();
    RunThroughVideo();
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(failed, 1);
}

TEST_F(AdsTest, RemoveAdsLeavesRewardedVideosOn) {
    LoadAdsScene();
    StartAds();
    GameData::RemoveAds(1);
    RequestReward();
    RunThroughVideo();
    EXPECT_EQ(paid, 1);
}

TEST_F(AdsTest, WithoutTheAdsObjectsARewardedRequestFailsWithAMessage) {
    LoadSceneJson(R"({"objects": []})");
    RequestReward();
    // Checked without running any time, so the failure has to come within the call when the scene
    // has no ads objects.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Trail("toast:"), std::vector<std::string>{"toast:Sorry,No Video Available"});
}

TEST_F(AdsTest, UpgradeWithoutFailureCallbackShowsOnlyTheMessage) {
    Configure(R"({"mediation": {"rewarded": {"fill": false}},
                  "secondNetwork": {"rewarded": {"fill": false}}})");
    LoadAdsScene();
    StartAds();
    bool bought = false;
    // A null failure callback is allowed: the request must get through its failure without calling
    // it, and the message still appears.
    AdsManager::ShowRewardedAd([&] { bought = true; }, nullptr);
    RunThroughVideo();
    EXPECT_FALSE(bought);
    EXPECT_EQ(Trail("toast:"), std::vector<std::string>{"toast:Sorry,No Video Available"});
}

// The two platform settings files the headless runs use.
TEST_F(AdsTest, ExamplePlatformFilesPayOrShowTheMessage) {
    struct FileCase {
        const char* file;
        int paid, failed;
        std::vector<std::string> toasts;
    };
    for (const FileCase& c :
         {FileCase{"platform/rewarded_fill.json", 1, 0, {}},
          FileCase{"platform/rewarded_nofill.json", 0, 1, {"toast:Sorry,No Video Available"}}}) {
        SCOPED_TRACE(c.file);
        // Each file needs a fresh start, with its settings loaded before the scene, so that the
        // videos loaded for the first file cannot pay in the second. The counters belong to the
        // fixture and are cleared by hand.
        Restart();
        paid = failed = 0;
        platform().LoadSettingsFile(world().content().Resolve(c.file));
        LoadAdsScene();
        StartAds();
        RequestReward();
        RunThroughVideo();
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(Trail("toast:"), c.toasts);
    }
}

}  // namespace
}  // namespace sr::test
