// The start-up scene as a player meets it: the privacy terms on the first
// launch, the loading bar, the game scene after it, and the graphics quality
// picked from the device's memory.

#include "game/flow/startup.h"

#include <gtest/gtest.h>

#include "ads/ads_initilizer.h"
#include "ads/assign_ad_ids.h"
#include "game/data/game_data.h"
#include "startup_fixture.h"

namespace sr {
namespace {

constexpr const char* kAccept = "Canvas/PP/Box/AcceptBtn";
constexpr const char* kPolicyLink = "Canvas/PP/Box/PolicyLink";

class SplashTest : public test::StartupTest {
protected:
    // Launch puts the start-up scene first in the build list and the marker scene second, so index
    // 1 means the start-up scene has handed over.
    bool OnNextScene() { return world().activeSceneIndex() == 1; }
    // Game seconds from now until the next scene is the active one.
    float SecondsUntilNextScene() {
        const double start = world().clock().time;
        // A fatal assertion cannot stand in a function that returns a value, so running out here
        // is only recorded and the caller still gets the time that passed.
        EXPECT_TRUE(world().RunUntil([&] { return OnNextScene(); }, 600));
        return float(world().clock().time - start);
    }
};

TEST_F(SplashTest, FirstLaunchWaitsOnThePrivacyPanelWithNoAdsAndNoLoading) {
    // The configuration is ready after 0.2 s, well inside the 5 s played below, so a missing
    // configuration cannot be what holds the loading back.
    Configure(R"({"remoteConfig": {"readyAfter": 0.2}})");
    Launch();
    RunSeconds(5);
    EXPECT_TRUE(Active("Canvas/PP"));
    EXPECT_FALSE(Active("Canvas/Loading"));
    EXPECT_EQ(world().activeSceneIndex(), 0);
    EXPECT_EQ(world().sceneLoadCount(), 1);
    EXPECT_FALSE(AdsInitilizer::requested);
    EXPECT_EQ(platform().events().Count("mediation", "init"), 0u);
    EXPECT_EQ(platform().events().Count("secondnetwork", "init"), 0u);
    EXPECT_EQ(GameData::PP(), 0);
    // The line above would read 0 for a stored 0 as well, so the key itself is looked for: showing
    // the panel must not store a choice.
    EXPECT_FALSE(Settings::HasKey("PP"));
    // Analytics, the social SDK and the quality level do not wait for the
    // terms (Init and StartAnalytics both start game analytics; the second
    // call finds it started).
    EXPECT_EQ(platform().events().Count("gameanalytics", "init"), 2u);
    EXPECT_EQ(platform().events().Last("gameanalytics", "init")->at("alreadyInitialized"), true);
    EXPECT_EQ(platform().events().Count("social", "init"), 1u);
}

TEST_F(SplashTest, AcceptStoresTheChoiceAtOnceAndTheGameSceneFollowsWithinASecond) {
    // Remote configuration that never arrives: the bar alone decides.
    Configure(R"({"remoteConfig": {"readyAfter": 1000}})");
    Launch();
    RunSeconds(2);
    ASSERT_TRUE(Active(kAccept));

    Press(kAccept);
    EXPECT_EQ(Settings::GetInt("PP", 0), 1);
    EXPECT_TRUE(AdsInitilizer::requested);
    EXPECT_FALSE(Active("Canvas/PP"));
    EXPECT_TRUE(Active("Canvas/Loading"));
    // This Ref is kept across the scene change: it turns false once its image is destroyed, which
    // is how the end of the old scene is checked below.
    Ref<Image> bar = Find("Canvas/Loading/Bar/FillBar").GetComponent<Image>();
    RunSeconds(0.5f);
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.05f);
    EXPECT_EQ(world().activeSceneIndex(), 0);

    float waited = SecondsUntilNextScene();
    // Half of the bar's second is already spent, so about 0.5 s is left; the extra 0.05 s leaves
    // room for whole frames.
    EXPECT_LE(waited, 0.55f);
    EXPECT_FALSE(bar);  // the start-up scene is gone
    EXPECT_NE(world().FindPath("NextSceneMarker"), nullptr);
    EXPECT_EQ(world().sceneLoadCount(), 2);
    // The choice is on disk, not only in memory.
    Restart();
    EXPECT_EQ(GameData::PP(), 1);
}

TEST_F(SplashTest, LoadingTakesOneSecondOrUntilTheRemoteConfigurationIsReady) {
    struct Case {
        const char* what;
        double readyAfter;
        bool editor;
        float minSeconds, maxSeconds;
    };
    // A ready time of 1000 s is never reached, so the first row measures the bar's own second. The
    // editor row has the same 1000 and still ends within 0.02 s, so there the editor flag alone
    // cuts the wait.
    const Case cases[] = {
        {"never ready", 1000, false, 0.99f, 1.001f},
        {"ready after 0.3 s", 0.3, false, 0.28f, 0.34f},
        {"ready at once", 0, false, 0, 0.02f},
        {"in the editor", 1000, true, 0, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.editor = c.editor;
        // The editor flag is set before the restart so that the new world starts with it. The
        // terms are then accepted before Launch, or the privacy panel would hold the scene back.
        Restart();
        GameData::PP(1);
        Configure(nlohmann::json{{"remoteConfig", {{"readyAfter", c.readyAfter}}}}.dump());
        Launch();
        // A later launch goes straight to the loading panel.
        EXPECT_FALSE(Find("Canvas/PP").activeSelf());
        const float waited = SecondsUntilNextScene();
        EXPECT_GE(waited, c.minSeconds);
        EXPECT_LE(waited, c.maxSeconds);
    }
}

TEST_F(SplashTest, LaterLaunchesSkipThePanelAndStartTheAds) {
    GameData::PP(1);
    Restart();
    Configure(R"({"remoteConfig": {"readyAfter": 1000}, "device": {"refreshRate": 90}})");
    Launch();
    Step();
    EXPECT_FALSE(Active("Canvas/PP"));
    EXPECT_TRUE(Active("Canvas/Loading"));
    EXPECT_TRUE(AdsInitilizer::requested);
    EXPECT_EQ(Application::targetFrameRate(), 90);
}

TEST_F(SplashTest, AcceptingTwiceLoadsOnce) {
    Configure(R"({"remoteConfig": {"readyAfter": 1000}})");
    Launch();
    Step();
    auto* splash = Find("Splash").GetComponent<Splash>();
    // Accept is called directly because the first call hides the panel, and Press does nothing on
    // a hidden button.
    splash->Accept();
    RunSeconds(0.5f);
    splash->Accept();
    // The second call came half a second into the bar. Had it started the bar again, a full second
    // would be left instead of about half.
    EXPECT_LE(SecondsUntilNextScene(), 0.55f);
    Step(3);
    EXPECT_EQ(world().sceneLoadCount(), 2);
}

TEST_F(SplashTest, ThePolicyLinkOpensThePrivacyPolicy) {
    Launch();
    Step();
    Press(kPolicyLink);
    ASSERT_EQ(platform().browser().opened().size(), 1u);
    EXPECT_EQ(platform().browser().opened()[0], "https://stackrun.example/privacy");
    EXPECT_TRUE(Active("Canvas/PP"));  // reading the policy accepts nothing
    EXPECT_EQ(GameData::PP(), 0);

    // The address is the ad settings' own.
    AssignAdIds::instance->privacypolicy = "https://policies.stackrun.example/v2";
    // The address was changed after the scene had started, so this press shows that it is read
    // when the link is pressed and not kept from the start.
    Press(kPolicyLink);
    EXPECT_EQ(platform().browser().opened().back(), "https://policies.stackrun.example/v2");
}

TEST_F(SplashTest, TheAdsObjectsAndInitOutliveTheStartUpScene) {
    GameData::PP(1);
    Launch();
    ASSERT_TRUE(world().RunUntil([&] { return OnNextScene(); }, 120));
    EXPECT_NE(world().FindPath("Init"), nullptr);
    EXPECT_NE(world().FindPath("AdsObjects"), nullptr);
    // Without these two checks, finding Init and AdsObjects could merely mean that the old scene
    // was still loaded.
    EXPECT_EQ(world().FindPath("Splash"), nullptr);
    EXPECT_EQ(world().FindPath("Canvas"), nullptr);
}

// ---- Init ---------------------------------------------------------------------------

class InitTest : public test::StartupTest {};

TEST_F(InitTest, MemoryInWholeGigabytesRoundedUpPicksTheQuality) {
    struct Case {
        int memoryMB, ram, quality;
    };
    // 3072 MB is exactly 3 GB and stays at quality 0, while 3073 MB is just over, rounds up to 4
    // and gets quality 3. Rounding down or to the nearest would give 3 for it.
    const Case cases[] = {{1024, 1, 0}, {2048, 2, 0}, {3072, 3, 0}, {3073, 4, 3},
                          {3584, 4, 3}, {4096, 4, 3}, {8192, 8, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoryMB);
        Restart();
        Configure(nlohmann::json{{"device", {{"memoryMB", c.memoryMB}}}}.dump());
        // No row expects -1, so a level left over from the row before cannot pass for this row's
        // result.
        QualitySettings::SetQualityLevel(-1);
        EXPECT_EQ(Init::Ram(), c.ram);
        LoadSceneJson(R"({"objects": [{"name": "Init", "components": [{"type": "Init"}]}]})");
        Step();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
    }
}

TEST_F(InitTest, ASecondInitRemovesItselfButStillStartsAnalyticsAndSetsTheQuality) {
    const char* scene = R"({"objects": [{"name": "Init", "components": [{"type": "Init"}]}]})";
    LoadSceneJson(scene);
    Step();
    Init* first = Init::instant.get();
    ASSERT_NE(first, nullptr);

    Configure(R"({"device": {"memoryMB": 2048}})");
    LoadSceneJson(scene);
    Step(2);
    EXPECT_EQ(Init::instant.get(), first);
    EXPECT_EQ(world().FindObjectsOfType<Init>().size(), 1u);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    // This scene holds nothing but an Init, so the two events are one from each Init, the removed
    // one included.
    EXPECT_EQ(platform().events().Count("gameanalytics", "init"), 2u);
}

}  // namespace
}  // namespace sr
