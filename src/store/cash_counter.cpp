// The cash counter.
//
// - Before the first frame the saved money is loaded and shown as the pile.
// - A payment raises the pile by 20 plus the customer-pay upgrades and the
//   store's pay boosts (a pile at the int's limit stays there), records it
//   and saves at once; the customer then goes on to its next stop, the exit.
// - A collection moves the pile into the coins through the wallet (the
//   balance and the emptied counter on disk together, or neither: then the
//   pile stays), flies one coin per bill of the pile to the coin counter and
//   empties the pile.
// - A saved pile below nothing is a damaged file (moved aside).

#include "store/cash_counter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "cash/cash_controller.h"
#include "engine/camera/camera.h"
#include "engine/log.h"
#include "feedback/cash_anim.h"
#include "game/data/wallet.h"
#include "persistence/json_helper.h"
#include "store/coins.h"
#include "store/customer_ai.h"
#include "store/idle_game_manager.h"
#include "store/store_boost.h"
#include "store/upgrading.h"

namespace sr {

SR_COMPONENT(CashCounter);
SR_SAVE_FILE_CHECKS(CashCounter);

void CashCounter::DataToSave::Describe(TypeInfo<DataToSave>& t) {
    t.field("MoneyOnTable", &DataToSave::MoneyOnTable);
}

std::string CashCounter::DataToSave::Problem() const {
    if (MoneyOnTable >= 0) return "";
    return "/MoneyOnTable: " + std::to_string(MoneyOnTable) +
           " is out of range (from 0 to 2147483647): a pile of money is never negative";
}

void CashCounter::Describe(TypeInfo<CashCounter>& t) {
    DescribeBase(t);
    t.field("data", &CashCounter::data)
        .field("StandingPosition", &CashCounter::StandingPosition)
        .field("ExitPosition", &CashCounter::ExitPosition)
        .field("Cash", &CashCounter::Cash)
        .method("ReadData", &CashCounter::ReadData)
        .method("saveData", &CashCounter::saveData)
        .method("OnCashPick", &CashCounter::OnCashPick);
}

void CashCounter::ReadData() {
    data = DataBase::ReadData(data);
}

void CashCounter::saveData() {
    WriteData(data);
}

void CashCounter::Start() {
    Wallet::Get();  // a coin movement a kill cut short is settled before the pile is read
    ReadData();
    FinishCollection();
    if (Cash) Cash->totalCash = data.MoneyOnTable;
}

void CashCounter::Handle_new_Customer(CustomerAI* customer) {
    if (!customer || !StandingPosition) return;
    const Vec3 at = StandingPosition->position();
    customer->SetDestination(at);
    Ref<CustomerAI> who(customer);
    customer->trackPosition(at, [who] {
        if (who) who->ReachedStop();
    });
}

int CashCounter::Payment() {
    return kPayment + int(std::lround(UpgradeEffect("CustomerPay"))) + StoreBoost::TotalPayBonus();
}

void CashCounter::OnReachingCounter(CustomerAI*) {
    // A pile at the int's limit takes no more (it never wraps).
    data.MoneyOnTable = Wallet::Get().AddToHeld(
        "counterPayment", Cash ? Cash->totalCash : data.MoneyOnTable, Payment(), SaveFilePath());
    if (Cash) Cash->totalCash = data.MoneyOnTable;
    saveData();
}

std::string CashCounter::CollectingKey() const {
    return "Collecting" + FileName;
}

void CashCounter::SettleNow() {
    if (!World::Current().settings().Flush())
        Debug::LogError("CashCounter on \"" + gameObject().Path() +
                        "\": the settings file could not be written; the collection is "
                        "finished at the next start");
}

void CashCounter::FinishCollection() {
    const std::string key = CollectingKey();
    if (!Settings::HasKey(key)) return;
    const int collected = Settings::GetInt(key);
    // The coins and the note reached the disk together; the file still
    // holding the collected amount means its save did not.
    if (collected > 0 && data.MoneyOnTable == collected) {
        data.MoneyOnTable = 0;
        // The note stays until the emptied counter is on disk.
        if (!WriteDataNow(data)) return;
    }
    Settings::DeleteKey(key);
    SettleNow();
}

void CashCounter::OnCashPick() {
    const int collected = Cash ? Cash->totalCash : data.MoneyOnTable;
    if (collected <= 0) return;
    // A balance near the int's limit takes what it can hold; the rest stays
    // on the table.
    const int taken = std::min(collected, INT_MAX - Wallet::Get().Balance());
    if (taken <= 0) return;
    // The pile as it lies (a payment this frame may still be owed to the
    // file) goes into the coins and off the table together, or it stays.
    data.MoneyOnTable = collected;
    DataToSave emptied = data;
    emptied.MoneyOnTable = collected - taken;
    if (!MoveCoins("collect", taken, data, emptied, emptied.MoneyOnTable)) return;
    IdleGameManager* store = IdleGameManager::Instance();
    CoinsGenerator* coins = store ? store->CashOnCanvas.get() : nullptr;
    if (coins && Cash) {
        if (Camera* cam = Camera::main())
            coins->transform().SetPosition(cam->WorldToScreenPoint(Cash->transform().position()));
        coins->Generate(nullptr, Cash->TotalCashObjOnHand);
    }
    data = emptied;
    if (Cash) {
        if (CashAnim* label = CashAnim::Instance())
            label->Generate(&Cash->transform(), "$" + std::to_string(taken));
        Cash->totalCash = data.MoneyOnTable;
    }
}

}  // namespace sr
