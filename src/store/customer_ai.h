#pragma once
// One shopper of the store. Spawned already bound to a stall and a try room,
// it walks the navigation mesh: to the stall (takes one garment, shown as a
// bag in its right hand), into the try room's queue (the room lets it in and
// it comes out in a new outfit), to the cash counter (pays), and out. What
// happens at each stop is the stop's own doing; the customer walks, watches
// for arrival and runs the stop's action.

#include <cstddef>
#include <functional>

#include "engine/engine.h"

namespace sr {

class Animator;
class NavMeshAgent;
class Renderer;
class Stall;
class TryRoom;

class CustomerAI : public Behaviour {
public:
    Ref<Animator> anim;
    Ref<NavMeshAgent> agent;
    Ref<Stall> _stall;      // set at spawn
    Ref<TryRoom> _tryRoom;  // set at spawn
    Ref<GameObject> BagInHand;
    Ref<Transform> HandIK;  // right-hand target while the bag is shown
    bool onetime = true;    // until stopped by the level's completion
    bool reachedTryRoom = false;
    Vec3 desirePosition{0, 0, 0};
    bool isTracking = false;
    std::function<void()> _action;
    // The outfit after the try-on (A, B) and on entering (DefaultA, DefaultB).
    Ref<Renderer> A, B, DefaultA, DefaultB;
    Ref<Renderer> hairs;  // its first material changes after the try-on
    // Seconds a customer may stand short of where it was sent, not moving,
    // before it gives up and leaves the store.
    float GiveUpAfter = 8;

    // Where a customer is in its visit.
    enum class Leg { ToStall, Queueing, InTryRoom, ToCounter, ToExit, Leaving };
    Leg leg() const { return leg_; }

    void Setup();
    void SetDestination(const Vec3& goal);
    // Watches for arrival within 0.2 of `gol`, then runs `onReach`; ignored
    // while another arrival is being watched.
    void trackPosition(const Vec3& gol, std::function<void()> onReach);
    // The stops of the visit are listed in store/customer_stops.cpp, in
    // visiting order. ReachedStop runs what the customer does at the stop it
    // was sent to; NextStop sends it to the one after.
    void ReachedStop();
    void NextStop();
    void OnExit();
    void ChangeCloth();
    void defaltCloth();
    bool IsMoving() const;

    // The try room let this customer in (it sends it on, NextStop, after the
    // change).
    void EnteredTryRoom() { leg_ = Leg::InTryRoom; }
    // Gives up the visit: lets go of the stall and the try-room share it still
    // holds and walks out (or, when even the way out is blocked, is removed).
    void GiveUp();

    static void Describe(TypeInfo<CustomerAI>& t);

protected:
    void Update() override;
    void OnAnimatorIK(int layer) override;

private:
    void WatchProgress();
    void GoToStop(size_t stop);
    Leg leg_ = Leg::ToStall;
    size_t stop_ = 0;  // the stop it was last sent to
    Vec3 lastPosition_{0, 0, 0};
    float stuckFor_ = 0;
};

}  // namespace sr
