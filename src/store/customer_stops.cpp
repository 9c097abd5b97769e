// Every stop of a customer's visit, in visiting order. A new stop is added
// here once.

#include "store/customer_stops.h"

#include "store/cash_counter.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/try_room.h"

namespace sr {

namespace {
CashCounter* Counter() {
    IdleGameManager* store = IdleGameManager::Instance();
    return store ? store->_CashCounter.get() : nullptr;
}

void WalkTo(CustomerAI& c, const Vec3& at) {
    c.SetDestination(at);
    c.trackPosition(at, [&c] { c.ReachedStop(); });
}

// The stall it was spawned for: it takes one garment and shows the bag.
void SendToStall(CustomerAI& c) {
    if (c._stall) WalkTo(c, c._stall->transform().position());
}
void AtStall(CustomerAI& c) {
    if (c._stall) {
        c._stall->IsDealingCustomer = false;
        c._stall->UpdateItems(-1);
    }
    c.NextStop();
    SetActive(c.BagInHand, true);
}

// The try room it was spawned for: it joins the queue; the room lets it in
// and sends it on after its change.
void SendToTryRoom(CustomerAI& c) {
    if (c._tryRoom) c._tryRoom->Handle_new_Customer(&c);
}
void AtTryRoom(CustomerAI& c) {
    c.reachedTryRoom = true;
}

// The store's counter: it pays. With no counter to pay at it walks out.
void SendToCounter(CustomerAI& c) {
    if (CashCounter* counter = Counter())
        counter->Handle_new_Customer(&c);
    else
        c.GiveUp();
}
void AtCounter(CustomerAI& c) {
    if (IdleGameManager* store = IdleGameManager::Instance()) ++store->CustomersServed;
    if (CashCounter* counter = Counter()) counter->OnReachingCounter(&c);
    c.NextStop();
}

// The counter's exit: the customer is gone.
void SendToExit(CustomerAI& c) {
    CashCounter* counter = Counter();
    if (counter && counter->ExitPosition) WalkTo(c, counter->ExitPosition->position());
}
void AtExit(CustomerAI& c) {
    c.OnExit();
}
}  // namespace

const std::vector<CustomerStop>& CustomerStops() {
    static const std::vector<CustomerStop> kStops = {
        {"Stall", CustomerAI::Leg::ToStall, SendToStall, AtStall},
        {"TryRoom", CustomerAI::Leg::Queueing, SendToTryRoom, AtTryRoom},
        {"CashCounter", CustomerAI::Leg::ToCounter, SendToCounter, AtCounter},
        {"Exit", CustomerAI::Leg::ToExit, SendToExit, AtExit},
    };
    return kStops;
}

}  // namespace sr
