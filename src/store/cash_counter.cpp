// The cash counter.
//
// - Before the first frame the saved money is loaded and shown as the pile.
// - A payment raises the pile by 20, records it and saves at once; the
//   customer is then sent to the exit.
// - A collection flies one coin per bill of the pile to the coin counter,
//   sets the money to 0 and saves; the pick-up area empties the pile after.

#include "store/cash_counter.h"

#include <string>

#include "cash/cash_controller.h"
#include "engine/camera/camera.h"
#include "engine/log.h"
#include "persistence/json_helper.h"
#include "store/coins.h"
#include "store/customer_ai.h"
#include "store/idle_game_manager.h"
#include "store/store_ledger.h"
#include "ui/hud.h"

namespace sr {

SR_COMPONENT(CashCounter);
SR_SAVE_FILE_CHECKS(CashCounter);

void CashCounter::DataToSave::Describe(TypeInfo<DataToSave>& t) {
    t.field("MoneyOnTable", &DataToSave::MoneyOnTable);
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
        if (who) who->OnReachingCashCounter();
    });
}

void CashCounter::OnReachingCounter(CustomerAI* customer) {
    StoreLedger::Get().paidAtCounter += kPayment;
    if (Cash) {
        Cash->totalCash += kPayment;
        data.MoneyOnTable = Cash->totalCash;
    } else {
        data.MoneyOnTable += kPayment;
    }
    if (customer && ExitPosition) {
        const Vec3 out = ExitPosition->position();
        customer->SetDestination(out);
        Ref<CustomerAI> who(customer);
        customer->trackPosition(out, [who] {
            if (who) who->OnExit();
        });
    }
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
    StoreLedger::Get().collected += collected;
    // The pick-up area has put the pile into the coins. The coins and a note
    // of what was collected reach the disk together, then the counter's file,
    // then the note goes: a kill at any point neither loses the pile nor pays
    // it twice (FinishCollection completes a cut-short one).
    Settings::SetInt(CollectingKey(), collected);
    SettleNow();
    IdleGameManager* store = IdleGameManager::Instance();
    CoinsGenerator* coins = store ? store->CashOnCanvas.get() : nullptr;
    if (coins && Cash) {
        if (Camera* cam = Camera::main())
            coins->transform().SetPosition(cam->WorldToScreenPoint(Cash->transform().position()));
        coins->Generate(nullptr, Cash->TotalCashObjOnHand);
    }
    data.MoneyOnTable = 0;
    if (Cash)
        if (CashAnim* label = CashAnim::Instance())
            label->Generate(&Cash->transform(), "$" + std::to_string(Cash->totalCash));
    // Written through at once (a save earlier in this frame would otherwise
    // wait for the frame's end), so the note can go; while the counter's file
    // cannot be written the note stays, and the next start finishes the
    // collection rather than paying the pile again.
    if (!WriteDataNow(data)) return;
    Settings::DeleteKey(CollectingKey());
    SettleNow();
}

}  // namespace sr
