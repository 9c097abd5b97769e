// Stalls.
//
// - Before the first frame: unlocked, the saved stock loaded (or the
//   designer's saved), the display refreshed and saved, the label hidden.
// - The body tagged "Player" entering starts the unloading routine
//   "Addition": one garment at once, then one every data.delay seconds, while
//   the stall has room and the player has bags; it does not restart by itself.
//   Only the "Player" body leaving stops it and hides the label: a customer
//   walking out of the volume changes nothing.
// - Every stock change saves the record at once.

#include "store/stall.h"

#include <string>

#include "engine/physics/collider.h"
#include "engine/ui/text.h"
#include "store/bag_in_hand.h"

namespace sr {

SR_COMPONENT(Stall);
SR_SAVE_FILE_CHECKS(Stall);

void Stall::DataToSave::Describe(TypeInfo<DataToSave>& t) {
    t.field("totalItems", &DataToSave::totalItems)
        .field("CurrentItems", &DataToSave::CurrentItems)
        .field("delay", &DataToSave::delay);
}

void Stall::Describe(TypeInfo<Stall>& t) {
    DescribeBase(t);
    t.field("data", &Stall::data)
        .field("Unlocked", &Stall::Unlocked)
        .field("EmptySign", &Stall::EmptySign)
        .field("remainingTxt", &Stall::remainingTxt)
        .field("IsDealingCustomer", &Stall::IsDealingCustomer)
        .field("AllObjs", &Stall::AllObjs)
        .field("clothIndex", &Stall::clothIndex)
        .method("ReadData", &Stall::ReadData)
        .method("saveData", &Stall::saveData)
        .method("UpdateItems", &Stall::UpdateItems)
        .routine("Addition", &Stall::Addition);
}

void Stall::ReadData() {
    data = DataBase::ReadData(data);
}

void Stall::saveData() {
    WriteData(data);
}

void Stall::Start() {
    Unlocked = true;
    ReadData();
    UpdateItems(0);
    if (remainingTxt)
        remainingTxt->text =
            std::to_string(data.CurrentItems) + "/" + std::to_string(data.totalItems);
    ShowLabel(false);
    SetActive(EmptySign, data.CurrentItems <= 0);
    IsDealingCustomer = false;
}

void Stall::ShowLabel(bool show) {
    if (remainingTxt) remainingTxt->gameObject().SetActive(show);
}

void Stall::UpdateItems(int count) {
    data.CurrentItems += count;
    for (size_t i = 0; i < AllObjs.size(); ++i) SetActive(AllObjs[i], int(i) < data.CurrentItems);
    ShowLabel(data.CurrentItems > 0);
    SetActive(EmptySign, data.CurrentItems <= 0);
    if (remainingTxt)
        remainingTxt->text =
            std::to_string(data.CurrentItems) + "/" + std::to_string(data.totalItems);
    saveData();
}

bool Stall::IsAvailable() const {
    return data.CurrentItems > 0 && !IsDealingCustomer && Unlocked;
}

void Stall::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    StopRoutine("Addition");
    StartRoutine("Addition");
    if (data.CurrentItems > 0) ShowLabel(true);
}

void Stall::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("Player")) return;
    ShowLabel(false);
    StopRoutine("Addition");
}

Routine Stall::Addition() {
    for (;;) {
        BagInHand* bags = BagInHand::OfPlayer();
        if (data.CurrentItems >= data.totalItems || !bags || bags->BagCount <= 0) co_return;
        UpdateItems(+1);
        bags->UpdateBags(-1);
        co_await WaitForSeconds(data.delay);
    }
}

}  // namespace sr
