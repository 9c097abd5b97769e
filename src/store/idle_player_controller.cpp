// The idle player's bags in hand (see idle_player_controller.h).

#include "store/idle_player_controller.h"

#include "engine/anim/animator.h"
#include "store/bag_in_hand.h"

namespace sr {

// Start empties the count through Reset; each animator IK pass then reads it afresh and pins the
// right hand to HandIK while it is above 0.
SR_COMPONENT(IdlePlayerController);

namespace {
const WorldLocal<Ref<IdlePlayerController>> g_instance;
}

void IdlePlayerController::Describe(TypeInfo<IdlePlayerController>& t) {
    t.field("HandIK", &IdlePlayerController::HandIK)
        .field("Anim", &IdlePlayerController::Anim)
        .field("_Bags", &IdlePlayerController::_Bags)
        .method("Reset", &IdlePlayerController::Reset)
        .method("StartWorking", &IdlePlayerController::StartWorking);
}

IdlePlayerController* IdlePlayerController::Instance() {
    // Searches only while the stored reference is empty; if the scene has none, the result is null
    // and the next call searches again.
    if (!g_instance) g_instance = FindFirstObjectOfType<IdlePlayerController>();
    return g_instance.get();
}

void IdlePlayerController::Start() {
    Reset();
}

void IdlePlayerController::Reset() {
    if (!_Bags) return;
    // Zeroed first because UpdateBags takes a change, not a total: passing 0 alone would keep the
    // old count.
    _Bags->BagCount = 0;
    _Bags->UpdateBags(0);
}

void IdlePlayerController::OnAnimatorIK(int) {
    if (!Anim || !_Bags || _Bags->BagCount <= 0 || !HandIK) return;
    // Weight 1 puts the hand fully on the target, with no blend of the animated pose.
    Anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    Anim->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
    Anim->SetIKPosition(AvatarIKGoal::RightHand, HandIK->position());
    Anim->SetIKRotation(AvatarIKGoal::RightHand, HandIK->rotation());
}

}  // namespace sr
