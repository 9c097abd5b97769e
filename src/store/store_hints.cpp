// Store hints.
//
// - At most one hint shows: the first not yet done, once it has something to
//   point at (the counter's hint waits for money on the counter, the unlock
//   hint for a zone on show); the label hides otherwise.
// - A hint is done when the player does it: bags in hand (fetch), more stock
//   on the stalls than the frame before (stock), money collected from the
//   counter (collect), coins paid into a zone (unlock). The step is saved at
//   once; a step beyond the list, or a damaged value, counts as all done.
// - Nothing shows once the level is complete.

#include "store/store_hints.h"

#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "store/bag_in_hand.h"
#include "store/cash_counter.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/store_ledger.h"
#include "store/unlock_stall.h"

namespace sr {

SR_COMPONENT(StoreHints);

namespace {
constexpr const char* kKey = "StoreHint";

void CheckStoreHints(const StoreHints& h, LoadContext& ctx) {
    if (h.Hints.size() == size_t(StoreHints::Done)) return;
    PathScope p(ctx, "Hints");
    ctx.Fail("the store has " + std::to_string(int(StoreHints::Done)) +
             " hints (supplier, stall, counter, unlock), got " + std::to_string(h.Hints.size()));
}
SR_CONTENT_CHECK(StoreHints, CheckStoreHints);

int StallStock() {
    int sum = 0;
    if (IdleGameManager* store = IdleGameManager::Instance())
        for (const Ref<Stall>& s : store->AllStals)
            if (s && s->gameObject().activeInHierarchy()) sum += s->data.CurrentItems;
    return sum;
}
}  // namespace

void StoreHints::Describe(TypeInfo<StoreHints>& t) {
    t.field("Panel", &StoreHints::Panel)
        .field("Label", &StoreHints::Label)
        .field("Hints", &StoreHints::Hints);
}

int StoreHints::Current() {
    const int step = Settings::GetInt(kKey, 0);
    return step < 0 || step > Done ? int(Done) : step;
}

void StoreHints::OnEnable() {
    items_ = StallStock();
    collected_ = StoreLedger::Get().collected;
    spent_ = StoreLedger::Get().spentOnUnlocks;
    SetActive(Panel, false);
}

bool StoreHints::Ready(int step) const {
    IdleGameManager* store = IdleGameManager::Instance();
    switch (step) {
        case Collect:
            return store && store->_CashCounter && store->_CashCounter->data.MoneyOnTable > 0;
        case Unlock:
            for (UnlockStall* zone : World::Current().FindObjectsOfType<UnlockStall>())
                if (!zone->data.IsUnlocked) return true;
            return false;
        default:
            return true;
    }
}

bool StoreHints::DoneNow(int step) {
    switch (step) {
        case Fetch: {
            const BagInHand* bags = BagInHand::OfPlayer();
            return bags && bags->BagCount > 0;
        }
        case Stock: {
            const int now = StallStock();
            const bool rose = items_ >= 0 && now > items_;
            items_ = now;
            return rose;
        }
        case Collect:
            return StoreLedger::Get().collected > collected_;
        case Unlock:
            return StoreLedger::Get().spentOnUnlocks > spent_;
        default:
            return true;
    }
}

void StoreHints::Update() {
    int step = Current();
    if (step < Done && DoneNow(step)) {
        Settings::SetInt(kKey, ++step);
        items_ = StallStock();
    }
    if (step != Stock) items_ = StallStock();
    collected_ = StoreLedger::Get().collected;
    spent_ = StoreLedger::Get().spentOnUnlocks;
    const bool show =
        step < Done && !GameData::IsLvlComplete && Ready(step) && size_t(step) < Hints.size();
    SetActive(Panel, show);
    if (show && Label) Label->text = Hints[size_t(step)];
}

}  // namespace sr
