// The mediation controller: start-up by device memory, load retries, showing
// with nothing loaded, and the banner switch.

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "engine/log.h"
#include "game/data/game_data.h"

namespace sr::test {
namespace {

// Seconds from each failed load to the next load of the same unit.
std::vector<double> RetryWaits(const std::vector<double>& failed,
                               const std::vector<double>& loads) {
    // Each failure is paired with the first load more than a microsecond after it, so a load
    // stamped at the same instant is not taken for its retry. This needs `loads` in time order. A
    // failure with no later load adds nothing, so the result can be shorter than `failed`.
    std::vector<double> out;
    for (double f : failed)
        for (double l : loads)
            if (l > f + 1e-6) {
                // Rounding to tenths absorbs the frame step: a wait of 2.03 s becomes 2 and can be
                // compared exactly.
                out.push_back(std::round((l - f) * 10) / 10);
                break;
            }
    return out;
}

TEST_F(AdsTest, InterstitialRetriesWaitTwoFourEightThenResetAfterALoad) {
    Configure(R"({"mediation": {"interstitial": {"failFirst": 3, "loadDelay": 1}}})");
    LoadAdsScene();
    StartAds();
    // With a load taking 1 s the chain lasts 1 + 2 + 1 + 4 + 1 + 8 + 1 = 18 s from the first load,
    // so 20 s covers the one that fills.
    RunSeconds(20);  // 3 failures: retries after 2, 4 and 8 s, then a load that fills
    auto& controller = *MediationAdsController::instance;
    EXPECT_EQ(controller.interstitialRetryAttempt, 0);
    EXPECT_TRUE(controller.HasInterstitalAd());
    EXPECT_EQ(RetryWaits(Times("mediation", "loadFailed", "interstitial"),
                         Times("mediation", "load", "interstitial")),
              (std::vector<double>{2, 4, 8}));

    // The next failure after a successful load waits 2 s again.
    Configure(R"({"mediation": {"interstitial": {"fill": false}}})");
    ClearTrail();
    controller.ShowInterstitialAd(nullptr);
    RunSeconds(10);  // the ad, its dismissal, the reload that fails, one retry
    auto waits = RetryWaits(Times("mediation", "loadFailed", "interstitial"),
                            Times("mediation", "load", "interstitial"));
    ASSERT_FALSE(waits.empty());
    // A count carried over from the three earlier failures would go on doubling to 16 s; 2 s means
    // the successful load put it back to the start.
    EXPECT_EQ(waits[0], 2);
}

TEST_F(AdsTest, RewardedRetriesGrowAndScheduleTheRewardedLoadByName) {
    Configure(R"({"mediation": {"rewarded": {"fill": false}}})");
    LoadAdsScene();
    StartAds();
    auto& controller = *MediationAdsController::instance;
    EXPECT_EQ(controller.rewardedRetryAttempt, 1);
    // The retry is scheduled under the method's name as text, so renaming the method without this
    // string breaks the match.
    EXPECT_TRUE(controller.IsInvoking("LoadRewardedAd"));
    RunSeconds(12);  // 2 + 1 (load) + 4 + 1 (load) + ...
    EXPECT_EQ(RetryWaits(Times("mediation", "loadFailed", "rewarded"),
                         Times("mediation", "load", "rewarded")),
              (std::vector<double>{2, 4}));
    // Counted from the first failure, the third comes at 2 + 1 + 4 + 1 = 8 s. Its own retry is due
    // 8 s later, outside the 12 s run, which is why three attempts leave just two waits above.
    EXPECT_EQ(controller.rewardedRetryAttempt, 3);
}

TEST_F(AdsTest, ShowingWithNothingLoadedLogsAndChangesNothing) {
    Configure(R"({"mediation": {"interstitial": {"fill": false}}})");
    LoadAdsScene();
    StartAds();
    // A show that goes ahead sets this flag to false, so starting from true makes an unwanted
    // change visible.
    FallbackAdsController::IsFromAd = true;
    ClearTrail();
    MediationAdsController::instance->ShowInterstitialAd(nullptr);
    EXPECT_TRUE(FallbackAdsController::IsFromAd);
    EXPECT_TRUE(Trail("show:").empty());
    // The message has to be the last line logged, so the call may log nothing after it.
    EXPECT_EQ(Debug::Lines().back(), "Ad not ready");
}

TEST_F(AdsTest, IsFromAdIsFalseDuringAnAdAndTrueHalfASecondAfter) {
    LoadAdsScene();
    StartAds();
    MediationAdsController::instance->ShowInterstitialAd(nullptr);
    EXPECT_FALSE(FallbackAdsController::IsFromAd);
    RunRealSeconds(5.1f);  // the ad has ended and its dismissal arrived
    ASSERT_FALSE(platform().currentFullScreenAd());
    // The dismissal has arrived at about 5 s, but the flag waits another half second; the 0.6 s
    // that follow carry the test past that delay.
    EXPECT_FALSE(FallbackAdsController::IsFromAd);
    RunRealSeconds(0.6f);
    EXPECT_TRUE(FallbackAdsController::IsFromAd);

    // With the remote switch "OpenAppads" it is true as soon as the ad is dismissed.
    Configure(R"({"remoteSettings": {"OpenAppads": true}})");
    RunRealSeconds(2);  // the interstitial has reloaded
    MediationAdsController::instance->ShowInterstitialAd(nullptr);
    // Stopping at 5.05 s leaves no room for the half-second delay, which would end at about 5.5 s,
    // so a true flag here can come from the remote switch alone.
    RunRealSeconds(5.05f);
    EXPECT_TRUE(FallbackAdsController::IsFromAd);
}

// One device size with the two results expected from it: the low-end switch once the scene is
// loaded, and whether the mediation starts at all.
struct MemoryCase {
    int memoryMB;
    bool lowEndSwitch;
    bool mediationStarts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MemoryCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.memoryMB << " MB";
}

class DeviceMemoryTest : public AdsTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(DeviceMemoryTest, MediationStartsOnlyOffLowEndDevices) {
    const MemoryCase& c = GetParam();
    // The JSON is cut open to insert the number: 2100 gives {"device": {"memoryMB": 2100}}. It has
    // to be set before the scene loads, because the switch is already checked before StartAds.
    Configure(R"({"device": {"memoryMB": )" + std::to_string(c.memoryMB) + "}}");
    LoadAdsScene();
    EXPECT_EQ(AssignAdIds::instance->SetLowEndDevices, c.lowEndSwitch);
    StartAds();
    RunSeconds(30);
    EXPECT_EQ(platform().events().Count("mediation", "init") > 0, c.mediationStarts);
    EXPECT_EQ(platform().events().Count("mediation", "loaded") > 0, c.mediationStarts);
    EXPECT_EQ(platform().events().Count("secondnetwork", "init"), 1u);

    // Every ad then comes from the second network.
    ClearTrail();
    RequestReward();
    RunThroughVideo();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Trail("show:"),
              std::vector<std::string>{c.mediationStarts ? "show:mediation:rewarded"
                                                         : "show:secondnetwork:rewarded"});
}

// 2100 and 2101 sit on either side of the limit, so moving it by a single megabyte fails a case.
// The lambda names the cases "2048MB" and so on, as GoogleTest accepts letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Ads, DeviceMemoryTest,
    ::testing::Values(MemoryCase{2048, true, false}, MemoryCase{2100, true, false},
                      MemoryCase{2101, false, true}, MemoryCase{3072, false, true}),
    [](const auto& info) { return std::to_string(info.param.memoryMB) + "MB"; });

TEST_F(AdsTest, SdkKeyComesFromTheStoredSettingWithTheDesignersDefault) {
    LoadAdsScene();
    EXPECT_EQ(AssignAdIds::MediationSdkKey, AssignAdIds::instance->MediationSdkKeyDefault);
    StartAds();
    EXPECT_FALSE(AdsInitilizer::PersonlizedAds);
    EXPECT_EQ(platform().mediation().sdkKey(), AssignAdIds::instance->MediationSdkKeyDefault);
    EXPECT_FALSE(platform().mediation().hasUserConsent());

    Settings::SetString("MavexID", "stored-key-1234");
    world().settings().Flush();
    Restart();
    LoadAdsScene();
    StartAds();
    EXPECT_EQ(platform().mediation().sdkKey(), "stored-key-1234");
    // The key may not appear in the log, not even as part of a longer line.
    for (const std::string& line : Debug::Lines())
        EXPECT_EQ(line.find("stored-key-1234"), std::string::npos) << line;
}

TEST_F(AdsTest, ARemoteSdkKeyIsStoredForTheNextStartAndABadOneIsRefused) {
    Configure(R"({"remoteConfig": {"readyAfter": 0.5, "values": {"MavexID": "remote-key-42"}}})");
    LoadAdsScene();
    platform().gameAnalytics().Initialize();
    StartAds();
    EXPECT_EQ(Settings::GetString("MavexID"), "remote-key-42");
    // The new key goes to the settings while this run keeps the key it started with; the switch
    // shows after the Restart below.
    EXPECT_EQ(AssignAdIds::MediationSdkKey, AssignAdIds::instance->MediationSdkKeyDefault);

    Restart();
    Configure(R"({"remoteConfig": {"readyAfter": 0.5, "values": {"MavexID": "bad key"}}})");
    LoadAdsScene();
    platform().gameAnalytics().Initialize();
    RunSeconds(2);
    // By now the remote value has had 2 s to arrive, against a delay of 0.5 s. The refused one
    // replaces neither the key in use nor the stored one.
    EXPECT_EQ(AssignAdIds::MediationSdkKey, "remote-key-42");
    EXPECT_EQ(Settings::GetString("MavexID"), "remote-key-42");
}

TEST_F(AdsTest, NetworksStartOnceTheDeviceIsOnlineAndOnlyOnce) {
    Configure(R"({"network": {"reachability": "none"}})");
    LoadAdsScene();
    AdsInitilizer::instance->CallAdsNow();
    RunSeconds(20);
    EXPECT_EQ(platform().events().Count("secondnetwork", "init"), 0u);
    Configure(R"({"network": {"reachability": "wifi"}})");
    AdsInitilizer::instance->CallAdsNow();  // a second request changes nothing
    // 20 s offline and 12 s online make 32 s, just past that look.
    RunSeconds(12);                         // the look 31 s after the request
    EXPECT_EQ(platform().events().Count("secondnetwork", "init"), 1u);
    EXPECT_EQ(platform().events().Count("mediation", "init"), 1u);
}

TEST_F(AdsTest, RemoveAdsKeepsTheMediationBannerOff) {
    LoadAdsScene();
    StartAds();
    auto& controller = *MediationAdsController::instance;
    GameData::RemoveAds(1);
    controller.InitializeBannerAds();
    controller.ShowBanner();
    // A null banner means it was not even created, which is stricter than being hidden.
    EXPECT_EQ(platform().mediation().banner("stackrun-banner"), nullptr);

    GameData::RemoveAds(0);
    // The banner has to be initialized again, since the call made while ads were removed created
    // none.
    controller.InitializeBannerAds();
    controller.ShowBanner();
    RunSeconds(2);
    const BannerView* banner = platform().mediation().banner("stackrun-banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->position, BannerPosition::TopCenter);
    EXPECT_EQ(banner->background.a, 1);
    EXPECT_EQ(banner->background.r, 0);
    EXPECT_TRUE(banner->visible);
}

}  // namespace
}  // namespace sr::test
