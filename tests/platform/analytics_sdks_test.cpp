// The analytics and social SDK stand-ins, and the event log they write.

#include <fstream>

#include "engine/log.h"
#include "platform_fixture.h"

namespace sr::test {
namespace {

TEST_F(PlatformTest, RemoteConfigIsReadyTheSetDelayAfterTheSdkStarts) {
    Configure(R"({"remoteConfig": {"readyAfter": 0.75, "values": {"adAfter": "30"}}})");
    auto& ga = platform().gameAnalytics();
    // Longer than the 0.75 s delay, so a delay counted from the start of the world instead of from
    // Initialize() would be caught here.
    RunSeconds(2);
    EXPECT_FALSE(ga.IsRemoteConfigsReady()) << "nothing is fetched before the SDK starts";

    ga.Initialize();
    const double startedAt = platform().now();
    // Until the values are ready the caller's default comes back, even though "adAfter" is
    // configured as 30.
    EXPECT_EQ(ga.GetRemoteConfigsValueAsString("adAfter", "40"), "40");
    ASSERT_TRUE(StepUntil([&] { return ga.IsRemoteConfigsReady(); }, 1000));
    EXPECT_GE(platform().now() - startedAt, 0.75 - 1e-6);
    EXPECT_LT(platform().now() - startedAt, 0.75 + kFrame + 1e-6);
    EXPECT_EQ(ga.GetRemoteConfigsValueAsString("adAfter", "40"), "30");
    // A key that is absent from the values still gives the default after the fetch.
    EXPECT_EQ(ga.GetRemoteConfigsValueAsString("AllowRating", "0"), "0");

    // Polling every frame leaves one line per change of the answer.
    Step(30);
    ga.IsRemoteConfigsReady();
    auto ready = platform().events().Find("gameanalytics", "remoteConfigReady");
    // The first answer counts as a change, so the run of false answers makes one line and the
    // switch to true another. Logging every poll would fill the log with one line per frame.
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ((*ready[0])["ready"], false);
    EXPECT_EQ((*ready[1])["ready"], true);
}

TEST_F(PlatformTest, GameAnalyticsEventsAreRecordedWithTheirFields) {
    auto& ga = platform().gameAnalytics();
    // Sent before Initialize() on purpose, to see that an early event is recorded and not dropped.
    ga.NewDesignEvent("GameData:LVL_1:Start");
    ga.Initialize();
    ga.NewDesignEvent("GameData:LVL_3:Start");
    ga.NewProgressionEvent(GAProgressionStatus::Complete, "LVL_3");
    ga.NewAdEvent(GAAdAction::Show, GAAdType::Interstitial, "Mediation", "MD");
    auto& log = platform().events();

    auto design = log.Find("gameanalytics", "design");
    ASSERT_EQ(design.size(), 2u);
    EXPECT_EQ((*design[0])["initialized"], false) << "an early event is kept and marked";
    // The marker appears only on early events; later ones leave the field out instead of writing
    // true.
    EXPECT_FALSE(design[1]->contains("initialized"));
    // Matching compares just the fields given, so time and frame need not be known. A size of 1
    // also rules out the event being logged twice.
    EXPECT_EQ(log.Matching({{"sdk", "gameanalytics"},
                            {"kind", "progression"},
                            {"status", "Complete"},
                            {"progression", "LVL_3"}})
                  .size(),
              1u);
    EXPECT_EQ(log.Matching({{"kind", "ad"},
                            {"action", "Show"},
                            {"adType", "Interstitial"},
                            {"network", "Mediation"},
                            {"placement", "MD"}})
                  .size(),
              1u);
}

TEST_F(PlatformTest, MobileAnalyticsTakesTextsAndNestedMaps) {
    MobileAnalyticsSdk* sdk = platform().mobileAnalytics();
    ASSERT_NE(sdk, nullptr);
    sdk->LogEvent("Game Data", {{"LVL_3", "Start"}});
    // A value may be a text or a further map, here two levels down, and the log keeps that nesting
    // as it was passed.
    sdk->LogEvent("Ads", {{"MaxAdsThroughRemote", {{"RewardedVideo", "MaxRewardedFailed"}}}});
    auto events = platform().events().Find("mobileanalytics", "event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ((*events[0])["name"], "Game Data");
    EXPECT_EQ((*events[0])["params"], (nlohmann::json{{"LVL_3", "Start"}}));
    EXPECT_EQ((*events[1])["params"]["MaxAdsThroughRemote"]["RewardedVideo"], "MaxRewardedFailed");

    // These are a number as a value, a list, a true/false value inside a nested map, and a bare
    // text at the top. Each must throw, the nested one showing that the check goes below the first
    // level.
    for (const char* bad : {R"({"a": 1})", R"(["a", "b"])", R"({"a": {"b": true}})", R"("x")"})
        EXPECT_THROW(sdk->LogEvent("Bad", nlohmann::json::parse(bad)), std::invalid_argument)
            << bad;
    // Still the two from above: a refused event throws before anything is recorded.
    EXPECT_EQ(platform().events().Count("mobileanalytics"), 2u);

    // An SDK set as not present is reported as a null pointer, so callers have to check it before
    // use.
    Configure(R"({"mobileAnalytics": {"present": false}})");
    EXPECT_EQ(platform().mobileAnalytics(), nullptr);
}

TEST_F(PlatformTest, SocialSdkCompletesItsStartOnALaterFrame) {
    Configure(R"({"social": {"initDelay": 0.5}})");
    auto& social = platform().social();
    int done = 0;
    social.Init([&] { ++done; });
    // A second Init while the first is still running must not lose its callback: both are called
    // when the one start completes, which makes done 2.
    social.Init([&] { ++done; });
    EXPECT_FALSE(social.IsInitialized());
    // The checks stand on either side of the 0.5 s delay, at about 0.4 s and then 0.6 s.
    RunSeconds(0.4f);
    EXPECT_EQ(done, 0);
    RunSeconds(0.2f);
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(done, 2);
    social.Init([&] { ++done; });
    EXPECT_EQ(done, 2) << "even an initialised SDK calls back on a later frame";
    Step();
    EXPECT_EQ(done, 3);
    social.ActivateApp();
    EXPECT_EQ((*platform().events().Last("social", "activateApp"))["initialized"], true);
}

// ---- the event log ------------------------------------------------------------------

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    // The parser throws on a line that is not complete JSON, so a half-written line fails the test
    // that reads it.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST_F(PlatformTest, EveryCallReachesTheFileByTheEndOfItsFrame) {
    auto& log = platform().events();
    EXPECT_EQ(log.path(), dataDir() / "events.jsonl");
    // Three empty frames first, so the event below is recorded on frame 3 at three frame lengths.
    // They write nothing themselves, which the count of one line confirms.
    Step(3);
    platform().gameAnalytics().NewDesignEvent("GameData:LVL_1:Start");
    Step();
    // Read while the world still runs: the line is already on disk.
    auto lines = ReadLines(log.path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["sdk"], "gameanalytics");
    EXPECT_EQ(lines[0]["kind"], "design");
    EXPECT_EQ(lines[0]["eventId"], "GameData:LVL_1:Start");
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_NEAR(lines[0]["time"].get<double>(), 3 * kFrame, 1e-6);

    platform().vibrator().Vibrate(50);
    platform().toast().Show("Sorry,No Internet Connection", ToastLength::Long);
    // The two odd bytes are not valid UTF-8, and the JSON library's default way of writing text
    // throws on them. The log has to handle them or the line would be lost.
    platform().mobileAnalytics()->LogEvent("Game Data",
                                           {{"Reviews", {{"4", "bad \xff\xfe text"}}}});
    Step();
    lines = ReadLines(log.path());
    // The file must agree with the list in memory in both number and order, so neither may skip an
    // event the other has.
    ASSERT_EQ(lines.size(), log.all().size());
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const char* key : {"time", "frame", "sdk", "kind"})
            EXPECT_TRUE(lines[i].contains(key)) << key << " missing in line " << i;
        EXPECT_EQ(lines[i]["sdk"], log.all()[i]["sdk"]);
    }
    EXPECT_EQ(lines[1]["sdk"], "vibrator");
    EXPECT_EQ(lines[1]["ms"], 50);
    EXPECT_EQ(lines[2]["text"], "Sorry,No Internet Connection");
    EXPECT_EQ(lines[3]["name"], "Game Data") << "a text that is not UTF-8 still gets its line";
}

TEST_F(PlatformTest, TheEventLogCanGoElsewhereAndKeepsEarlierRuns) {
    auto file = dataDir() / "logs" / "run.jsonl";
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the earlier line is on
    // disk before the log opens the file. Its newline keeps the next event off the same line.
    std::ofstream(file) << R"({"sdk":"earlier","kind":"run","time":0,"frame":0})"
                        << "\n";
    platform().events().SetPath(file);
    platform().social().ActivateApp();
    Step();
    auto lines = ReadLines(file);
    // The old line comes first and the new one second, so the log appends and does not truncate.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["sdk"], "earlier");
    EXPECT_EQ(lines[1]["sdk"], "social");
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "events.jsonl"));
}

TEST_F(PlatformTest, AnUnwritableLogKeepsEventsInMemory) {
    platform().events().SetPath(dataDir());  // a folder, not a file
    platform().social().ActivateApp();
    Step();
    // Failing to write must not cost the event itself: lookups work on the list in memory.
    EXPECT_EQ(platform().events().Count("social", "activateApp"), 1u);
    bool warned = false;
    for (auto& line : Debug::Lines())
        warned = warned || line.find("event log") != std::string::npos;
    EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace sr::test
