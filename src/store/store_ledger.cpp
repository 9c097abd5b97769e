// The store's ledger: reset with every world, reported in the summary line
// under "store" once the store has moved any money.

#include "store/store_ledger.h"

#include "engine/engine.h"

namespace sr {

namespace {
StoreLedger g_ledger;

void Summarise(nlohmann::json& s) {
    const StoreLedger& l = g_ledger;
    if (l.paidAtCounter == 0 && l.collected == 0 && l.spentOnUnlocks == 0) return;
    nlohmann::json& store = s["store"];
    store["paidAtCounter"] = l.paidAtCounter;
    store["collected"] = l.collected;
    store["spentOnUnlocks"] = l.spentOnUnlocks;
}
}  // namespace

SR_ON_WORLD_START([] {
    g_ledger = StoreLedger{};
    World::Current().summaryProviders.push_back(&Summarise);
});

StoreLedger& StoreLedger::Get() {
    return g_ledger;
}

}  // namespace sr
