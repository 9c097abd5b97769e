// Customers.
//
// - Every frame: "IsMoving" follows the path left against the stopping
//   distance; the level's completion stops a customer once where it stands
//   and drops the arrival it watched; an arrival within 0.2 (straight line)
//   clears the watch before its action runs, so the action can watch the next.
// - A customer standing short of where it was sent (more than 0.3 away on
//   the ground), not moving, for GiveUpAfter seconds gives up: off the mesh,
//   boxed in or sent somewhere it cannot reach, it lets go of its stall and
//   its try-room share and walks out, so it never jams the store. Inside a
//   try room the room decides; after the level's completion nobody gives up.
// - The bag is shown from the stall to the end of the try-on; the right
//   hand holds it while it is shown.

#include "store/customer_ai.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/renderer.h"
#include "game/data/game_data.h"
#include "store/cash_counter.h"
#include "store/customer_manager.h"
#include "store/customer_stops.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/try_room.h"

namespace sr {

SR_COMPONENT(CustomerAI);

namespace {
constexpr float kArrival = 0.2f;  // how near a watched point counts as there
constexpr float kShortOf = 0.3f;  // farther than this from the destination: not there
constexpr float kStill = 0.002f;  // moved less than this in a frame: standing

void SetObjectActive(const Ref<Renderer>& r, bool on) {
    if (r) r->gameObject().SetActive(on);
}

CashCounter* Counter() {
    IdleGameManager* store = IdleGameManager::Instance();
    return store ? store->_CashCounter.get() : nullptr;
}

void CheckCustomer(const CustomerAI& c, LoadContext& ctx) {
    if (c.GiveUpAfter > 0) return;
    PathScope p(ctx, "GiveUpAfter");
    ctx.Fail("a customer needs a time above 0 before it gives up, got " +
             std::to_string(c.GiveUpAfter));
}
SR_CONTENT_CHECK(CustomerAI, CheckCustomer);
}  // namespace

void CustomerAI::Describe(TypeInfo<CustomerAI>& t) {
    t.field("anim", &CustomerAI::anim)
        .field("agent", &CustomerAI::agent)
        .field("_stall", &CustomerAI::_stall)
        .field("_tryRoom", &CustomerAI::_tryRoom)
        .field("BagInHand", &CustomerAI::BagInHand)
        .field("HandIK", &CustomerAI::HandIK)
        .field("onetime", &CustomerAI::onetime)
        .field("reachedTryRoom", &CustomerAI::reachedTryRoom)
        .field("A", &CustomerAI::A)
        .field("B", &CustomerAI::B)
        .field("DefaultA", &CustomerAI::DefaultA)
        .field("DefaultB", &CustomerAI::DefaultB)
        .field("hairs", &CustomerAI::hairs)
        .field("GiveUpAfter", &CustomerAI::GiveUpAfter)
        .method("Setup", &CustomerAI::Setup)
        .method("ChangeCloth", &CustomerAI::ChangeCloth)
        .method("defaltCloth", &CustomerAI::defaltCloth);
}

void CustomerAI::Setup() {
    isTracking = false;
    lastPosition_ = transform().position();
    stuckFor_ = 0;
    GoToStop(0);
    defaltCloth();
    if (_stall) _stall->IsDealingCustomer = true;
    SetActive(BagInHand, false);
    onetime = true;
}

void CustomerAI::SetDestination(const Vec3& goal) {
    if (agent) agent->SetDestination(goal);
}

void CustomerAI::trackPosition(const Vec3& gol, std::function<void()> onReach) {
    if (isTracking) return;
    _action = std::move(onReach);
    desirePosition = gol;
    isTracking = true;
}

bool CustomerAI::IsMoving() const {
    return agent && agent->remainingDistance() > 0.1f;
}

void CustomerAI::Update() {
    if (anim && agent)
        anim->SetBool("IsMoving", agent->remainingDistance() > agent->stoppingDistance);
    if (GameData::IsLvlComplete && onetime) {
        onetime = false;
        isTracking = false;
        SetDestination(transform().position());
    }
    if (isTracking && glm::distance(transform().position(), desirePosition) <= kArrival) {
        isTracking = false;
        stuckFor_ = 0;
        if (_action) {
            auto action = _action;  // the action may watch the next arrival
            action();
        }
        return;
    }
    WatchProgress();
}

void CustomerAI::WatchProgress() {
    const Vec3 here = transform().position();
    const bool moved = glm::distance(here, lastPosition_) > kStill;
    lastPosition_ = here;
    if (!agent || !onetime || leg_ == Leg::InTryRoom || moved) {
        stuckFor_ = 0;
        return;
    }
    Vec3 gap = agent->destination() - here;
    gap.y = 0;
    if (glm::length(gap) <= kShortOf) {
        stuckFor_ = 0;
        return;
    }
    stuckFor_ += Time::deltaTime();
    if (stuckFor_ >= GiveUpAfter) GiveUp();
}

void CustomerAI::GiveUp() {
    stuckFor_ = 0;
    isTracking = false;
    _action = nullptr;
    switch (leg_) {
        case Leg::ToStall:
            if (_stall) _stall->IsDealingCustomer = false;
            [[fallthrough]];
        case Leg::Queueing:
            if (_tryRoom) _tryRoom->Release(this);
            break;
        case Leg::InTryRoom:
            return;  // the room sends it on when its change is over
        case Leg::ToCounter:
            break;
        case Leg::ToExit:
        case Leg::Leaving:
            Destroy(&gameObject());  // even the way out is blocked
            leg_ = Leg::Leaving;
            return;
    }
    leg_ = Leg::Leaving;
    if (IdleGameManager* store = IdleGameManager::Instance()) ++store->CustomersGaveUp;
    CashCounter* counter = Counter();
    if (!counter || !counter->ExitPosition) {
        Destroy(&gameObject());
        return;
    }
    const Vec3 out = counter->ExitPosition->position();
    SetDestination(out);
    trackPosition(out, [this] { OnExit(); });
}

void CustomerAI::GoToStop(size_t stop) {
    const std::vector<CustomerStop>& stops = CustomerStops();
    if (stop >= stops.size()) return;
    stop_ = stop;
    leg_ = stops[stop].leg;
    stops[stop].sendTo(*this);
}

void CustomerAI::NextStop() {
    GoToStop(stop_ + 1);
}

void CustomerAI::ReachedStop() {
    const std::vector<CustomerStop>& stops = CustomerStops();
    if (stop_ < stops.size()) stops[stop_].arrive(*this);
}

void CustomerAI::OnExit() {
    Destroy(&gameObject());
}

void CustomerAI::defaltCloth() {
    SetObjectActive(A, false);
    SetObjectActive(B, false);
    SetObjectActive(DefaultA, true);
    SetObjectActive(DefaultB, true);
}

void CustomerAI::ChangeCloth() {
    SetObjectActive(A, true);
    SetObjectActive(B, true);
    SetObjectActive(DefaultA, false);
    SetObjectActive(DefaultB, false);
    IdleGameManager* store = IdleGameManager::Instance();
    CustomerManager* customers = store ? store->Customer_Manager.get() : nullptr;
    if (!customers) return;
    if (A && !customers->AllMat.empty()) {
        const int last = int(customers->AllMat.size()) - 1;
        const int index = math::Clamp(_stall ? _stall->clothIndex : 0, 0, last);
        if (customers->AllMat[size_t(index)]) A->SetMaterial(customers->AllMat[size_t(index)]);
    }
    if (hairs && customers->Hairs && !hairs->sharedMaterials.empty())
        hairs->SetMaterial(0, customers->Hairs);
}

void CustomerAI::OnAnimatorIK(int) {
    if (!anim || !BagInHand || !BagInHand->activeInHierarchy() || !HandIK) return;
    anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    anim->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
    anim->SetIKPosition(AvatarIKGoal::RightHand, HandIK->position());
    anim->SetIKRotation(AvatarIKGoal::RightHand, HandIK->rotation());
}

}  // namespace sr
