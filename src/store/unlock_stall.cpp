// Unlock zones.
//
// - The zone reacts only to the body tagged "Player": standing in it counts
//   time; after 1 s every physics step is a drain step; leaving resets the
//   wait and saves. Customers passing through change nothing.
// - A drain step takes step time x initcash / 5 coins (at least 1, at most
//   the price left, at most the balance; whole coins), so a price of 1000 or
//   more is paid in about 5 s and smaller ones at 200 a second. Every fourth
//   step flies a batch of coins from the interface to the zone.
// - Every step is one wallet movement: the lower balance and the lower price
//   (with the unlock, on the step that pays it off) are on disk together or
//   not at all, whatever is killed when; a zone whose file cannot be written,
//   or a full disk, takes no coins. Both files sync to disk about once a
//   second while the zone drains (the world's SyncPacer), and at once when
//   the price is paid off or the player walks away.
// - Nothing drains once the level is complete or the balance is empty.
// - The price 0 or less counts as unlocked; unlocking saves and raises
//   OnUnlock once.
// - A locked object's zone hides until the store visit its FromVisit names;
//   what is unlocked shows whatever the visit.

#include "store/unlock_stall.h"

#include <algorithm>
#include <string>

#include "engine/physics/collider.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/data/wallet.h"
#include "store/coins.h"
#include "store/idle_game_manager.h"

namespace sr {

SR_COMPONENT(UnlockStall);
SR_SAVE_FILE_CHECKS(UnlockStall);
SR_COMPONENT(LockObjManager);

namespace {
constexpr float kWaitSeconds = 1;
constexpr int kDrainFloor = 1000;  // prices below drain as if they were this
constexpr float kDrainSeconds = 5;
}  // namespace

void UnlockStall::DataToSave::Describe(TypeInfo<DataToSave>& t) {
    t.field("IsUnlocked_ByDefulat", &DataToSave::IsUnlocked_ByDefulat)
        .field("IsUnlocked", &DataToSave::IsUnlocked)
        .field("Unlock_Cost", &DataToSave::Unlock_Cost);
}

bool UnlockStall::DataToSave::getUnlock_status() {
    if (IsUnlocked_ByDefulat) return true;
    if (Unlock_Cost >= 1) return IsUnlocked;
    IsUnlocked = true;
    return true;
}

void UnlockStall::Describe(TypeInfo<UnlockStall>& t) {
    DescribeBase(t);
    t.field("data", &UnlockStall::data)
        .field("PrizeTxt", &UnlockStall::PrizeTxt)
        .field("OnUnlock", &UnlockStall::OnUnlock)
        .field("Fill", &UnlockStall::Fill)
        .method("ReadData", &UnlockStall::ReadData)
        .method("saveData", &UnlockStall::saveData)
        .method("StartWorking", &UnlockStall::StartWorking)
        .method("reduseCoins", &UnlockStall::reduseCoins)
        .method("Unlocked", &UnlockStall::Unlocked);
}

void UnlockStall::ReadData() {
    const int designed = data.Unlock_Cost;
    data = DataBase::ReadData(data);
    fullPrice_ = std::max(designed, data.Unlock_Cost);
    ShowPrice();
}

void UnlockStall::saveData() {
    WriteData(data);
}

void UnlockStall::StartWorking() {
    if (data.Unlock_Cost <= 0) data.IsUnlocked = true;
    ShowPrice();
}

float UnlockStall::Paid() const {
    if (fullPrice_ <= 0) return 1;
    return std::clamp(1 - float(std::max(data.Unlock_Cost, 0)) / float(fullPrice_), 0.0f, 1.0f);
}

void UnlockStall::ShowPrice() {
    if (PrizeTxt) PrizeTxt->text = std::to_string(data.Unlock_Cost);
    if (Fill) {
        Vec3 s = Fill->localScale();
        s.x = Paid();
        Fill->SetLocalScale(s);
    }
}

void UnlockStall::OnTriggerStay(Collider& other) {
    if (!other.CompareTag("Player")) return;
    time += Time::deltaTime();
    if (time > kWaitSeconds) {
        if (!data.IsUnlocked) reduseCoins();
    } else {
        initcash = float(std::max(data.Unlock_Cost, kDrainFloor));
    }
}

void UnlockStall::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("Player")) return;
    time = 0;
    saveData();
    World::Current().fileSync().PaySoon();
}

void UnlockStall::reduseCoins() {
    const int coins = GameData::Coins();
    if (coins <= 0 || GameData::IsLvlComplete) return;
    if (data.Unlock_Cost <= 0) {  // nothing left to pay (a damaged save, say)
        Unlocked();
        return;
    }
    const float share = Time::deltaTime() * initcash / kDrainSeconds;
    temp = int(std::clamp(share, 1.0f, float(data.Unlock_Cost)));
    if (temp >= coins) temp = coins;
    // The step's record, the unlock included when it pays the price off, goes
    // to disk together with the balance (the wallet's two-file rule); a step
    // the disk refuses takes nothing.
    DataToSave next = data;
    next.Unlock_Cost -= temp;
    if (next.Unlock_Cost <= 0) next.IsUnlocked = true;
    if (!MoveCoins("unlock", -temp, data, next, next.Unlock_Cost)) return;
    data.Unlock_Cost = next.Unlock_Cost;
    if (skip > 2) {
        skip = 0;
        if (IdleGameManager* store = IdleGameManager::Instance())
            if (CoinsGenerator* flight = store->UseCashOnCanvas.get())
                flight->Generate(&transform(), -1);
    } else {
        skip += 1;
    }
    ShowPrice();
    if (data.Unlock_Cost <= 0) Unlocked();
}

void UnlockStall::Unlocked() {
    data.IsUnlocked = true;
    saveData();
    World::Current().fileSync().PaySoon();
    OnUnlock.Invoke();
}

// ---- LockObjManager ----------------------------------------------------------------

namespace {
void CheckLockObjManager(const LockObjManager& m, LoadContext& ctx) {
    if (m.UnlockPanel) return;
    PathScope s(ctx, "UnlockPanel");
    ctx.Fail("a locked object needs its unlock zone (an UnlockStall)");
}
SR_CONTENT_CHECK(LockObjManager, CheckLockObjManager);
}  // namespace

void LockObjManager::Describe(TypeInfo<LockObjManager>& t) {
    t.field("UnlockPanel", &LockObjManager::UnlockPanel)
        .field("Obj", &LockObjManager::Obj)
        .field("FromVisit", &LockObjManager::FromVisit)
        .method("UpdateData", &LockObjManager::UpdateData);
}

void LockObjManager::Start() {
    if (!UnlockPanel) return;
    Wallet::Get();  // a coin movement a kill cut short is settled before the price is read
    UnlockPanel->ReadData();
    UpdateData();
    if (!UnlockPanel->data.getUnlock_status()) UnlockPanel->StartWorking();
}

void LockObjManager::UpdateData() {
    if (!UnlockPanel) return;
    const bool unlocked = UnlockPanel->data.getUnlock_status();
    UnlockPanel->gameObject().SetActive(!unlocked && IdleGameManager::CurrentVisit() >= FromVisit);
    if (Obj) Obj->SetActive(unlocked);
}

}  // namespace sr
