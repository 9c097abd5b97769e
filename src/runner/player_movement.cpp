// The runner character (placeholder bodies).

#include "runner/player_movement.h"

#include "cash/cash_controller.h"

namespace sr {

SR_COMPONENT(PlayerMovement);
SR_COMPONENT(HightAdjust);
SR_COMPONENT(LookAtCamera);

void PlayerMovement::Describe(TypeInfo<PlayerMovement>& t) {
    t.field("ForwordSpeed", &PlayerMovement::ForwordSpeed)
        .field("RampWidth", &PlayerMovement::RampWidth)
        .field("_CashController", &PlayerMovement::_CashController);
}
void PlayerMovement::Reset() {}
void PlayerMovement::OnStartMove() {}
void PlayerMovement::ResetAgain() {}
void PlayerMovement::Movemnt() {}
void PlayerMovement::AimingControlls() {}
void PlayerMovement::ClampAngle() {}
Routine PlayerMovement::ChangePathArea(bool, float, float) { co_return; }
void PlayerMovement::Fall() {}
Routine PlayerMovement::MoveOnPoints(std::vector<Ref<Transform>>) { co_return; }
Routine PlayerMovement::MoveToPoint(Vec3, std::function<void()>, bool) { co_return; }
Routine PlayerMovement::WallToJump() { co_return; }
Routine PlayerMovement::FinishLine(Vec3) { co_return; }
Routine PlayerMovement::OnFail() { co_return; }
void PlayerMovement::Update() {}
void PlayerMovement::FixedUpdate() {}

void HightAdjust::Describe(TypeInfo<HightAdjust>& t) { t.field("Offset", &HightAdjust::Offset); }
void HightAdjust::adjustHeight() {}
void HightAdjust::Start() {}
void LookAtCamera::Describe(TypeInfo<LookAtCamera>& t) { t.field("cam", &LookAtCamera::cam); }
void LookAtCamera::Start() {}
void LookAtCamera::Update() {}

}  // namespace sr
