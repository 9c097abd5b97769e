// The end screens in the real game scene: a level is run to its finish (or
// to a failure) as a player plays it, then the screens are used with the real
// ads objects and the ad stand-ins, and the next scene load is checked.

#include <fstream>

#include "ads/ad_pacing.h"
#include "ads/ads_initilizer.h"
#include "engine/audio/audio.h"
#include "engine/ui/ui.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "platform/platform.h"
#include "store/coins.h"
#include "support/game_scene.h"
#include "ui/end_screens.h"

namespace sr {
namespace {

class EndScreensFlowTest : public test::GameSceneTest {
protected:
    // The first touch, then straight on to the level's end.
    void RunToTheEnd() {
        Tap();
        ASSERT_TRUE(world().RunUntil(
            [&] { return Active("Canvas/LevelComplete") || Active("Canvas/LevelFail"); }, 60 * 90))
            << "the level did not end: at z " << player().transform().position().z << " cash "
            << hand().totalCash << " stop " << player().TempStop;
    }
    void WatchVideo(const std::string& button) {
        Press(button);
        ASSERT_TRUE(world().RunUntil([] { return Platform::Get().fullScreenAdShowing(); }, 240));
        ASSERT_TRUE(world().RunUntil([] { return !Platform::Get().fullScreenAdShowing(); }, 1200));
        Step(2);
    }
    std::string Label(const std::string& path) { return Find(path).GetComponent<Text>()->text; }
    size_t CoinSounds() {
        return world().Service<AudioService>().Find(AudioEvent::Kind::OneShot, "coin_add").size();
    }
    size_t Buzzes(int ms) {
        size_t n = 0;
        for (auto* e : events().Find("vibrator", "vibrate"))
            if ((*e)["ms"] == ms) ++n;
        return n;
    }

    static constexpr const char* kBar = "Canvas/LevelComplete/RewardBar";
    static constexpr const char* kNeedle = "Canvas/LevelComplete/RewardNeedle";
};

TEST_F(EndScreensFlowTest, TheNormalRewardPaysTheCarriedCashOnceAndTheNextLevelFollows) {
    // Starting from 40 shows that the payout is added to the coins and does not replace them.
    GameData::Coins(40);
    Play();
    RunToTheEnd();
    ASSERT_TRUE(Active("Canvas/LevelComplete"));
    const int payout = hub().TempTotalCash;
    // With a payout of 0 the coin checks below would pass even if nothing were paid.
    ASSERT_GT(payout, 0);
    EXPECT_TRUE(Active(kBar)) << "the first level shows the draining bar";
    EXPECT_FALSE(Active(kNeedle));
    EXPECT_EQ(Label(std::string(kBar) + "/NormalBtn/Amount"), std::to_string(payout));
    EXPECT_EQ(Label(std::string(kBar) + "/MultiBtn/Amount"), std::to_string(5 * payout));

    const size_t sounds = CoinSounds(), buzzes = Buzzes(20), landings = Buzzes(10);
    Press(std::string(kBar) + "/NormalBtn");
    Press(std::string(kBar) + "/NormalBtn");  // no longer interactable
    // The coins are credited at the press, before the flying coins land, and the second press adds
    // nothing: the total is 40 + payout, not 40 + 2 * payout.
    EXPECT_EQ(GameData::Coins(), 40 + payout);

    // Twelve coins fly to the HUD's coin counter, with one coin sound.
    Transform& gen = Find(std::string(kBar) + "/NormalBtn/Coins").transform();
    const Vec3 counter = Find("Canvas/HUD/Coins").transform().position();
    RunSeconds(0.7f);
    EXPECT_EQ(CoinSounds(), sounds + 1);
    EXPECT_EQ(Buzzes(20), buzzes + 12);
    ASSERT_GT(gen.childCount(), 0);
    MoveCoins& first = *gen.GetChild(0).GetComponent<MoveCoins>();
    EXPECT_EQ(first.target.get(), &Find("Canvas/HUD/Coins").transform());
    // At 0.8 s the first coin is within 2 units of the counter; depth is left out of the distance.
    RunSeconds(0.1f);
    EXPECT_LT(glm::length(Vec2(first.transform().position() - counter)), 2);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_1:Complete") << "nothing sent yet";

    // At 2.8 s the coins have landed but the scene has not been reloaded; the reload and the Next
    // event come by 3.1 s.
    RunSeconds(2.0f);
    EXPECT_EQ(world().sceneLoadCount(), 1);
    EXPECT_EQ(Buzzes(10), landings + 12) << "every coin landed";
    RunSeconds(0.3f);
    Step();
    EXPECT_EQ(world().sceneLoadCount(), 2);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_1:Next");
    EXPECT_EQ(GameDataEvents().back(), (nlohmann::json{{"LVL_1", "Next"}}));
    EXPECT_TRUE(Active("Levels/Level02"));
    EXPECT_TRUE(Active("Canvas/MainMenu"));
    EXPECT_FALSE(Active("Canvas/LevelComplete"));
    // The balance survives the reload and the payout is not credited a second time.
    EXPECT_EQ(GameData::Coins(), 40 + payout);
}

TEST_F(EndScreensFlowTest, TheNeedleLevelPaysTheMultiplierShownWhenTheVideoWasAskedFor) {
    GameData::LevelNo(1);
    GameData::VisibleLevelId(1);
    GameData::IsRated(1);  // no rate-us dialog over the second level's menu
    StartAdsThatFill();
    Play();
    RunToTheEnd();
    ASSERT_TRUE(Active(kNeedle)) << "the second level shows the needle";
    const int payout = hub().TempTotalCash;
    ASSERT_GT(payout, 0);
    RunSeconds(0.6f);
    Press(std::string(kNeedle) + "/MultiBtn");
    const MultiReward_OnVideo& needle = *Find(kNeedle).GetComponent<MultiReward_OnVideo>();
    const int shown = needle.multiply;
    EXPECT_EQ(Label(std::string(kNeedle) + "/MultiBtn/Times"), "X" + std::to_string(shown));
    EXPECT_EQ(Label(std::string(kNeedle) + "/MultiBtn/Amount"),
              "+" + std::to_string(shown * payout));
    ASSERT_TRUE(world().RunUntil([] { return Platform::Get().fullScreenAdShowing(); }, 240));
    ASSERT_TRUE(world().RunUntil([] { return !Platform::Get().fullScreenAdShowing(); }, 1200));
    Step(2);
    EXPECT_EQ(GameData::Coins(), shown * payout);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_2:MultiReward");
    const int loads = world().sceneLoadCount();
    RunSeconds(3.1f);
    EXPECT_EQ(world().sceneLoadCount(), loads + 1);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_2:MultiReward") << "the needle sends no Next";
    EXPECT_TRUE(Active("Levels/Level03"));
    EXPECT_EQ(GameData::Coins(), shown * payout);
}

TEST_F(EndScreensFlowTest, AWatchedVideoOnTheBarPaysFiveTimes) {
    StartAdsThatFill();
    Play();
    RunToTheEnd();
    const int payout = hub().TempTotalCash;
    WatchVideo(std::string(kBar) + "/MultiBtn");
    EXPECT_EQ(GameData::Coins(), 5 * payout);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_1:MultiReward");
    RunSeconds(3.1f);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_1:Next");
    EXPECT_TRUE(Active("Levels/Level02"));
    EXPECT_EQ(GameData::Coins(), 5 * payout);
}

// A video asked for within the 3 s after Claim is paid even when its request
// is still in flight as the screen's 3 s run out (a ping that never answers,
// or the default ping asked for at the last moment): the next level waits for
// the request to end, then follows with its interstitial.
class VideoAfterClaimTest : public EndScreensFlowTest {
protected:
    void VideoAfterClaim(bool pingAnswers, float seconds) {
        StartAdsThatFill();
        // The shipped pacing holds an interstitial back on level 1 and for a
        // minute after a rewarded video (AdPacingScenarioTest); here it is off,
        // so the interstitial the screen asks for once the video is done shows.
        AdPacing::instance->FirstAfterLevels = 0;
        AdPacing::instance->CooldownAfterRewarded = 0;
        Play();
        RunToTheEnd();
        ASSERT_TRUE(Active(kBar));
        std::ofstream(dataDir() / "ping.json")
            << R"({"network": {"ping": {"answers": )" << (pingAnswers ? "true" : "false")
            << R"(}}, "mediation": {"interstitial": {"fill": true, "loadDelay": 0.5, "length": 3}}})";
        Platform::Get().LoadSettingsFile(dataDir() / "ping.json");
        const int payout = hub().TempTotalCash;
        const int loads = world().sceneLoadCount();
        Press(std::string(kBar) + "/NormalBtn");
        RunSeconds(seconds);
        Press(std::string(kBar) + "/MultiBtn");
        ASSERT_TRUE(world().RunUntil([] { return Platform::Get().fullScreenAdShowing(); }, 60 * 5));
        EXPECT_EQ(world().sceneLoadCount(), loads) << "the screen waits for the video";
        ASSERT_TRUE(
            world().RunUntil([] { return !Platform::Get().fullScreenAdShowing(); }, 60 * 10));
        Step(3);
        EXPECT_EQ(GameData::Coins(), payout + 5 * payout) << "Claim and the video both paid";
        ASSERT_TRUE(world().RunUntil([&] { return world().sceneLoadCount() > loads; }, 60 * 5));
        EXPECT_TRUE(Active("Levels/Level02"));
        EXPECT_EQ(GameData::Coins(), 6 * payout);
        // The interstitial between the levels was asked for and shown.
        ASSERT_TRUE(world().RunUntil([] { return Platform::Get().fullScreenAdShowing(); }, 60 * 5));
        EXPECT_EQ(Platform::Get().currentFullScreenAd()->kind, AdKind::Interstitial);
    }
};

TEST_F(VideoAfterClaimTest, WithAPingThatNeverAnswers) {
    VideoAfterClaim(false, 1.0f);
}

TEST_F(VideoAfterClaimTest, WithTheDefaultPingAtTheLastMoment) {
    VideoAfterClaim(true, 2.95f);
}

TEST_F(EndScreensFlowTest, AReviveByVideoAddsFiveHundredAndTheRunGoesOn) {
    StartAdsThatFill();
    Play();
    Tap();
    RunSeconds(1);
    hand().Action(MathTypes::SubtructCash, 100000);
    ASSERT_TRUE(world().RunUntil([&] { return Active("Canvas/LevelFail"); }, 60 * 3));
    const int cash = hand().totalCash;
    const size_t sent = GameDataEvents().size();
    const float z = player().transform().position().z;

    WatchVideo("Canvas/LevelFail/RewardBtn");
    EXPECT_FALSE(Active("Canvas/LevelFail"));
    EXPECT_TRUE(Active("Canvas/GamePlay"));
    EXPECT_EQ(hand().totalCash, cash + 500);
    RunSeconds(1);
    EXPECT_GT(player().transform().position().z, z + 3) << "running on from where it stood";
    EXPECT_EQ(GameDataEvents().size(), sent) << "a revive sends nothing";
    EXPECT_EQ(world().sceneLoadCount(), 2) << "no reload (the ads scene was the first)";
}

TEST_F(EndScreensFlowTest, RetryReloadsTheSameLevelWithTheRestartEvent) {
    struct Case {
        int visible;
        const char* event;
        const char* level;
    };
    for (Case c : {Case{0, "GameData:LVL_1:Restart", "Levels/Level01"},
                   Case{4, "GameData:LVL_5:Restart", "Levels/Level05"}}) {
        SCOPED_TRACE(c.event);
        // Begins each case afresh, so the load count of 2 below, one for Play and one for the
        // retry, holds for both.
        Restart();
        // The index counts from 0 while event and level names count from 1: index 4 is reported as
        // LVL_5 and loads Level05.
        GameData::LevelNo(c.visible);
        GameData::VisibleLevelId(c.visible);
        GameData::IsRated(1);  // no rate-us dialog over the menu to tap through
        Play();
        Tap();
        hand().Action(MathTypes::SubtructCash, 100000);
        ASSERT_TRUE(world().RunUntil([&] { return Active("Canvas/LevelFail"); }, 60 * 3));
        Press("Canvas/LevelFail/NormalBtn");
        Step();
        EXPECT_EQ(DesignEvents().back(), c.event);
        EXPECT_EQ(GameDataEvents().back()["LVL_" + std::to_string(c.visible + 1)], "Restart");
        EXPECT_EQ(world().sceneLoadCount(), 2);
        EXPECT_TRUE(Active(c.level));
        EXPECT_TRUE(Active("Canvas/MainMenu"));
        EXPECT_EQ(GameData::VisibleLevelId(), c.visible);
    }
}

TEST_F(EndScreensFlowTest, TheNextUnlockBarFollowsTheLevelsAdapter) {
    struct Case {
        int visible;  // the level played, counted from 0
        const char* icon;
        const char* percent;
        bool pop, logo;
    };
    // The bar fills by about a third per level: index 0 ends at 33% and index 2 at 100%, where the
    // pop-up appears. Index 12 is past the last level, so the logo replaces the bar.
    const Case cases[] = {
        {0, "unlock_roulette", "33%", false, false},  // Rullet 0 ... 0.33
        {2, "unlock_roulette", "100%", true, false},  // Rullet 0.67 ... 1
        {11, "unlock_chess", "100%", true, false},    // the last level
        {12, "", "", false, true},                    // past the last level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        Restart();
        GameData::LevelNo(c.visible);
        GameData::VisibleLevelId(c.visible);
        Play();
        Tap();
        hub().LvlComplete();  // as the level's ending does
        Step();
        const std::string bar = "Canvas/LevelComplete/NextUnlock";
        EXPECT_EQ(Find("Canvas/LevelComplete/Logo").activeSelf(), c.logo);
        EXPECT_EQ(Find(bar).activeSelf(), !c.logo);
        // The bar needs time to fill, so the icon, percentage and pop-up are read only after 2.1
        // s.
        RunSeconds(2.1f);
        if (c.logo) continue;
        EXPECT_EQ(Find(bar + "/Main_Icon").GetComponent<Image>()->sprite.name, c.icon);
        EXPECT_EQ(Label(bar + "/Percent"), c.percent);
        EXPECT_EQ(Find(bar + "/PopUp").activeSelf(), c.pop);
    }
}

}  // namespace
}  // namespace sr
