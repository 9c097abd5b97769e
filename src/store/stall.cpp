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

namespace {
// What a stall holds: a capacity from 0 up, a stock from 0 to it, a delay
// between garments of a sensible number of seconds.
constexpr int kMaxCapacity = 100000;
constexpr float kMaxDelay = 3600;
void CheckStall(const Stall& stall, LoadContext& ctx) {
    const Stall::DataToSave& d = stall.data;
    PathScope data(ctx, "data");
    if (d.totalItems < 0 || d.totalItems > kMaxCapacity) {
        PathScope at(ctx, "totalItems");
        ctx.Fail("the capacity " + std::to_string(d.totalItems) + " is out of range (from 0 to " +
                 std::to_string(kMaxCapacity) + ")");
    }
    if (d.CurrentItems < 0 || d.CurrentItems > d.totalItems) {
        PathScope at(ctx, "CurrentItems");
        ctx.Fail("the stock " + std::to_string(d.CurrentItems) +
                 " is out of range (from 0 to the capacity, " + std::to_string(d.totalItems) + ")");
    }
    if (!(d.delay >= 0 && d.delay <= kMaxDelay)) {
        PathScope at(ctx, "delay");
        ctx.Fail("the delay " + std::to_string(d.delay) + " is out of range (from 0 to " +
                 std::to_string(int(kMaxDelay)) + " seconds)");
    }
}
}  // namespace
SR_CONTENT_CHECK(Stall, CheckStall);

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
