// The level hub (placeholder bodies; the level flow is built on these).

#include "game/game_manager.h"

#include "cash/cash_controller.h"
#include "game/game_data.h"
#include "game/level_properties.h"
#include "runner/player_movement.h"
#include "store/idle_game_manager.h"
#include "track/slide_on_money.h"

namespace sr {

// Provides one shared GameManager and turns the stored level number into an entry of Levels. The
// shared reference is cleared at world start, then filled by Awake or by an earlier call to
// Instance, which searches the scene.
SR_COMPONENT(GameManager);
SR_ON_WORLD_START([] { GameManager::instance = nullptr; });

void GameManager::Describe(TypeInfo<GameManager>& t) {
    t.field("CanTest", &GameManager::CanTest)
        .field("LevelID", &GameManager::LevelID)
        .field("Player", &GameManager::Player)
        .field("Levels", &GameManager::Levels);
}

GameManager* GameManager::Instance() {
    if (!instance) instance = FindFirstObjectOfType<GameManager>();
    return instance.get();
}

LevelProperties* GameManager::CurrentLevel() {
    // Without this return the clamp's upper bound would be -1.
    if (Levels.empty()) return nullptr;
    int n = int(Levels.size());
    int i = math::Clamp(GameData::LevelNo(), 0, n - 1);
    // The clamped index is written back, so asking for the level can change the stored number:
    // with 5 levels, 7 becomes 4.
    GameData::LevelNo(i);
    return Levels[size_t(i)].get();
}

void GameManager::_Reset() {}
void GameManager::startGame() {}
void GameManager::LvlComplete() {}
void GameManager::LvlFail() {}
void GameManager::Revive() {}
void GameManager::RestartGame() {}
// Callback is taken by value so the coroutine keeps its own copy through the wait.
Routine GameManager::Delay(std::function<void()> Callback, float t) {
    co_await WaitForSeconds(t);
    if (Callback) Callback();
}
std::string GameManager::Sortrn(int value) const { return GameData::Sortrn(value); }
void GameManager::Awake() {
    if (!instance) instance = this;
}
void GameManager::Update() {}

}  // namespace sr
