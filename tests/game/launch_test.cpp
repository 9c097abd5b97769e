// The game as it ships: the build list from content, the start-up scene
// first, then the game scene with the settings on its menu.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio.h"
#include "engine/json_util.h"
#include "engine/snapshot.h"
#include "engine/ui/ui.h"
#include "feedback/feedback.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "game/flow/game_manager.h"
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

// The privacy panel on phones of every shape, upright and on their side:
// the whole box on screen, its texts inside it and large enough to read, the
// title clear of it, the loading screen's bill out of sight behind it, and
// its button takes the tap.
TEST_F(LaunchTest, ThePrivacyPanelFitsEveryScreenShape) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}, std::pair{1280, 720},
                        std::pair{2340, 1080}, std::pair{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Restart();
        GameData::PP(0);  // a first launch each time
        world().SetScreenSize(w, h);
        LaunchGame();
        Step();
        ASSERT_TRUE(Active("Canvas/PP"));
        const Rect box = Find("Canvas/PP/Box").GetComponent<RectTransform>()->screenRect();
        EXPECT_GE(box.min.x, 0.0f);
        EXPECT_GE(box.min.y, 0.0f);
        EXPECT_LE(box.max.x, float(w));
        EXPECT_LE(box.max.y, float(h));
        for (Text* t : Find("Canvas/PP/Box").GetComponentsInChildren<Text>()) {
            const Rect r = t->GetComponent<RectTransform>()->screenRect();
            EXPECT_TRUE(r.min.x >= box.min.x && r.max.x <= box.max.x && r.min.y >= box.min.y &&
                        r.max.y <= box.max.y)
                << t->gameObject().Path() << " inside the box";
            EXPECT_GE(float(t->fontSize) * t->GetComponent<RectTransform>()->scaleFactor(), 15.0f)
                << t->gameObject().Path() << " large enough to read";
        }
        const Rect title = Find("Canvas/Title").GetComponent<RectTransform>()->screenRect();
        EXPECT_GE(title.min.y, box.max.y) << "the title clear of the box";
        EXPECT_LE(title.max.y, float(h)) << "the title on screen";
        // The loading screen's bill waits behind the box, wholly.
        const Rect bill = Find("Canvas/Cash").GetComponent<RectTransform>()->screenRect();
        EXPECT_TRUE(bill.min.y >= box.min.y && bill.max.y <= box.max.y)
            << "the bill " << bill.min.y << "-" << bill.max.y << ", the box " << box.min.y << "-"
            << box.max.y;
        Press("Canvas/PP/Box/AcceptBtn");
        EXPECT_EQ(GameData::PP(), 1) << "accepted";
    }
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

// The game scene carries its own sound manager for a game started from it
// alone; loaded after the start-up scene, that copy must leave no trace: the
// start-up scene's music plays on, alone, into the game and after a retry.
TEST_F(LaunchTest, TheMusicPlaysOnIntoTheGameAndThroughAReload) {
    GameData::PP(1);
    LaunchGame();
    auto music = [&] {
        std::vector<std::string> out;
        const nlohmann::json snapshot = WorldSnapshot(world());
        for (const auto& s : snapshot["sounds"])
            out.push_back(s["source"].get<std::string>() + " " + s["clip"].get<std::string>() +
                          (s["loop"].get<bool>() ? " loop " : " once ") +
                          std::to_string(s["volume"].get<float>()).substr(0, 4));
        return out;
    };
    Step(2);
    const std::vector<std::string> startup = music();
    EXPECT_EQ(startup, std::vector<std::string>{"SoundManager/Music bg_music loop 0.60"});
    auto& audio = world().Service<AudioService>();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "into the game" : "a reload of the game scene");
        audio.ClearHistory();
        if (load == 0)
            ASSERT_TRUE(world().RunUntil([&] { return InGame(); }, 61));
        else
            world().LoadSceneFile(world().buildList()[1], 1);
        Step(3);
        for (const AudioEvent& e : audio.history()) {
            const std::string clip = e.clip ? e.clip->name : "";
            ADD_FAILURE() << "a sound started or stopped by the load: " << e.sourcePath << " "
                          << clip;
        }
        EXPECT_EQ(music(), startup);
        EXPECT_EQ(world().FindObjectsOfType<SoundManager>().size(), 1u);
    }
}

}  // namespace
}  // namespace sr
