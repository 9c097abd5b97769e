// The money slide's cash obstacle.

#include "track/cash_drop.h"

#include "engine/physics/collider.h"
#include "track/slide_on_money.h"

namespace sr {

// Each tagged entry subtracts again with no floor at zero, so two entries at the default 20 cost
// 40; without a level slide nothing changes.
SR_COMPONENT(CashDrop);

void CashDrop::Describe(TypeInfo<CashDrop>& t) {
    t.field("DropAmount", &CashDrop::DropAmount);
}

void CashDrop::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Cash")) return;
    if (SlideOnMoney* slide = SlideOnMoney::LevelSlide()) slide->tempCash -= DropAmount;
}

}  // namespace sr
