// The game as it ships: the build list from content, the start-up scene
// first, then the game scene with the settings on its menu.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio.h"
#include "engine/json_util.h"
#include "feedback/feedback.h"
#include "game/game_data.h"
#include "game/game_manager.h"
#include "game/level_properties.h"
#include "startup_fixture.h"

namespace sr {
namespace {

constexpr const char* kGear = "Canvas/MainMenu/Settings/SettingsBtn";
constexpr const char* kBox = "Canvas/MainMenu/Settings/SettingsPanel/Box";

class LaunchTest : public test::StartupTest {
protected:
    void LaunchGame() {
        nlohmann::json build = ReadJsonFile(world().content().Resolve("build.json"));
        world().SetBuildList(build["scenes"].get<std::vector<std::string>>());
        world().LoadSceneFile(world().buildList()[0], 0);
    }
    bool InGame() { return world().activeSceneIndex() == 1; }
    size_t Count(const char* sdk, const char* kind) { return platform().events().Count(sdk, kind); }
};

TEST_F(LaunchTest, AFreshPlayerAcceptsTheTermsAndReachesTheFirstLevel) {
    LaunchGame();
    EXPECT_EQ(world().activeSceneFile(), "scenes/startup.json");
    RunSeconds(5);
    EXPECT_TRUE(Active("Canvas/PP"));
    EXPECT_EQ(Count("secondnetwork", "init"), 0u);

    Press("Canvas/PP/Box/AcceptBtn");
    ASSERT_TRUE(world().RunUntil([&] { return InGame(); }, 61));
    EXPECT_EQ(world().activeSceneFile(), "scenes/game.json");
    Step();
    GameManager* hub = GameManager::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->CurrentLevel()->gameObject().name, "Level01");
    EXPECT_TRUE(Active("Canvas/MainMenu"));
    EXPECT_TRUE(Active(kGear));
    // The ads objects came along and start the networks once the wait is over.
    RunSeconds(1.5f);
    EXPECT_EQ(Count("secondnetwork", "init"), 1u);

    // The next launch goes straight through.
    Restart();
    LaunchGame();
    Step();
    EXPECT_FALSE(Active("Canvas/PP"));
    EXPECT_TRUE(world().RunUntil([&] { return InGame(); }, 61));
}

TEST_F(LaunchTest, TheMenuSwitchesSetTheMusicAndBuzzWhileVibrationIsOn) {
    GameData::PP(1);
    LaunchGame();
    ASSERT_TRUE(world().RunUntil([&] { return InGame(); }, 61));
    Step();
    AudioSource* music = SoundManager::Instance()->BgSound.get();
    ASSERT_NE(music, nullptr);

    Press(kGear);  // opening the panel the first time gives a buzz
    EXPECT_EQ(Count("vibrator", "vibrate"), 1u);
    EXPECT_EQ(platform().events().Last("vibrator", "vibrate")->at("ms"), 50);
    EXPECT_FLOAT_EQ(music->volume, 0.6f) << "the designer's music volume";

    Press(std::string(kBox) + "/SoundBtn");
    EXPECT_EQ(GameData::SoundVolume(), 0);
    EXPECT_FLOAT_EQ(music->volume, 0);
    Press(std::string(kBox) + "/SoundBtn");
    EXPECT_FLOAT_EQ(music->volume, 0.6f) << "the designer's music volume";
    EXPECT_EQ(Count("vibrator", "vibrate"), 3u);

    // Switching vibration off is silent; switching it on again buzzes.
    Press(std::string(kBox) + "/VibrationBtn");
    EXPECT_EQ(GameData::Vibration(), 0);
    EXPECT_EQ(Count("vibrator", "vibrate"), 3u);
    Press(std::string(kBox) + "/SoundBtn");
    EXPECT_EQ(Count("vibrator", "vibrate"), 3u);
    Press(std::string(kBox) + "/VibrationBtn");
    EXPECT_EQ(Count("vibrator", "vibrate"), 4u);
    // Each refresh stops a running buzz before the next one.
    EXPECT_EQ(Count("vibrator", "cancel"), 6u);
}

}  // namespace
}  // namespace sr
