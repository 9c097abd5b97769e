// The supplier.
//
// - Before the first frame the bar is empty and the label hidden.
// - The body tagged "Player" entering starts "SupplyObject" and shows the
//   label; only that body leaving stops it, empties the bar and hides the
//   label (a customer walking by changes nothing). Re-entering starts afresh.
// - A bag takes TimeToRefill seconds, shortened by the walking-speed upgrade
//   (the same factor: a faster worker is a faster stockist).
// - A full hand ends the routine with the bar full; a completed level ends it
//   after the frame it notices.

#include "store/suplyer.h"

#include <string>

#include "engine/physics/collider.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "store/bag_in_hand.h"
#include "store/upgrading.h"

namespace sr {

SR_COMPONENT(Suplyer);

namespace {

void CheckSuplyer(const Suplyer& s, LoadContext& ctx) {
    if (s.TimeToRefill > 0) return;
    PathScope p(ctx, "TimeToRefill");
    ctx.Fail("the seconds to fill one bag must be above 0, got " + std::to_string(s.TimeToRefill));
}
SR_CONTENT_CHECK(Suplyer, CheckSuplyer);
}  // namespace

void Suplyer::Describe(TypeInfo<Suplyer>& t) {
    t.field("TimeToRefill", &Suplyer::TimeToRefill)
        .field("RemainingTxt", &Suplyer::RemainingTxt)
        .field("FillBar", &Suplyer::FillBar)
        .routine("SupplyObject", &Suplyer::SupplyObject);
}

void Suplyer::Start() {
    if (FillBar) FillBar->SetFillAmount(0);
    if (RemainingTxt) RemainingTxt->gameObject().SetActive(false);
}

void Suplyer::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    StopRoutine("SupplyObject");
    StartRoutine("SupplyObject");
    if (RemainingTxt) RemainingTxt->gameObject().SetActive(true);
}

void Suplyer::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("Player")) return;
    StopRoutine("SupplyObject");
    if (FillBar) FillBar->SetFillAmount(0);
    if (RemainingTxt) RemainingTxt->gameObject().SetActive(false);
}

void Suplyer::Label() {
    BagInHand* bags = BagInHand::OfPlayer();
    if (RemainingTxt && bags)
        RemainingTxt->text =
            std::to_string(bags->BagCount) + "/" + std::to_string(bags->MaxBagLimit);
}

Routine Suplyer::SupplyObject() {
    BagInHand* bags = BagInHand::OfPlayer();
    if (!bags) co_return;
    Label();
    if (bags->BagCount >= bags->MaxBagLimit) co_return;
    for (;;) {
        float t = 0;
        if (FillBar) FillBar->SetFillAmount(0);
        while (t < 1) {
            t += Time::deltaTime() * WalkSpeedFactor() / TimeToRefill;
            if (FillBar) FillBar->SetFillAmount(t);
            co_await NextFrame();
            if (GameData::IsLvlComplete) co_return;
        }
        bags = BagInHand::OfPlayer();
        if (!bags) co_return;
        bags->UpdateBags(+1);
        Label();
        if (bags->BagCount >= bags->MaxBagLimit) co_return;
    }
}

}  // namespace sr
