#pragma once
// The real game scene on a store level (level 3), with helpers to bring the
// runner over the finish line and to watch the store's customers.

#include <fstream>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh_agent.h"
#include "game/data/game_data.h"
#include "store/cash_counter.h"
#include "store/customer_ai.h"
#include "store/customer_manager.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/try_room.h"
#include "support/game_scene.h"
#include "support/store_entry.h"

namespace sr::test {

class StoreTest : public GameSceneTest {
protected:
    // Loads the game scene on the store level and starts the run (the
    // fixture's finger taps the touch field, as a player would).
    void PlayStoreLevel() {
        GameData::LevelNo(kStoreLevel);
        GameData::VisibleLevelId(kStoreLevel);
        GameData::IsRated(1);
        Play();
        Tap();
    }
    // The runner just before the finish gate with `cash` in hand, over it.
    void RunOverTheFinish(int cash = 120) { ASSERT_TRUE(test::RunOverTheFinish(world(), cash)); }
    // PlayStoreLevel, RunOverTheFinish and the 2 s walk-in.
    void EnterStore(int cash = 120) {
        PlayStoreLevel();
        RunOverTheFinish(cash);
        RunSeconds(2.05f);
    }
    IdleGameManager& store() { return *IdleGameManager::Instance(); }
    Stall& stall(int i) { return *store().AllStals[size_t(i)]; }
    TryRoom& room(int i) { return *store().AllTryRooms[size_t(i)]; }
    CashCounter& counter() { return *store()._CashCounter; }
    std::vector<CustomerAI*> Customers() { return world().FindObjectsOfType<CustomerAI>(); }
    std::string SaveFile(const std::string& name) {
        std::ifstream in(dataDir() / (name + ".txt"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void WriteSaveFile(const std::string& name, const std::string& text) {
        std::ofstream(dataDir() / (name + ".txt"), std::ios::binary) << text;
    }
};

}  // namespace sr::test
