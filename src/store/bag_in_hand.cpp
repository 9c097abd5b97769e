// The idle player's bags (see bag_in_hand.h).

#include "store/bag_in_hand.h"

#include "store/idle_player_controller.h"

namespace sr {

// Keeps a running bag count and makes the visible bag models match it after each change.
SR_COMPONENT(BagInHand);

void BagInHand::Describe(TypeInfo<BagInHand>& t) {
    t.field("MaxBagLimit", &BagInHand::MaxBagLimit)
        .field("BagCount", &BagInHand::BagCount)
        .field("Bags", &BagInHand::Bags)
        .method("UpdateBags", &BagInHand::UpdateBags);
}

void BagInHand::UpdateBags(int count) {
    BagCount += count;
    // With five models, a BagCount of 2 shows bags 0 and 1, 7 shows all five, and 0 or less shows
    // none.
    for (size_t i = 0; i < Bags.size(); ++i) SetActive(Bags[i], int(i) < BagCount);
}

BagInHand* BagInHand::OfPlayer() {
    IdlePlayerController* p = IdlePlayerController::Instance();
    return p ? p->_Bags.get() : nullptr;
}

}  // namespace sr
