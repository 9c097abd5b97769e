/*
 * Carries a world from a fresh scene load to an open store. Progress is saved before the scene
 * loads, the run starts after its first frame, and the cash is set before the runner is moved to
 * the gate.
 */
#include "support/store_entry.h"

#include "cash/cash_controller.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "store/idle_game_manager.h"

namespace sr::test {

void PlayStoreLevel(World& world) {
    GameData::LevelNo(kStoreLevel);
    GameData::VisibleLevelId(kStoreLevel);
    GameData::IsRated(1);
    world.SetBuildList({"scenes/game.json"});
    world.LoadScene(0);
    world.Step();
    GameManager::Instance()->startGame();
}

bool RunOverTheFinish(World& world, int cash) {
    GameManager& hub = *GameManager::Instance();
    hub.HandStack()->totalCash = cash;
    Transform& runner = hub.Player->transform();
    runner.SetPosition({0, runner.position().y, 236});
    IdleGameManager* store = IdleGameManager::Instance();
    return store && world.RunUntil([&] { return store->started(); }, 600);
}

bool OpenStore(World& world, int cash) {
    PlayStoreLevel(world);
    if (!RunOverTheFinish(world, cash)) return false;
    // The extra 0.05 s keeps rounding from ending the wait inside the 2 s walk-in.
    world.RunSeconds(2.05f);
    return true;
}

}  // namespace sr::test
