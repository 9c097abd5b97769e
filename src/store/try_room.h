#pragma once
// A try room: a changing cubicle with a door and a queue in front. Customers
// assigned to it queue 0.5 apart behind the queue point, are let in one at a
// time, change into their new outfit and are sent on to the cash counter.
// QueueMaxLength bounds the customers assigned to it at once (on their way,
// queueing or inside), and so how many customers the store sends.

#include <vector>

#include "engine/engine.h"

namespace sr {

class Animator;
class CustomerAI;

class TryRoom : public Behaviour {
public:
    Ref<Animator> DoorAnim;        // triggers "Open" and "Close"
    float delayInRoom = 2;         // seconds a customer spends changing
    Ref<Transform> QueuePosition;  // head of the queue; the queue grows along its forward
    Ref<Transform> InsidePos;
    int QueueMaxLength = 3;
    std::vector<Ref<CustomerAI>> PlayersInQueue;  // index 0 is the head
    bool IsInUse = false;
    int AssignedCustomers = 0;
    bool Unlocked = false;
    int CustomerCount = 0;  // customers that ever joined the queue
    Ref<CustomerAI> tempCustomer;
    float t = 0;

    void Handle_new_Customer(CustomerAI* customer);
    bool IsAvailable() const;
    void UpdatePositions();
    void openDoor();
    void closeDoor();
    // A customer that gave up before it was let in: out of the queue, and its
    // share of the room is free again.
    void Release(CustomerAI* customer);

    static void Describe(TypeInfo<TryRoom>& t);

protected:
    int frameHooks() const override { return 0; }
    void Start() override;

private:
    Routine Queue();
};

}  // namespace sr
