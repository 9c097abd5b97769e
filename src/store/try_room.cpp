// Try rooms.
//
// - Queue slots lie 0.5 apart along the queue point's forward, the head on
//   the point; every queued customer watches arrival at the queue point
//   itself, so only the head can arrive. Slots are recomputed when a
//   customer joins and when the door closes behind one who went in.
// - The routine "Queue" runs for the room's life, one pass a frame or after
//   its waits: a free room admits the head once it stands on the queue point
//   (door opens, 0.5 s, the customer walks in, 1 s, door closes, the queue
//   moves up); after delayInRoom the customer changes, puts the bag away and
//   is sent to the cash counter, and its share of the room is free.
// - A customer that gives up before it is let in leaves the queue and frees
//   its share at once (Release).
// - delayInRoom must be above 0 and QueueMaxLength at least 1 (content checks).

#include "store/try_room.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "store/customer_ai.h"

namespace sr {

SR_COMPONENT(TryRoom);

namespace {
void CheckTryRoom(const TryRoom& room, LoadContext& ctx) {
    if (!(room.delayInRoom > 0)) {
        PathScope p(ctx, "delayInRoom");
        ctx.Fail("the seconds a customer spends changing must be above 0, got " +
                 std::to_string(room.delayInRoom));
    }
    if (room.QueueMaxLength < 1) {
        PathScope p(ctx, "QueueMaxLength");
        ctx.Fail("a try room must take at least 1 customer, got " +
                 std::to_string(room.QueueMaxLength) + " (it would never be offered one)");
    }
}
SR_CONTENT_CHECK(TryRoom, CheckTryRoom);
}  // namespace

void TryRoom::Describe(TypeInfo<TryRoom>& t) {
    t.field("DoorAnim", &TryRoom::DoorAnim)
        .field("delayInRoom", &TryRoom::delayInRoom)
        .field("QueuePosition", &TryRoom::QueuePosition)
        .field("InsidePos", &TryRoom::InsidePos)
        .field("QueueMaxLength", &TryRoom::QueueMaxLength)
        .field("Unlocked", &TryRoom::Unlocked)
        .method("openDoor", &TryRoom::openDoor)
        .method("closeDoor", &TryRoom::closeDoor)
        .method("UpdatePositions", &TryRoom::UpdatePositions)
        .routine("Queue", &TryRoom::Queue);
}

void TryRoom::Start() {
    Unlocked = true;
    IsInUse = false;
    StartRoutine("Queue");
}

bool TryRoom::IsAvailable() const {
    return AssignedCustomers < QueueMaxLength && Unlocked;
}

void TryRoom::Handle_new_Customer(CustomerAI* customer) {
    if (!customer || !QueuePosition) return;
    Ref<CustomerAI> who(customer);
    customer->trackPosition(QueuePosition->position(), [who] {
        if (who) who->ReachedStop();
    });
    PlayersInQueue.push_back(who);
    CustomerCount += 1;
    UpdatePositions();
}

void TryRoom::UpdatePositions() {
    if (!QueuePosition) return;
    const Vec3 head = QueuePosition->position();
    const Vec3 along = QueuePosition->forward();
    for (size_t i = 0; i < PlayersInQueue.size(); ++i)
        if (CustomerAI* c = PlayersInQueue[i].get())
            c->SetDestination(head + along * float(i) / 2.0f);
}

void TryRoom::openDoor() {
    if (DoorAnim) DoorAnim->SetTrigger("Open");
}

void TryRoom::closeDoor() {
    if (DoorAnim) DoorAnim->SetTrigger("Close");
}

void TryRoom::Release(CustomerAI* customer) {
    auto it = std::find_if(PlayersInQueue.begin(), PlayersInQueue.end(),
                           [&](const Ref<CustomerAI>& c) { return c.get() == customer; });
    if (it != PlayersInQueue.end()) PlayersInQueue.erase(it);
    AssignedCustomers = std::max(AssignedCustomers - 1, 0);
    UpdatePositions();
}

Routine TryRoom::Queue() {
    for (;;) {
        // Customers removed from the world without giving up leave no hole.
        std::erase_if(PlayersInQueue, [](const Ref<CustomerAI>& c) { return !c; });
        if (!IsInUse && !PlayersInQueue.empty() && PlayersInQueue.front()->reachedTryRoom) {
            tempCustomer = PlayersInQueue.front();
            PlayersInQueue.erase(PlayersInQueue.begin());
        }
        if (IsInUse && !tempCustomer) {  // the customer inside is gone: the room is free
            IsInUse = false;
            AssignedCustomers = std::max(AssignedCustomers - 1, 0);
        }
        CustomerAI* customer = tempCustomer.get();
        if (customer && customer->reachedTryRoom) {
            if (!IsInUse) {
                openDoor();
                IsInUse = true;
                customer->EnteredTryRoom();
                co_await WaitForSeconds(0.5f);
                if (tempCustomer && InsidePos) tempCustomer->SetDestination(InsidePos->position());
                co_await WaitForSeconds(1);
                closeDoor();
                UpdatePositions();
                co_await NextFrame();
                continue;
            }
            t = 0;
            while (t < 1) {
                t += Time::deltaTime() / delayInRoom;
                co_await NextFrame();
            }
            if (CustomerAI* inside = tempCustomer.get()) {
                inside->ChangeCloth();
                SetActive(inside->BagInHand, false);
                inside->NextStop();  // to the counter (or out, with none)
            }
            tempCustomer = nullptr;
            IsInUse = false;
            AssignedCustomers = std::max(AssignedCustomers - 1, 0);
            co_await NextFrame();
            continue;
        }
        co_await NextFrame();
    }
}

}  // namespace sr
