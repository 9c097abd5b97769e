// The two ad-network stand-ins: loads, fill and failures, callbacks on the
// frame pump only, and the full-screen ad as a timed state.

#include <fstream>

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/log.h"
#include "platform_fixture.h"

namespace sr::test {
namespace {

// Registers every mediation callback and writes down what arrived, when.
class MediationTest : public PlatformTest {
protected:
    // One arrived callback. errorCode stays 0 for callbacks that carry no error, so 0 stands for
    // success in the tables below. `at` is platform time, which keeps running under a full-screen
    // ad; `frame` lets a test tell two deliveries one frame apart.
    struct Seen {
        std::string what;
        std::string unit;
        int errorCode = 0;
        double at = 0;
        int64_t frame = 0;
    };

    // Adds a recorder to the current platform's mediation SDK. Registering adds a listener and
    // does not replace one, as the tests that hook OnInterstitialLoaded again still see "i.loaded"
    // recorded. Call it once per platform, or entries would double.
    void Listen() {
        auto& sdk = platform().mediation();
        auto note = [this](const char* what) {
            return [this, what](const std::string& unit, const AdInfo&) { Note(what, unit); };
        };
        // Load failures pass an AdError and no AdInfo, while display failures pass both, hence two
        // makers. `what` is kept as a raw pointer, so pass string literals, which outlive the
        // callbacks.
        auto noteError = [this](const char* what) {
            return [this, what](const std::string& unit, const AdError& e) {
                Note(what, unit, e.code);
            };
        };
        auto noteDisplayError = [this](const char* what) {
            return [this, what](const std::string& unit, const AdError& e, const AdInfo&) {
                Note(what, unit, e.code);
            };
        };
        sdk.OnInterstitialLoaded(note("i.loaded"));
        sdk.OnInterstitialLoadFailed(noteError("i.loadFailed"));
        sdk.OnInterstitialDisplayed(note("i.displayed"));
        sdk.OnInterstitialDisplayFailed(noteDisplayError("i.displayFailed"));
        sdk.OnInterstitialClicked(note("i.clicked"));
        sdk.OnInterstitialHidden(note("i.hidden"));
        sdk.OnRewardedAdLoaded(note("r.loaded"));
        sdk.OnRewardedAdLoadFailed(noteError("r.loadFailed"));
        sdk.OnRewardedAdDisplayFailed(noteDisplayError("r.displayFailed"));
        sdk.OnRewardedAdDisplayed(note("r.displayed"));
        sdk.OnRewardedAdClicked(note("r.clicked"));
        sdk.OnRewardedAdHidden(note("r.hidden"));
        // The reward callback has its own signature. Its amount is not recorded, just the fact
        // that it came and in what order.
        sdk.OnRewardedAdReceivedReward([this](const std::string& unit, const AdReward&,
                                              const AdInfo&) { Note("r.reward", unit); });
    }

    // Time and frame are read while the callback runs, so they give the moment of delivery, not
    // the moment the SDK call was made.
    void Note(const std::string& what, const std::string& unit, int code = 0) {
        seen.push_back({what, unit, code, platform().now(), world().clock().frameCount});
    }

    // Arrival order is kept, so comparing this list checks order, missing callbacks and extra ones
    // at once.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& s : seen) out.push_back(s.what);
        return out;
    }

    // Initialised, with every callback listened to; loads take `loadDelay`.
    void Start(const std::string& settings = "{}") {
        // Zero delays go in first and the test's settings are laid over them, so a test names just
        // what differs. With a loadDelay of 1.5 for interstitials, for example, initDelay is still
        // 0 and one Step is enough to initialise.
        Configure(R"({"mediation": {"initDelay": 0, "ads": {"loadDelay": 0}}})");
        Configure(settings);
        Listen();
        platform().mediation().Initialize({});
        Step();
        // A failed ASSERT leaves this helper, not the calling test, which then runs on with the
        // failure recorded. The same goes for LoadAndWait.
        ASSERT_TRUE(platform().mediation().IsInitialized());
    }

    // Starts a load and steps until anything new is recorded. It does not check the unit or the
    // outcome, so callbacks still queued from earlier calls must be delivered first; otherwise one
    // of them would end the wait too soon.
    void LoadAndWait(AdKind kind, const std::string& unit) {
        auto& sdk = platform().mediation();
        size_t before = seen.size();
        kind == AdKind::Rewarded ? sdk.LoadRewardedAd(unit) : sdk.LoadInterstitial(unit);
        ASSERT_TRUE(StepUntil([&] { return seen.size() > before; }, 1000));
    }

    // Belongs to the fixture, not to the platform, so it outlives Restart(). Tests that loop over
    // cases clear it themselves.
    std::vector<Seen> seen;
};

TEST_F(MediationTest, InitialisationCallsBackOnALaterFrameAfterItsDelay) {
    // Start() is not used here because it steps past initialisation, which is what this test
    // measures.
    Configure(R"({"mediation": {"initDelay": 0.5}})");
    auto& sdk = platform().mediation();
    sdk.SetSdkKey("key-123");
    sdk.SetHasUserConsent(false);
    // A negative value means "not called yet". It is still negative straight after Initialize,
    // which proves that the callback did not run inside the call.
    double calledAt = -1;
    sdk.Initialize([&] { calledAt = platform().now(); });
    EXPECT_LT(calledAt, 0);
    EXPECT_FALSE(sdk.IsInitialized());
    ASSERT_TRUE(StepUntil([&] { return calledAt >= 0; }, 1000));
    // The callback is due on the first frame at or past 0.5 s, so it may come up to one frame late
    // but not early. The 1e-6 absorbs rounding in the summed frame times.
    EXPECT_GE(calledAt, 0.5 - 1e-6);
    EXPECT_LT(calledAt, 0.5 + kFrame + 1e-6);
    const nlohmann::json* init = platform().events().Last("mediation", "init");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ((*init)["hasKey"], true);
    EXPECT_EQ((*init)["consent"], false);
    // The key is a secret: it never reaches the event log.
    std::ifstream log(platform().events().path());
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(text.find("key-123"), std::string::npos);
}

TEST_F(MediationTest, ALoadReportsAfterItsDelay) {
    Start(R"({"mediation": {"interstitial": {"loadDelay": 1.5}}})");
    auto& sdk = platform().mediation();
    // Start() has already used up a frame, so the delay is measured from here and not from zero.
    const double start = platform().now();
    sdk.LoadInterstitial("inter");
    EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }, 1000));
    EXPECT_EQ(Names(), std::vector<std::string>{"i.loaded"});
    EXPECT_GE(seen[0].at - start, 1.5 - 1e-6);
    EXPECT_LT(seen[0].at - start, 1.5 + kFrame + 1e-6);
    EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
    // Readiness is kept per unit: loading "inter" says nothing about "other".
    EXPECT_FALSE(sdk.IsInterstitialReady("other"));
}

// Each case loads one ad on a fresh platform. The settings go from general to specific: "ads"
// covers the kinds, "rewarded" sets one kind, and "units" wins over "ads", so "good" fills
// although ads have fill off. A code of 0 marks the case that loads.
TEST_F(MediationTest, FillFailuresAndTheirCodes) {
    struct Case {
        const char* settings;
        AdKind kind;
        const char* unit;
        const char* expect;
        int code;
    };
    const Case cases[] = {
        {R"({"mediation": {"ads": {"fill": false}}})", AdKind::Interstitial, "i", "i.loadFailed",
         AdErrorCode::NoFill},
        {R"({"mediation": {"rewarded": {"fill": false, "errorCode": -1}}})", AdKind::Rewarded, "r",
         "r.loadFailed", -1},
        {R"({"mediation": {"ads": {"fill": false}, "units": {"good": {"fill": true}}}})",
         AdKind::Rewarded, "good", "r.loaded", 0},
        {R"({"network": {"reachability": "none"}})", AdKind::Interstitial, "i", "i.loadFailed",
         AdErrorCode::NoNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // A new platform drops the previous case's settings and listeners; Start() then registers
        // the recorder again on the new one.
        Restart();
        seen.clear();
        Start(c.settings);
        LoadAndWait(c.kind, c.unit);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].what, c.expect);
        EXPECT_EQ(seen[0].errorCode, c.code);
        const bool ready = c.kind == AdKind::Rewarded
                               ? platform().mediation().IsRewardedAdReady(c.unit)
                               : platform().mediation().IsInterstitialReady(c.unit);
        // An ad is ready exactly when its load reported no error, so a failed load must not leave
        // the unit showable.
        EXPECT_EQ(ready, c.code == 0);
    }
}

// failFirst counts loads: numbers 1 to 3 fail with the configured code 2, and number 4 fills. Each
// load is awaited before the next, so the four results arrive in order.
TEST_F(MediationTest, TheFirstLoadsFailThenTheUnitFills) {
    Start(R"({"mediation": {"interstitial": {"failFirst": 3, "errorCode": 2}}})");
    for (int i = 0; i < 4; ++i) LoadAndWait(AdKind::Interstitial, "inter");
    EXPECT_EQ(Names(), (std::vector<std::string>{"i.loadFailed", "i.loadFailed", "i.loadFailed",
                                                 "i.loaded"}));
    EXPECT_EQ(seen[0].errorCode, 2);
}

// Initialize is never called here. The load still answers through the failure callback on the next
// frame, so a caller waiting for a result is not left hanging.
TEST_F(MediationTest, LoadsBeforeInitialisationFail) {
    Listen();
    platform().mediation().LoadRewardedAd("r");
    Step();
    ASSERT_EQ(Names(), std::vector<std::string>{"r.loadFailed"});
    EXPECT_EQ(seen[0].errorCode, AdErrorCode::NotInitialized);
}

TEST_F(MediationTest, CallbacksRunOnlyFromTheFramePump) {
    Start();
    auto& sdk = platform().mediation();
    sdk.LoadInterstitial("inter");
    EXPECT_TRUE(seen.empty()) << "a callback ran inside the load call";
    Step();
    ASSERT_EQ(Names(), std::vector<std::string>{"i.loaded"});
    const int64_t loadedFrame = seen[0].frame;

    // A show made from inside a callback reports on the next frame, not in the
    // pump that is delivering.
    sdk.OnInterstitialLoaded([&](const std::string&, const AdInfo&) {});
    // Called between frames, after the pump that delivered "i.loaded" has finished. The display
    // callback is queued and comes with the next Step, on loadedFrame + 1.
    sdk.ShowInterstitial("inter");
    EXPECT_EQ(seen.size(), 1u) << "displayed ran inside the show call";
    Step();
    ASSERT_EQ(Names(), (std::vector<std::string>{"i.loaded", "i.displayed"}));
    EXPECT_EQ(seen[1].frame, loadedFrame + 1);
}

TEST_F(MediationTest, CallbacksQueuedWhileDeliveringWaitForTheNextFrame) {
    Start();
    auto& sdk = platform().mediation();
    // Here the show happens while the pump is delivering. If the pump ran on until its queue was
    // empty, "i.displayed" would land in the first Step; the check after that Step rules this out.
    sdk.OnInterstitialLoaded(
        [&](const std::string& unit, const AdInfo&) { sdk.ShowInterstitial(unit); });
    sdk.LoadInterstitial("inter");
    Step();
    EXPECT_EQ(Names(), std::vector<std::string>{"i.loaded"});
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"i.loaded", "i.displayed"}));
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
}

TEST_F(MediationTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
    Start();
    auto& sdk = platform().mediation();
    CallbackId id = sdk.OnInterstitialLoaded(
        [](const std::string&, const AdInfo&) { throw std::runtime_error("boom"); });
    // Counts log lines that contain the exception's text; each comparison adds 0 or 1. The count
    // must be 1 after the first load and still 1 after the second, when the throwing callback is
    // gone.
    auto booms = [] {
        int n = 0;
        for (auto& line : Debug::Lines()) n += line.find("boom") != std::string::npos;
        return n;
    };
    LoadAndWait(AdKind::Interstitial, "inter");
    EXPECT_EQ(Names(), std::vector<std::string>{"i.loaded"});
    EXPECT_EQ(booms(), 1);

    sdk.RemoveCallback(id);
    sdk.ShowInterstitial("inter");
    // Closing at once and stepping delivers what the show queued. Without this, the next
    // LoadAndWait would stop at a display or hide callback instead of the load.
    platform().CloseFullScreenAd();
    Step();
    LoadAndWait(AdKind::Interstitial, "inter");
    EXPECT_EQ(seen.back().what, "i.loaded");
    EXPECT_EQ(booms(), 1) << "a removed callback is not called";
}

// The ad has the screen, as on a phone: the game is suspended under it (its
// clock stands still) and goes on once the ad closes.
TEST_F(MediationTest, AnInterstitialStaysOnScreenForItsLengthWhileGameTimeStandsStill) {
    Start(R"({"mediation": {"interstitial": {"length": 5}}})");
    auto& sdk = platform().mediation();
    LoadAndWait(AdKind::Interstitial, "inter");
    // Two clocks are sampled: platform time measures the ad's length, and game time must not move
    // meanwhile.
    const double shownAt = platform().now();
    const float gameTimeAt = Time::time();
    sdk.ShowInterstitial("inter", "level end");
    EXPECT_FALSE(sdk.IsInterstitialReady("inter")) << "showing uses the loaded ad up";

    // The ad takes the screen within the show call itself, with its full 5 seconds left, although
    // "i.displayed" is not delivered until the next frame.
    auto ad = platform().currentFullScreenAd();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->kind, AdKind::Interstitial);
    EXPECT_EQ(ad->sdk, "mediation");
    EXPECT_EQ(ad->unitId, "inter");
    EXPECT_DOUBLE_EQ(ad->secondsLeft, 5);

    // Real seconds are needed, as game time stands still under the ad. After 2 of 5 seconds, 3 are
    // left, give or take two frames.
    RunRealSeconds(2);
    ASSERT_TRUE(platform().currentFullScreenAd());
    EXPECT_NEAR(platform().currentFullScreenAd()->secondsLeft, 3, 2 * kFrame);
    EXPECT_NEAR(Time::time() - gameTimeAt, 0, kFrame) << "game time stands still";

    ASSERT_TRUE(StepUntil([&] { return seen.back().what == "i.hidden"; }, 1000));
    EXPECT_EQ(Names(), (std::vector<std::string>{"i.loaded", "i.displayed", "i.hidden"}));
    EXPECT_GE(seen.back().at - shownAt, 5 - 1e-6);
    EXPECT_LT(seen.back().at - shownAt, 5 + kFrame + 1e-6);
    EXPECT_FALSE(platform().currentFullScreenAd());

    const nlohmann::json* closed = platform().events().Last("mediation", "closed");
    ASSERT_NE(closed, nullptr);
    // The ad ran its full length, so the close is not marked early.
    EXPECT_EQ((*closed)["early"], false);
    const float resumedAt = Time::time();
    Step(3);
    EXPECT_NEAR(Time::time() - resumedAt, 3 * kFrame, 1e-4) << "and runs again once it closed";
}

// A reward is due only if the ad runs to its end, and it arrives before "r.hidden". closeEarly
// without closeAfter ends the ad halfway, so a length of 4 gives 2; with closeAfter 3 it ends at
// 3. The fourth case closes the ad by hand after 1 second and also earns nothing.
TEST_F(MediationTest, RewardedOutcomes) {
    struct Case {
        const char* settings;
        double closeAt;  // < 0: leave it to the ad
        std::vector<std::string> expect;
        double endsAfter;
    };
    const Case cases[] = {
        {R"({"mediation": {"rewarded": {"length": 4}}})",
         -1,
         {"r.loaded", "r.displayed", "r.reward", "r.hidden"},
         4},
        {R"({"mediation": {"rewarded": {"length": 4, "rewardedOutcome": "closeEarly"}}})",
         -1,
         {"r.loaded", "r.displayed", "r.hidden"},
         2},
        {R"({"mediation": {"rewarded": {"length": 4, "rewardedOutcome": "closeEarly",
                                        "closeAfter": 3}}})",
         -1,
         {"r.loaded", "r.displayed", "r.hidden"},
         3},
        {R"({"mediation": {"rewarded": {"length": 4}}})",
         1,
         {"r.loaded", "r.displayed", "r.hidden"},
         1},
        {R"({"mediation": {"rewarded": {"length": 4, "clicks": true}}})",
         -1,
         {"r.loaded", "r.displayed", "r.clicked", "r.reward", "r.hidden"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Restart();
        seen.clear();
        Start(c.settings);
        LoadAndWait(AdKind::Rewarded, "rew");
        const double shownAt = platform().now();
        platform().mediation().ShowRewardedAd("rew");
        if (c.closeAt >= 0) {
            RunRealSeconds(float(c.closeAt));
            platform().CloseFullScreenAd();
            // Closing frees the screen at once, while "r.hidden" still waits for the frame pump.
            EXPECT_FALSE(platform().currentFullScreenAd());
        }
        ASSERT_TRUE(StepUntil([&] { return seen.back().what == "r.hidden"; }, 1000));
        EXPECT_EQ(Names(), c.expect);
        EXPECT_NEAR(seen.back().at - shownAt, c.endsAfter, 2 * kFrame);
        // Five seconds is longer than the ad's length of 4, so a reward or second close still
        // timed for the original end would show up here.
        RunSeconds(5);
        EXPECT_EQ(Names(), c.expect) << "nothing arrives after hidden";
    }
}

TEST_F(MediationTest, ShowFailures) {
    Start(R"({"mediation": {"interstitial": {"displayFails": true, "displayErrorCode": 7}}})");
    auto& sdk = platform().mediation();

    // This unit was never loaded, so the show is refused with NotReady, through the same callback
    // as a display that fails.
    sdk.ShowRewardedAd("nothing");
    Step();
    ASSERT_EQ(seen.back().what, "r.displayFailed");
    EXPECT_EQ(seen.back().errorCode, AdErrorCode::NotReady);

    LoadAndWait(AdKind::Interstitial, "inter");
    sdk.ShowInterstitial("inter");
    Step();
    ASSERT_EQ(seen.back().what, "i.displayFailed");
    EXPECT_EQ(seen.back().errorCode, 7);
    EXPECT_FALSE(platform().currentFullScreenAd());
    // A display that fails uses the loaded ad up, unlike a show refused because another ad has the
    // screen, which keeps it.
    EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
}

TEST_F(MediationTest, OneFullScreenAdAtATimeAcrossNetworks) {
    Start(R"({"secondNetwork": {"initDelay": 0, "ads": {"loadDelay": 0}}})");
    auto& second = platform().secondNetwork();
    // Start() initialises just the mediation SDK, so the second network needs its own Initialize
    // and a frame to finish it.
    second.Initialize({});
    Step();
    // The recorder does not listen to this network, so LoadAndWait below waits for the mediation
    // load alone; readiness of this one is asserted separately.
    second.LoadRewarded("second-rew");
    LoadAndWait(AdKind::Rewarded, "rew");
    Step();
    ASSERT_TRUE(second.IsRewardedReady());

    second.ShowRewarded();
    ASSERT_TRUE(platform().currentFullScreenAd());
    EXPECT_EQ(platform().currentFullScreenAd()->sdk, "secondnetwork");
    platform().mediation().ShowRewardedAd("rew");
    Step();
    EXPECT_EQ(seen.back().what, "r.displayFailed");
    EXPECT_EQ(seen.back().errorCode, AdErrorCode::AlreadyShowing);
    EXPECT_TRUE(platform().mediation().IsRewardedAdReady("rew")) << "a refused show keeps the ad";
}

TEST_F(PlatformTest, SecondNetworkServesEveryKind) {
    Configure(R"({"secondNetwork": {"initDelay": 0, "ads": {"loadDelay": 0.5, "length": 3},
                                     "banner": {"loadDelay": 0}}})");
    auto& net = platform().secondNetwork();
    std::vector<std::string> seen;
    // This network has one set of callbacks for its ad kinds, so the label takes the kind from
    // AdInfo: an app-open load gives "appOpen.loaded".
    auto note = [&](const char* what) {
        return [&seen, what](const AdInfo& info) {
            seen.push_back(std::string(AdKindName(info.kind)) + "." + what);
        };
    };
    net.OnAdLoaded(note("loaded"));
    net.OnAdShown(note("shown"));
    net.OnAdClosed(note("closed"));
    net.OnAdFailedToLoad([&](const AdInfo& info, const AdError&) {
        seen.push_back(std::string(AdKindName(info.kind)) + ".failed");
    });
    net.OnRewardEarned([&](const AdInfo&, const AdReward&) { seen.push_back("rewarded.earned"); });
    bool started = false;
    net.Initialize([&] { started = true; });
    Step();
    ASSERT_TRUE(started);

    net.LoadAppOpen("open");
    net.LoadRewarded("rew");
    EXPECT_FALSE(net.IsAppOpenReady());
    // The extra frame is needed because a load due at 0.5 s is reported on the first frame at or
    // past that time.
    RunSeconds(0.5f + float(kFrame));
    EXPECT_EQ(seen, (std::vector<std::string>{"appOpen.loaded", "rewarded.loaded"}))
        << "loads due together report in call order";
    EXPECT_TRUE(net.IsAppOpenReady());

    net.ShowAppOpen();
    // Slightly longer than the ad's 3 seconds, so that its closing callback has arrived and the
    // screen is free for the next show.
    RunSeconds(3.1f);
    net.ShowRewarded();
    RunSeconds(3.1f);
    EXPECT_EQ(seen, (std::vector<std::string>{"appOpen.loaded", "rewarded.loaded", "appOpen.shown",
                                              "appOpen.closed", "rewarded.shown", "rewarded.earned",
                                              "rewarded.closed"}));

    seen.clear();
    EXPECT_FALSE(net.HasBannerView());
    net.LoadBanner("banner-1", BannerPosition::BottomCenter);
    EXPECT_TRUE(net.HasBannerView());
    // Asking for the banner before it has loaded is remembered: it appears after the next Step
    // without a second ShowBanner.
    net.ShowBanner();
    EXPECT_TRUE(platform().visibleBanners().empty()) << "drawn only once loaded";
    Step();
    ASSERT_EQ(platform().visibleBanners().size(), 1u);
    EXPECT_EQ(platform().visibleBanners()[0].network, "SecondNetwork");
    net.HideBanner();
    EXPECT_TRUE(platform().visibleBanners().empty());
    net.DestroyBanner();
    EXPECT_FALSE(net.HasBannerView());

    // Turns off fill for later loads; the banner's loadDelay of 0 stays in force, so one Step
    // brings the failure. "banner.loaded" in the list below is from banner-1, loaded after the
    // list was cleared.
    Configure(R"({"secondNetwork": {"banner": {"fill": false}}})");
    net.LoadBanner("banner-2", BannerPosition::BottomCenter);
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"banner.loaded", "banner.failed"}));
    EXPECT_TRUE(net.HasBannerView()) << "a failed banner keeps its view until destroyed";
}

TEST_F(MediationTest, MediationBanner) {
    Start(R"({"mediation": {"banner": {"loadDelay": 0.2}}})");
    auto& sdk = platform().mediation();
    bool loaded = false;
    // Listen() does not register banner callbacks, so this test keeps its own flag.
    sdk.OnBannerLoaded([&](const std::string&, const AdInfo&) { loaded = true; });
    sdk.CreateBanner("top", BannerPosition::TopCenter);
    // Colour and visibility are set before the 0.2 s load has finished, and must still hold when
    // the banner appears.
    sdk.SetBannerBackgroundColor("top", Color{0, 0, 0, 1});
    sdk.ShowBanner("top");
    ASSERT_TRUE(StepUntil([&] { return loaded; }, 100));
    auto banners = platform().visibleBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].position, BannerPosition::TopCenter);
    EXPECT_EQ(banners[0].background, (Color{0, 0, 0, 1}));
    sdk.DestroyBanner("top");
    EXPECT_TRUE(platform().visibleBanners().empty());
    // Destroying removes the unit's record as well as the drawn banner, so a lookup gives null.
    EXPECT_EQ(sdk.banner("top"), nullptr);
}

}  // namespace
}  // namespace sr::test
