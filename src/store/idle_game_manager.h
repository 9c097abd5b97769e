#pragma once
// The idle-store ending. At the finish line of a store level it banks the
// carried cash as coins, walks the runner into the store, switches to the
// store camera and screen, and keeps customers coming: in passes over the
// stalls it sends one customer to each stall that can serve one, as long as
// a try room can take it. Completing the level stops it all.

#include <vector>

#include "engine/engine.h"
#include "game/data/level_ending.h"

namespace sr {

class CustomerManager;
class CashCounter;
class Stall;
class TryRoom;
class CoinsGenerator;
class ParticleSystem;

class IdleGameManager : public Behaviour, public LevelEnding {
public:
    Ref<CustomerManager> Customer_Manager;
    Ref<GameObject> TopCamera;  // the store camera
    Vec3 offset{0, 0, 0};       // the store camera's place relative to the runner
    // The box the store camera stays in, relative to this object (the store
    // stands at the end of each store level's track), so it frames the store
    // and not the ground around it; an axis with min above max is free.
    Vec3 CameraMin{1, 1, 1}, CameraMax{-1, -1, -1};
    bool CanWork = false;  // while true the store camera follows the runner
    Ref<CashCounter> _CashCounter;
    std::vector<Ref<Stall>> AllStals;  // visited in this order
    std::vector<Ref<TryRoom>> AllTryRooms;
    Ref<Transform> IdleGameStartPosition;  // where the walk-in ends
    Ref<GameObject> OuterWall;             // shown only while the store is in use
    Ref<CoinsGenerator> CashOnCanvas;      // coins into the interface's coin counter
    Ref<CoinsGenerator> UseCashOnCanvas;   // coins out of the interface toward a zone
    Ref<ParticleSystem> Conffiti;          // played when the walk-in starts
    Ref<TryRoom> TTR;                      // the try room chosen most recently

    // Run-time counts for the headless summary.
    int CustomersServed = 0;  // customers that reached the counter
    int CustomersGaveUp = 0;  // customers that could not get where they were sent

    static IdleGameManager* Instance();
    // Camera follow off, outer wall hidden.
    void Reset();
    void StartIdleGame();
    // Stops the walk-in and the customer cycle at once.
    void StopCustomers();
    // A random try room that can take a customer, or null.
    TryRoom* availableTryRooms();
    // From StartIdleGame until the level's next reset.
    bool started() const { return started_; }
    // The store visits begun so far (the settings-store integer
    // "StoreVisits"): 1 during the first store level's store. Each
    // StartIdleGame counts one.
    static int StoreVisit();
    // The visit being played or coming next: StoreVisit() once this level's
    // store has started, else StoreVisit() + 1 (the first store is visit 1
    // from the first load on).
    static int CurrentVisit();

    static void Describe(TypeInfo<IdleGameManager>& t);

    // The store ending: reset with the level, opened at the finish.
    endingStyle Style() const override { return endingStyle::IdleGameEnding; }
    GameObject& EndingObject() override { return gameObject(); }
    void ResetEnding() override { Reset(); }
    void StartEnding() override { StartIdleGame(); }

protected:
    void LateUpdate() override;

private:
    Routine AutoWalk();
    Routine CustomerCycle();
    bool started_ = false;
};

}  // namespace sr
