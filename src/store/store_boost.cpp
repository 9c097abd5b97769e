// Store boosts: summed over the active ones each time they are asked for, so
// an unlock counts from the moment its object shows.

#include "store/store_boost.h"

#include <algorithm>
#include <string>

namespace sr {

SR_COMPONENT(StoreBoost);

namespace {
void CheckStoreBoost(const StoreBoost& b, LoadContext& ctx) {
    if (b.PayBonus < 0) {
        PathScope p(ctx, "PayBonus");
        ctx.Fail("a boost adds to the payment: expected 0 or more, got " +
                 std::to_string(b.PayBonus));
    }
    if (b.RatePercent < 0 || b.RatePercent > StoreBoost::kMaxRatePercent) {
        PathScope p(ctx, "RatePercent");
        ctx.Fail("expected 0 to " + std::to_string(int(StoreBoost::kMaxRatePercent)) +
                 " (percent shorter waits between customers), got " +
                 std::to_string(b.RatePercent));
    }
}
SR_CONTENT_CHECK(StoreBoost, CheckStoreBoost);
}  // namespace

void StoreBoost::Describe(TypeInfo<StoreBoost>& t) {
    t.field("PayBonus", &StoreBoost::PayBonus).field("RatePercent", &StoreBoost::RatePercent);
}

int StoreBoost::TotalPayBonus() {
    int sum = 0;
    for (StoreBoost* b : World::Current().FindObjectsOfType<StoreBoost>()) sum += b->PayBonus;
    return sum;
}

float StoreBoost::TotalRatePercent() {
    float sum = 0;
    for (StoreBoost* b : World::Current().FindObjectsOfType<StoreBoost>()) sum += b->RatePercent;
    return std::min(sum, kMaxRatePercent);
}

}  // namespace sr
