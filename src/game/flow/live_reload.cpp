// The game's rules for live reloads (see live_reload.h).

#include "game/flow/live_reload.h"

#include <algorithm>

#include "engine/content_watch.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"

namespace sr {

// Gives the watcher a test that answers whether a live object may take a new local position. With
// no manager or no player there is no runner to compare with, so the move is allowed.
void UseLiveReloadRules(ContentWatcher& watcher) {
    watcher.mayMove = [](const GameObject& live, const Vec3& newLocal) {
        if (!live.activeInHierarchy() || live.GetComponent<RectTransform>()) return true;
        GameManager* gm = GameManager::Instance();
        PlayerMovement* player = gm ? gm->Player.get() : nullptr;
        if (!player) return true;
        const GameObject& runner = player->gameObject();
        for (const GameObject* g = &live; g; g = g->parent())
            if (g == &runner) return false;
        const float oldZ = live.transform().position().z;
        const GameObject* parent = live.parent();
        const float newZ = parent ? parent->transform().TransformPoint(newLocal).z : newLocal.z;
        // The nearer of the two world positions decides: with the runner at z 10, a move from 15
        // to 11 is refused because 11 is not above 12.
        return std::min(oldZ, newZ) > runner.transform().position().z + kMoveAheadMargin;
    };
}

}  // namespace sr
