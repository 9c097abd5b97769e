#pragma once
// Something unlocked in the store that brings more trade: decorations draw
// customers in sooner, staff and fittings make each one pay more. A boost
// counts while its object is active (that is, once unlocked).

#include "engine/engine.h"

namespace sr {

class StoreBoost : public Behaviour {
public:
    int PayBonus = 0;       // coins added to every customer's payment
    float RatePercent = 0;  // the customer cycle's waits shorten by this percent

    // Over every active boost of the scene.
    static int TotalPayBonus();
    // Summed, at most kMaxRatePercent.
    static float TotalRatePercent();
    static constexpr float kMaxRatePercent = 60;

    static void Describe(TypeInfo<StoreBoost>& t);

protected:
    int frameHooks() const override { return 0; }
};

}  // namespace sr
