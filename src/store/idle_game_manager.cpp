// The idle-store ending's manager: its not-working state (the store itself
// comes later).

#include "store/idle_game_manager.h"

namespace sr {

SR_COMPONENT(IdleGameManager);

namespace {
Ref<IdleGameManager> g_instance;
}
SR_ON_WORLD_START([] { g_instance = nullptr; });

void IdleGameManager::Describe(TypeInfo<IdleGameManager>& t) {
    t.field("TopCamera", &IdleGameManager::TopCamera)
        .field("offset", &IdleGameManager::offset)
        .field("CanWork", &IdleGameManager::CanWork)
        .field("IdleGameStartPosition", &IdleGameManager::IdleGameStartPosition)
        .field("OuterWall", &IdleGameManager::OuterWall)
        .method("Reset", &IdleGameManager::Reset)
        .method("StartIdleGame", &IdleGameManager::StartIdleGame)
        .method("StopCustomers", &IdleGameManager::StopCustomers);
}

IdleGameManager* IdleGameManager::Instance() {
    if (!g_instance) g_instance = FindFirstObjectOfType<IdleGameManager>();
    return g_instance.get();
}

void IdleGameManager::Reset() {
    CanWork = false;
    if (OuterWall) OuterWall->SetActive(false);
}

void IdleGameManager::StartIdleGame() {}
void IdleGameManager::StopCustomers() { StopAllRoutines(); }

void IdleGameManager::LateUpdate() {
    if (CanWork && TopCamera) {
        // The store camera follows the runner; the runner is found by tag.
        (void)0;
    }
}

}  // namespace sr
