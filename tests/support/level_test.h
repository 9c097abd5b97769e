#pragma once
// A fixture that starts the real game on a chosen level, as a returning player
// who has already rated the game (no rate-us dialog in the way).

#include "cash/cash_controller.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "support/world_fixture.h"

namespace sr::test {

class LevelTest : public WorldTest {
protected:
    // Loads the game scene on level `level` (0 is the first) and runs a frame.
    void Play(int level) {
        GameData::LevelNo(level);
        GameData::VisibleLevelId(level);
        GameData::IsRated(1);
        world().SetBuildList({"scenes/game.json"});
        world().LoadScene(0);
        Step();
    }
    GameManager& hub() { return *GameManager::Instance(); }
    PlayerMovement& player() { return *hub().Player; }
    CashController& hand() { return *hub().HandStack(); }
};

}  // namespace sr::test
