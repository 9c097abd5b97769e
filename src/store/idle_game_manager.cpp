// The idle-store ending's manager: its designer-set parts and its
// not-working state, which every level reset returns it to.
//
// - Reset: the store camera stops following the runner, the outer wall hides.
// - While CanWork is true the store camera sits at the runner's position plus
//   `offset`, placed after every frame tick, with no smoothing.

#include "store/idle_game_manager.h"

#include "engine/fx/particle_system.h"
#include "game/game_manager.h"
#include "runner/player_movement.h"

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
        .field("Conffiti", &IdleGameManager::Conffiti)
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

void IdleGameManager::StopCustomers() {
    StopAllRoutines();
}

void IdleGameManager::LateUpdate() {
    if (!CanWork || !TopCamera) return;
    GameManager* hub = GameManager::Instance();
    if (!hub || !hub->Player) return;
    TopCamera->transform().SetPosition(hub->Player->transform().position() + offset);
}

}  // namespace sr
