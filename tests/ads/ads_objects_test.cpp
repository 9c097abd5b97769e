// The ads objects across scene loads: the first copy is kept, later copies
// remove themselves, and the networks start once.

#include <gtest/gtest.h>

#include "ads_fixture.h"

namespace sr::test {
namespace {

TEST_F(AdsTest, ASecondCopyOfTheAdsObjectsRemovesItselfAndTheFirstKeepsServing) {
    LoadAdsScene();
    StartAds();
    MediationAdsController* mediation = MediationAdsController::instance.get();
    WatchRewardedVideoAd* rewarded = WatchRewardedVideoAd::instance.get();

    LoadAdsScene();  // the game scene loaded again, with its own copy
    Step(2);
    EXPECT_EQ(world().FindObjectsOfType<AssignAdIds>(true).size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<MediationAdsController>(true).size(), 1u);
    EXPECT_EQ(MediationAdsController::instance.get(), mediation);
    EXPECT_EQ(WatchRewardedVideoAd::instance.get(), rewarded);

    AdsInitilizer::instance->CallAdsNow();
    RequestReward();
    RunThroughVideo();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(platform().events().Count("mediation", "init"), 1u);
    EXPECT_EQ(platform().events().Count("secondnetwork", "init"), 1u);
}

TEST_F(AdsTest, ASceneOpenedWithoutTheStartUpSceneCanStartTheNetworksItself) {
    LoadSceneJson(R"({"objects": [{"template": "templates/managers/ads.json",
                      "set": {"AdsInitilizer:AdsInitilizer.CallOnStart": true}}]})");
    RunSeconds(4);
    EXPECT_EQ(platform().events().Count("secondnetwork", "init"), 1u);
    EXPECT_TRUE(MediationAdsController::instance->HasRewardedAd());
}

}  // namespace
}  // namespace sr::test
