#pragma once
// The garment bags the idle player carries: filled at the supplier, unloaded
// into stalls. The first BagCount bag models are shown.

#include <vector>

#include "engine/engine.h"

namespace sr {

class BagInHand : public Behaviour {
public:
    int frameHooks() const override { return 0; }
    int MaxBagLimit = 5;  // designer-set: how many bags the player can carry
    int BagCount = 0;
    std::vector<Ref<GameObject>> Bags;  // the bag models in the hand

    // BagCount += count (no clamping), then shows bag i exactly when i < BagCount.
    void UpdateBags(int count);
    // The idle player's bags (IdlePlayerController::Instance()->_Bags), or null.
    static BagInHand* OfPlayer();

    static void Describe(TypeInfo<BagInHand>& t);
};

}  // namespace sr
