#pragma once
// The store's cash counter: every customer ends its visit here, pays 20 into
// the money pile on the table (saved, so it is still there next time) and
// walks out; the player collects the pile through the table's pick-up area.

#include "persistence/data_base.h"
#include "track/pickable.h"

namespace sr {

class CashController;
class CustomerAI;

class CashCounter : public DataBase, public CoinPileHolder {
public:
    struct DataToSave {
        int MoneyOnTable = 0;
        static void Describe(TypeInfo<DataToSave>& t);
        // A pile of less than nothing is not money the table can hold.
        std::string Problem() const;
    };

    DataToSave data;                  // designer-set; replaced by the saved record
    Ref<Transform> StandingPosition;  // where a paying customer stands
    Ref<Transform> ExitPosition;      // where customers leave the store
    Ref<CashController> Cash;         // the pile on the table

    static constexpr int kPayment = 20;  // every customer pays this, whatever it bought
    // What a customer pays now: kPayment plus the "CustomerPay" upgrades and
    // the active StoreBoosts' PayBonus.
    static int Payment();

    void ReadData();
    void saveData();
    // Sends the customer to the standing point to pay.
    void Handle_new_Customer(CustomerAI* customer);
    // The payment, on arrival (the customer then goes on to the exit).
    void OnReachingCounter(CustomerAI* customer);
    // The player collected the pile: it moves into the coins through the
    // wallet (both files or neither) and the pile empties; a pile that could
    // not move stays on the table.
    void OnCashPick() override;
    // A collection an older game's kill cut short (its note in the settings):
    // finished once, at the next start.
    void FinishCollection();
    // The settings key of the note a collection keeps while it saves.
    std::string CollectingKey() const;

    static void Describe(TypeInfo<CashCounter>& t);

protected:
    int frameHooks() const override { return 0; }
    void Start() override;

private:
    void SettleNow();
};

}  // namespace sr
