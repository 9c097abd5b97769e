// The cash stack (placeholder bodies).

#include "cash/cash_controller.h"

namespace sr {

SR_COMPONENT(cashObj);
SR_COMPONENT(CashController);

void cashObj::Describe(TypeInfo<cashObj>& t) { t.field("obj", &cashObj::obj); }

void CashController::Describe(TypeInfo<CashController>& t) {
    t.field("totalCash", &CashController::totalCash).field("Ratio", &CashController::Ratio);
}
void CashController::Reset(int defaultCash) {
    tempCash = totalCash = defaultCash;
    DesireCashInHand = TotalCashObjOnHand = 0;
}
void CashController::Action(MathTypes, int) {}
GameObject* CashController::getCash() { return nullptr; }
Routine CashController::AdjustHandCash() { co_return; }
Routine CashController::scale(Ref<Transform>, float, float, bool) { co_return; }
Routine CashController::DropCash(Ref<Transform>) { co_return; }
Routine CashController::AimAnim(Ref<cashObj>, Vec3, Vec3, float, float) { co_return; }
void CashController::OnEnable() {}
void CashController::OnDisable() {}
void CashController::Update() {}

}  // namespace sr
