// The store's ledger: the sums of the wallet's records of this world,
// reported in the summary line under "store" once the store has moved any
// money.

#include "store/store_ledger.h"

#include "engine/engine.h"
#include "game/data/wallet.h"

namespace sr {

namespace {
void Summarise(nlohmann::json& s) {
    const StoreLedger l = StoreLedger::Get();
    if (l.paidAtCounter == 0 && l.collected == 0 && l.spentOnUnlocks == 0) return;
    nlohmann::json& store = s["store"];
    store["paidAtCounter"] = l.paidAtCounter;
    store["collected"] = l.collected;
    store["spentOnUnlocks"] = l.spentOnUnlocks;
}
}  // namespace

SR_SUMMARY_PROVIDER(&Summarise);

StoreLedger StoreLedger::Get() {
    const Wallet& w = Wallet::Get();
    return {w.Total("counterPayment"), w.Total("collect"), -w.Total("unlock")};
}

}  // namespace sr
