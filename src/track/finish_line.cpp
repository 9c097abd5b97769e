// The finish gate.
//
// - The gate fires once: its collider is disabled by the first entry.
// - A failed run never reaches the ending: the gate ignores every body while
//   the runner's fail sequence runs, and stays armed for a revive.
// - Crossing the gate adds the payout upgrades' bonus to the hand stack
//   before the ending takes it (a "+10 %" label rises over the stack), so the
//   stairs ride and the store's banking both pay it.

#include "track/finish_line.h"

#include <cmath>
#include <string>

#include "cash/cash_controller.h"
#include "engine/physics/collider.h"
#include "feedback/cash_anim.h"
#include "feedback/feedback.h"
#include "game/data/game_data.h"
#include "game/data/game_events.h"
#include "game/data/upgrade_effects.h"
#include "runner/player_movement.h"

namespace sr {

SR_COMPONENT(FinishLine);

void FinishLine::Describe(TypeInfo<FinishLine>&) {}

namespace {
// The payout upgrades' bonus on the cash carried across, with a label.
void AddPayoutBonus() {
    CashController* hand = PlayerMovement::LevelHandStack();
    const float percent = UpgradeEffect("Payout");
    if (!hand || percent <= 0) return;
    const int before = hand->totalCash;
    hand->totalCash = FinishLine::WithPayoutBonus(before, percent);
    if (hand->totalCash == before) return;
    if (CashAnim* label = CashAnim::Instance())
        label->Generate(&hand->transform(), "+" + std::to_string(int(std::lround(percent))) + " %");
}
}  // namespace

int FinishLine::WithPayoutBonus(int cash, float percent) {
    if (cash <= 0 || percent <= 0) return cash;
    return CappedSum(cash, int(std::floor(double(cash) * double(percent) / 100)));
}

void FinishLine::OnTriggerEnter(Collider&) {
    Fire();
}

// Retries the gate for a body that stays inside, so an entry refused during a fail sequence gets
// another chance without a new enter event.
void FinishLine::OnTriggerStay(Collider&) {
    Fire();
}

void FinishLine::Fire() {
    Collider* own = GetComponent<Collider>();
    if (own && !own->enabled()) return;
    if (PlayerMovement::RunFailed()) return;
    SoundManager::Play(SoundType::FinishVoiceOver);
    if (own) own->SetEnabled(false);
    AddPayoutBonus();
    GameEvents::Publish(FinishCrossed{});
}

}  // namespace sr
