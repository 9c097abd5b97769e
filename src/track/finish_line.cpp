// The finish gate.
//
// - The gate fires once: its collider is disabled by the first entry.
// - A failed run never reaches the ending: the gate ignores every body while
//   the runner's fail sequence runs, and stays armed for a revive.

#include "track/finish_line.h"

#include "engine/physics/collider.h"
#include "feedback/feedback.h"
#include "game/data/game_events.h"
#include "runner/player_movement.h"

namespace sr {

SR_COMPONENT(FinishLine);

void FinishLine::Describe(TypeInfo<FinishLine>&) {}

void FinishLine::OnTriggerEnter(Collider&) {
    Fire();
}

void FinishLine::OnTriggerStay(Collider&) {
    Fire();
}

void FinishLine::Fire() {
    Collider* own = GetComponent<Collider>();
    if (own && !own->enabled()) return;
    if (PlayerMovement::RunFailed()) return;
    SoundManager::Play(SoundType::FinishVoiceOver);
    if (own) own->SetEnabled(false);
    GameEvents::Publish(FinishCrossed{});
}

}  // namespace sr
