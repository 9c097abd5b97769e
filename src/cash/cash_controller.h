#pragma once
// The game's one cash container: an amount `totalCash` shown as a pile of
// pooled bills (one per `Ratio` units, at most `MaxCashLimit`), with an
// optional "$" label that counts toward each new value. It is the hand stack,
// the bets and reward pile of a gambling wall, the cash piles on the track and
// the money on the store's counter.

#include <vector>

#include "engine/engine.h"
#include "game/data/game_enums.h"

namespace sr {

class Text;
class BoxCollider;
class Rigidbody;

// On the bill template: names the parts moved by a fly-in.
class cashObj : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // names parts only
    Ref<GameObject> obj;
    Ref<Rigidbody> rigidbody;
    Ref<BoxCollider> collider;
    static void Describe(TypeInfo<cashObj>& t);
};

class CashController : public Behaviour {
public:
    // Fields in declaration order.
    Ref<GameObject> CashPrefeb;
    float speed = 1;
    std::vector<Ref<GameObject>> AllCash;
    int DesireCashInHand = 0;
    int TotalCashObjOnHand = 0;
    int totalCash = 0;
    int tempCash = 0;
    Ref<Text> cashTxt;
    RoutineHandle routine;
    Vec3 CashOffest{0, 0, 0};
    int Ratio = 5;
    Ref<BoxCollider> BC;
    float t = 0;
    int toPrint = 0;
    Ref<GameObject> temp;
    Ref<cashObj> Temp_Cash;
    int rows = 1;
    int col = 1;
    float rowDist = 0;
    float colDist = 0;
    float HeightPerCash = 0;
    int MaxCashLimit = 1000;
    // Above this height a column spreads into a brick: the footprint of
    // rows × col widens to 2×2, 3×3 or 4×4 of them (rowDist and colDist apart),
    // so a big amount reads as a lot of money without towering over the
    // runner into the view of the track ahead. 0: the pile never spreads.
    float MaxPileHeight = 0;
    bool CanAim = false;
    bool ApplyForce = false;
    bool AnimCashInUI = false;
    Ref<Transform> throwPosition;
    bool IsBettitng = false;
    bool RemoveFromBottom = false;
    AnimationCurve ScaleBehavior;
    Vec3 _CashScale{1, 1, 1};
    float BottomPosition = 0;
    std::vector<Ref<GameObject>> AllPooledCash;
    int totalPoolCash = 0;
    Ref<GameObject> tempPoolCash;

    void Reset(int defaultCash);
    void Action(MathTypes type, int value);
    // The amount one step of `type` with `value` makes of `cash`: the rule of
    // Action, also used by the level analyser. Saturates at the int range;
    // a division by 0 leaves the amount unchanged.
    static int Apply(MathTypes type, int value, int cash);
    // The stack's figure as it reads over the hand: "$1250".
    static std::string Dollars(int v);
    GameObject* getCash();
    Routine AdjustHandCash();
    Routine scale(Ref<Transform> obj, float init, float final, bool canDestroy);
    Routine DropCash(Ref<Transform> obj);
    Routine AimAnim(Ref<cashObj> obj, Vec3 initPos, Vec3 desirePos, float init, float final);

    static void Describe(TypeInfo<CashController>& t);

    // The stack the level's runner carries (the hand), handed down by the
    // level flow as the level is set up; bills thrown onto another stack fly
    // from it. Null in a scene without a level flow.
    static CashController* Hand();
    static void SetHand(CashController* hand);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void AddBill();
    void RemoveBill();
    // How many times wider than rows × col a pile of `bills` is laid.
    int Spread(int bills) const;
    // Where bill `k` (bottom first) of a pile spread `n` times sits, unjittered.
    Vec3 BillSpot(int k, int n) const;
    int spread_ = 1;
    bool warnedNoTemplate_ = false;
};

}  // namespace sr
