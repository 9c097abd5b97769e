// The idle-store ending.
//
// - StartIdleGame, in order: the runner stops steering, its hand stack hides,
//   coins fly from the stack to the coin counter with a "$<cash>" label, the
//   carried cash is added to the coins (once, here: the complete screen pays
//   only what a video adds beyond it), the payout is recorded, the store
//   camera comes on, "Idle_Start" is reported, and the walk-in starts.
// - The walk-in takes 2 s of game time from where the runner stands to the
//   start point, ending exactly on it; then the outer wall and the store's
//   screen show, the touch field hides and the customer cycle starts at once.
// - A pass of the cycle tests the level's completion first, then visits the
//   stalls in order: an available stall gets a customer if a try room can
//   take one (the room's share is counted here), and every stall is followed
//   by a wait of 1 to 3 s; a last wait of 1 to 3 s ends the pass. Stalls not
//   opened yet are passed over without a wait. The store's boosts shorten
//   the waits (StoreBoost::RatePercent).
// - Each store start counts a store visit ("StoreVisits"); a store level's
//   unlock zones are those of the visit it is (LockObjManager::FromVisit).
// - While CanWork is true the store camera sits at the runner's position plus
//   `offset`, kept inside CameraMin ... CameraMax, after every frame tick,
//   with no smoothing.

#include "store/idle_game_manager.h"

#include <algorithm>
#include <string>

#include "analytics/analytics.h"
#include "cash/cash_controller.h"
#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/fx/particle_system.h"
#include "feedback/cash_anim.h"
#include "game/data/game_data.h"
#include "game/data/game_events.h"
#include "game/data/wallet.h"
#include "runner/player_movement.h"
#include "store/cash_counter.h"
#include "store/coins.h"
#include "store/customer_manager.h"
#include "store/stall.h"
#include "store/store_boost.h"
#include "store/try_room.h"

namespace sr {

SR_COMPONENT(IdleGameManager);

namespace {
const WorldLocal<Ref<IdleGameManager>> g_instance;

// The store's part of the headless summary, while a store level runs.
void Summarise(nlohmann::json& s) {
    IdleGameManager* store = g_instance.get();
    if (!store || !store->started()) return;
    nlohmann::json j = nlohmann::json::object();
    CustomerManager* customers = store->Customer_Manager.get();
    j["customersInStore"] = customers ? customers->CustomersInStore() : 0;
    j["customersServed"] = store->CustomersServed;
    j["customersGaveUp"] = store->CustomersGaveUp;
    nlohmann::json stock = nlohmann::json::object();
    for (const Ref<Stall>& stall : store->AllStals)
        if (stall)
            stock[stall->FileName.empty() ? stall->gameObject().name : stall->FileName] =
                std::to_string(stall->data.CurrentItems) + "/" +
                std::to_string(stall->data.totalItems);
    j["stock"] = stock;
    s["store"].update(j);  // the store's ledger adds its own fields
}
}  // namespace

SR_SUMMARY_PROVIDER(&Summarise);

void IdleGameManager::Describe(TypeInfo<IdleGameManager>& t) {
    t.field("Customer_Manager", &IdleGameManager::Customer_Manager)
        .field("TopCamera", &IdleGameManager::TopCamera)
        .field("offset", &IdleGameManager::offset)
        .field("CameraMin", &IdleGameManager::CameraMin)
        .field("CameraMax", &IdleGameManager::CameraMax)
        .field("CanWork", &IdleGameManager::CanWork)
        .field("_CashCounter", &IdleGameManager::_CashCounter)
        .field("AllStals", &IdleGameManager::AllStals)
        .field("AllTryRooms", &IdleGameManager::AllTryRooms)
        .field("IdleGameStartPosition", &IdleGameManager::IdleGameStartPosition)
        .field("OuterWall", &IdleGameManager::OuterWall)
        .field("CashOnCanvas", &IdleGameManager::CashOnCanvas)
        .field("UseCashOnCanvas", &IdleGameManager::UseCashOnCanvas)
        .field("Conffiti", &IdleGameManager::Conffiti)
        .method("Reset", &IdleGameManager::Reset)
        .method("StartIdleGame", &IdleGameManager::StartIdleGame)
        .method("StopCustomers", &IdleGameManager::StopCustomers);
}

int IdleGameManager::StoreVisit() {
    return std::max(Settings::GetInt("StoreVisits", 0), 0);
}

int IdleGameManager::CurrentVisit() {
    const IdleGameManager* store = g_instance.get();
    return CappedSum(StoreVisit(), store && store->started() ? 0 : 1);
}

IdleGameManager* IdleGameManager::Instance() {
    if (!g_instance) g_instance = FindFirstObjectOfType<IdleGameManager>();
    return g_instance.get();
}

void IdleGameManager::Reset() {
    CanWork = false;
    started_ = false;
    SetActive(OuterWall, false);
}

void IdleGameManager::StartIdleGame() {
    PlayerMovement* runner = PlayerMovement::LevelRunner();
    CashController* hand = PlayerMovement::LevelHandStack();
    if (!g_instance) g_instance = this;
    started_ = true;
    Settings::SetInt("StoreVisits", CappedSum(StoreVisit(), 1));
    if (runner) runner->TempStop = true;
    const int carried = hand ? hand->totalCash : 0;
    if (hand) {
        hand->gameObject().SetActive(false);
        if (CashOnCanvas) {
            if (Camera* cam = Camera::main())
                CashOnCanvas->transform().SetPosition(
                    cam->WorldToScreenPoint(hand->transform().position()));
            CashOnCanvas->Generate(nullptr, -1);
        }
        if (CashAnim* label = CashAnim::Instance())
            label->Generate(&hand->transform(), "$" + std::to_string(carried));
    }
    Wallet::Get().Earn("bank", carried);
    GameEvents::Publish(PayoutCarried{carried, true});
    SetActive(TopCamera, true);
    CanWork = true;
    AnalyticsManager::SendAnalatics("LVL_" + std::to_string(GameData::VisibleLevelId() + 1),
                                    "Idle_Start");
    StartRoutine(AutoWalk(), "AutoWalk");
}

void IdleGameManager::StopCustomers() {
    StopAllRoutines();
}

TryRoom* IdleGameManager::availableTryRooms() {
    std::vector<TryRoom*> open;
    for (const Ref<TryRoom>& room : AllTryRooms)
        if (room && room->IsAvailable()) open.push_back(room.get());
    if (open.empty()) return nullptr;
    return open[size_t(Rand::Range(0, int(open.size())))];
}

Routine IdleGameManager::AutoWalk() {
    Ref<PlayerMovement> runner = PlayerMovement::LevelRunner();
    if (runner && runner->anim) runner->anim->SetTrigger("Running");
    float t = 0;
    const Vec3 from = runner ? runner->transform().position() : Vec3(0);
    if (Conffiti) Conffiti->Play();
    while (t < 1) {
        t += Time::deltaTime() * 0.5f;
        if (runner && IdleGameStartPosition)
            runner->transform().SetPosition(
                math::Lerp(from, IdleGameStartPosition->position(), math::Clamp(t, 0.0f, 1.0f)));
        co_await NextFrame();
    }
    SetActive(OuterWall, true);
    GameEvents::Publish(StoreWalkInOver{});
    if (runner && runner->anim) runner->anim->SetTrigger("Walking");
    StartRoutine(CustomerCycle(), "CustomerCycle");
}

Routine IdleGameManager::CustomerCycle() {
    for (;;) {
        if (GameData::IsLvlComplete) co_return;
        // Decorations and staff unlocked so far draw customers in sooner.
        const float pace = 1 - StoreBoost::TotalRatePercent() / 100;
        for (size_t i = 0; i < AllStals.size(); ++i) {
            Stall* stall = AllStals[i].get();
            // A stall the store has not opened yet (still behind its zone)
            // costs the pass no time: the store is as quick as what it has.
            if (!stall || !stall->gameObject().activeInHierarchy()) continue;
            if (stall && stall->IsAvailable()) {
                TTR = availableTryRooms();
                if (TTR) {
                    TTR->AssignedCustomers += 1;
                    if (IdleGameManager* self = Instance(); self && self->Customer_Manager)
                        self->Customer_Manager->NewCustomer(stall, TTR.get());
                }
            }
            co_await WaitForSeconds(Rand::Range(1.0f, 3.0f) * pace);
        }
        co_await WaitForSeconds(Rand::Range(1.0f, 3.0f) * pace);
    }
}

void IdleGameManager::LateUpdate() {
    if (!CanWork || !TopCamera) return;
    PlayerMovement* runner = PlayerMovement::LevelRunner();
    if (!runner) return;
    const Vec3 store = transform().position();
    Vec3 at = runner->transform().position() + offset - store;
    for (int i = 0; i < 3; ++i)
        if (CameraMin[i] <= CameraMax[i]) at[i] = std::clamp(at[i], CameraMin[i], CameraMax[i]);
    TopCamera->transform().SetPosition(store + at);
}

}  // namespace sr
