#pragma once
// The stairs ending: the character climbs on its stack of bills and rides it
// up the staircase while the money drains; a kiss on the top step ("9") or a
// dance elsewhere, then the level is complete.

#include <string>

#include "engine/engine.h"

namespace sr {

class BoxCollider;
class Animator;
class CashController;

class SlideOnMoney : public Behaviour {
public:
    Ref<BoxCollider> Cash_BC;
    bool canWork = false;
    int layer = 0;  // layer mask of the staircase's step colliders
    Ref<Animator> Boy;
    Ref<Animator> door;
    Ref<Transform> KissPos;
    Ref<GameObject> RotaitonCam;
    std::string lastHitcollider;
    float multiplyer = 10;
    int tempCash = 0;
    Ref<CashController> CC;
    float offset = 0;

    void StartSliding();
    Routine redusingMoney();
    static void Describe(TypeInfo<SlideOnMoney>& t);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace sr
