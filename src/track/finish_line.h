#pragma once
// The finish gate (the staircase of the stairs ending: track/stairs.h).

#include "engine/engine.h"

namespace sr {

// The first body entering the gate hands the character to the level's ending,
// unless the run has failed: then the gate waits (a revived runner standing
// in it fires it on the next physics step).
// Crossing it, the carried cash gains the payout upgrades' bonus.
class FinishLine : public Behaviour {
public:
    static void Describe(TypeInfo<FinishLine>& t);

    // The cash carried on into the ending with a payout bonus of `percent`:
    // cash + floor(cash x percent / 100); nothing is added to cash at or
    // below 0.
    static int WithPayoutBonus(int cash, float percent);

protected:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

private:
    void Fire();
};

}  // namespace sr
