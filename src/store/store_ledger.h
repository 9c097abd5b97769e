#pragma once
// What the store did with money during this run of the game, for the
// headless summary line: paid in at the counter by customers, collected from
// the counter's pile into the coins, and spent from the coins on unlocks;
// the sums of the wallet's records.

namespace sr {

struct StoreLedger {
    long long paidAtCounter = 0;
    long long collected = 0;
    long long spentOnUnlocks = 0;

    // This world's ledger (a new world starts from zero).
    static StoreLedger Get();
};

}  // namespace sr
