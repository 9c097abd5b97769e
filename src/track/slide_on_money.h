#pragma once
// The stairs ending: the character climbs on its stack of bills and rides it
// up the staircase while the money drains; a kiss on the top step ("9") or a
// dance elsewhere, then the level is complete.

#include <string>

#include "engine/engine.h"
#include "game/data/level_ending.h"

namespace sr {

class BoxCollider;
class Animator;
class CashController;

class SlideOnMoney : public Behaviour, public LevelEnding {
public:
    Ref<BoxCollider> Cash_BC;
    bool canWork = false;
    int layer = 0;  // layer mask of the staircase's step colliders
    Ref<Animator> Boy;
    Ref<Animator> door;
    Ref<Transform> KissPos;
    Ref<GameObject> RotaitonCam;
    std::string lastHitcollider;
    // Run-time: the ride has come to its stop (lastHitcollider is where).
    bool rideEnded = false;
    float multiplyer = 10;
    int tempCash = 0;
    Ref<CashController> CC;
    float offset = 0;

    void StartSliding();
    Routine redusingMoney();
    // The ride's rules, shared with the level analyser: the cash the ride
    // starts from (what the stack can show) and how long it drains, in
    // seconds: max(initCash div 5, 30) / 100.
    static int RideCash(int carried, int ratio, int maxCashLimit);
    static float DrainSeconds(int initCash);
    static void Describe(TypeInfo<SlideOnMoney>& t);

    // The stairs ending of the level being played (handed down by the level
    // flow), which the slide's obstacles take from. Null without one.
    static SlideOnMoney* LevelSlide();
    static void SetLevelSlide(SlideOnMoney* slide);

    // The stairs ending: the ride starts at the finish.
    endingStyle Style() const override { return endingStyle::StairsEnding; }
    GameObject& EndingObject() override { return gameObject(); }
    void StartEnding() override { StartSliding(); }

protected:
    void Start() override;
    void Update() override;
};

}  // namespace sr
