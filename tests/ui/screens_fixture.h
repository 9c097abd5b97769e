#pragma once
// A small game scene around the real end-screen templates:
//
//   AdsObjects           templates/managers/ads.json (started by StartAds)
//   Game                 GameManager with three levels L1 ... L3
//   L1, L2, L3           LevelProperties
//   Canvas
//     LevelCompleteScreen   templates/ui/complete_screen.json (inactive)
//     LevelFailScreen       templates/ui/fail_screen.json (inactive)
//
// The scene is build index 0, so a reload loads it again. Buttons are
// pressed through input scripts, as a player would.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "engine/ui/ui.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "game/flow/game_manager.h"
#include "support/finger.h"
#include "support/world_fixture.h"
#include "ui/end_screens.h"

namespace sr::test {

inline const char* kScreensScene = R"({"objects": [
  {"template": "templates/managers/ads.json"},
  {"name": "Game", "components": [{"type": "GameManager",
     "Levels": ["L1:LevelProperties", "L2:LevelProperties", "L3:LevelProperties"]}]},
  {"name": "L1", "components": [{"type": "LevelProperties", "InitCash": 10}]},
  {"name": "L2", "components": [{"type": "LevelProperties", "InitCash": 10}]},
  {"name": "L3", "components": [{"type": "LevelProperties", "InitCash": 10}]},
  {"name": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [1080, 1920]}, {"type": "RectTransform"}],
   "children": [
     {"template": "templates/ui/complete_screen.json", "name": "LevelCompleteScreen", "active": false},
     {"template": "templates/ui/fail_screen.json", "name": "LevelFailScreen", "active": false}]}
]})";

class ScreensTest : public WorldTest {
protected:
    ScreensTest() { LoadFixture(); }

    // A fresh process on a fresh save: the data folder is kept by Restart,
    // so the counters an earlier case moved are put back.
    void Fresh(int visibleLevel = 0, int coins = 0) {
        Restart();
        GameData::LevelNo(visibleLevel);
        GameData::VisibleLevelId(visibleLevel);
        GameData::Coins(coins);
        LoadFixture();
    }

    void LoadFixture() {
        scene_ = dataDir() / "screens_scene.json";
        std::ofstream(scene_) << kScreensScene;
        world().SetBuildList({scene_.string()});
        world().LoadSceneFile(scene_, 0);
    }

    GameManager& gm() { return *GameManager::Instance(); }
    LevelProperties& level(int i) { return *gm().Levels[size_t(i)]; }

    // The complete screen comes up for the level just played, as the level
    // hub shows it: before the counters move on.
    void ShowComplete(int carried) {
        gm().TempTotalCash = carried;
        Find("Canvas/LevelCompleteScreen").SetActive(true);
        GameData::LevelNo(GameData::LevelNo() + 1);
        GameData::VisibleLevelId(GameData::VisibleLevelId() + 1);
    }
    void ShowFail() { Find("Canvas/LevelFailScreen").SetActive(true); }

    // Presses the button at the path `at` seconds from now; the test runs the frames.
    void Press(const std::string& path, float at = 0) { Finger(world()).PressAt(path, at); }

    template <class T>
    T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component at " + path);
        return *c;
    }

    int loads() { return world().sceneLoadCount(); }

    static constexpr const char* kBar = "Canvas/LevelCompleteScreen/RewardBar";
    static constexpr const char* kNeedle = "Canvas/LevelCompleteScreen/RewardNeedle";
    static constexpr const char* kUnlock = "Canvas/LevelCompleteScreen/NextUnlock";
    static constexpr const char* kFail = "Canvas/LevelFailScreen";

private:
    std::filesystem::path scene_;
};

}  // namespace sr::test
