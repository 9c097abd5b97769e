#pragma once
// Unlock zones of the store: a locked stall, try room or any piece of the
// store stands behind a zone on the floor showing a price; while the player
// stands in it coins drain from the balance into the price until it is paid
// and the object appears. The remaining price is saved, so an unlock can be
// paid over several visits and levels.

#include "engine/engine.h"
#include "persistence/data_base.h"

namespace sr {

class Collider;
class Text;

class UnlockStall : public DataBase {
public:
    struct DataToSave {
        bool IsUnlocked_ByDefulat = false;  // unlocked from the start, whatever the price
        bool IsUnlocked = false;
        int Unlock_Cost = 0;  // the price still to pay

        // Unlocked by default; else, with a price of 1 or more, IsUnlocked;
        // else (nothing left to pay) it sets IsUnlocked and counts as unlocked.
        bool getUnlock_status();

        static void Describe(TypeInfo<DataToSave>& t);
    };

    DataToSave data;  // designer-set; replaced by the saved record
    Ref<Text> PrizeTxt;
    Event OnUnlock;      // raised once, on unlocking
    float time = 0;      // seconds the player has stood in the zone since entering
    int temp = 0;        // coins taken in the current drain step
    float initcash = 0;  // the drain base: the larger of the price at entry and 1000
    int skip = 0;        // drain steps since the last coin flight
    // Optional: grows along its x axis from 0 to full as the price is paid.
    Ref<Transform> Fill;

    void ReadData();
    void saveData();
    // Prepares a locked zone: a price of 0 or less unlocks; the price shows.
    void StartWorking();
    // One drain step.
    void reduseCoins();
    void Unlocked();

    // The part of the whole price paid so far, 0 ... 1 (the whole price is
    // the larger of the designer's price and the saved one).
    float Paid() const;

    static void Describe(TypeInfo<UnlockStall>& t);

protected:
    int frameHooks() const override { return 0; }
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void ShowPrice();
    int fullPrice_ = 0;
};

// Shows either the unlock zone or what it unlocks, by the zone's status.
// A zone can wait for a later store visit: the store offers something new
// on each of its first visits.
class LockObjManager : public Behaviour {
public:
    Ref<UnlockStall> UnlockPanel;
    Ref<GameObject> Obj;
    int FromVisit = 1;  // the store visit (1 = the first) from which the zone shows

    // The object shows exactly while unlocked; the zone exactly while locked
    // and its visit has come (IdleGameManager::CurrentVisit).
    void UpdateData();

    static void Describe(TypeInfo<LockObjManager>& t);

protected:
    int frameHooks() const override { return 0; }
    void Start() override;
};

}  // namespace sr
