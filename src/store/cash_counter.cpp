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
#include "store/coins.h"
#include "store/customer_ai.h"
#include "store/idle_game_manager.h"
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

void CashCounter::OnCashPick() {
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
    saveData();
}

}  // namespace sr
