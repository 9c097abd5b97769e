// The cash stack.
//
// - `totalCash` is the truth; the bill routine follows it by itself, at most
//   ceil(dt * speed / 0.02) bills added or ceil(dt * speed / 0.01) removed per
//   step, and never shows more than `MaxCashLimit` bills.
// - `AllCash` lists the bills shown, bottom first; a removed bill leaves the
//   list at once, even while its drop or shrink still plays.
// - Bills come from the stack's own pool and are never destroyed by it: a bill
//   is free again once it is inactive. Bills left on the track by bottom
//   removal stay active and are not reused.
// - `Action` keeps the amount inside the int range (an overflowing product
//   saturates instead of wrapping) and never divides by zero.
// - Every bill animation ends quietly when its bill was destroyed from outside.

#include "cash/cash_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/text.h"
#include "game/data/game_events.h"

namespace sr {

// Keeps an amount of money as a plain number and lets two displays catch up with it: a pile of
// bill objects and a text. Action changes the number at once; a routine that runs while the
// component is enabled then compares it with the bills shown and adds or removes some. Each bill
// gets its own animation routine, which outlives the step that started it, so the pile's list and
// count are updated first and never wait for an animation. The text follows separately in Update,
// with its own start value and clock.
SR_COMPONENT(cashObj);
SR_COMPONENT(CashController);

void cashObj::Describe(TypeInfo<cashObj>& t) {
    // The parts of a bill that the animations need: `obj` is the piece AimAnim flies in,
    // `rigidbody` is what it frees when ApplyForce is set, and `collider` also gives DropCash the
    // size of the falling box.
    t.field("obj", &cashObj::obj)
        .field("rigidbody", &cashObj::rigidbody)
        .field("collider", &cashObj::collider);
}

void CashController::Describe(TypeInfo<CashController>& t) {
    // Everything but the routine handle, so that a copy of a live stack keeps
    // its bills and pool (references into the copied tree are remapped).
    t.field("CashPrefeb", &CashController::CashPrefeb)
        .field("speed", &CashController::speed)
        .field("AllCash", &CashController::AllCash)
        .field("DesireCashInHand", &CashController::DesireCashInHand)
        .field("TotalCashObjOnHand", &CashController::TotalCashObjOnHand)
        .field("totalCash", &CashController::totalCash)
        .field("tempCash", &CashController::tempCash)
        .field("cashTxt", &CashController::cashTxt)
        .field("CashOffest", &CashController::CashOffest)
        .field("Ratio", &CashController::Ratio)
        .field("BC", &CashController::BC)
        .field("t", &CashController::t)
        .field("toPrint", &CashController::toPrint)
        .field("temp", &CashController::temp)
        .field("Temp_Cash", &CashController::Temp_Cash)
        .field("rows", &CashController::rows)
        .field("col", &CashController::col)
        .field("rowDist", &CashController::rowDist)
        .field("colDist", &CashController::colDist)
        .field("HeightPerCash", &CashController::HeightPerCash)
        .field("MaxCashLimit", &CashController::MaxCashLimit)
        .field("MaxPileHeight", &CashController::MaxPileHeight)
        .field("CanAim", &CashController::CanAim)
        .field("ApplyForce", &CashController::ApplyForce)
        .field("AnimCashInUI", &CashController::AnimCashInUI)
        .field("throwPosition", &CashController::throwPosition)
        .field("IsBettitng", &CashController::IsBettitng)
        .field("RemoveFromBottom", &CashController::RemoveFromBottom)
        .field("ScaleBehavior", &CashController::ScaleBehavior)
        .field("_CashScale", &CashController::_CashScale)
        .field("BottomPosition", &CashController::BottomPosition)
        .field("AllPooledCash", &CashController::AllPooledCash)
        .field("totalPoolCash", &CashController::totalPoolCash)
        .field("tempPoolCash", &CashController::tempPoolCash);
}

namespace {

// The scope is opened before Fail so that the error is reported at the field and not at the whole
// component.
void AtLeast(int value, int min, const char* field, LoadContext& ctx) {
    if (value >= min) return;
    PathScope s(ctx, field);
    ctx.Fail(std::string(field) + " must be at least " + std::to_string(min) + ", got " +
             std::to_string(value));
}

// Refuses values the stack can't work with: Ratio, rows and col are divisors. The code that
// divides still clamps them to 1, so a value changed later by other code causes no division by
// zero.
void CheckCashController(const CashController& c, LoadContext& ctx) {
    AtLeast(c.Ratio, 1, "Ratio", ctx);
    AtLeast(c.rows, 1, "rows", ctx);
    AtLeast(c.col, 1, "col", ctx);
    AtLeast(c.MaxCashLimit, 0, "MaxCashLimit", ctx);
    // Written as "not at least 0" so that NaN fails too; it would pass a plain "less than 0" test.
    if (!(c.MaxPileHeight >= 0)) {
        PathScope s(ctx, "MaxPileHeight");
        ctx.Fail("MaxPileHeight must be at least 0 (0: the pile never spreads), got " +
                 std::to_string(c.MaxPileHeight));
    }
    if (!c.CashPrefeb) {
        PathScope s(ctx, "CashPrefeb");
        ctx.Fail(
            "a cash stack needs its bill template, e.g. {\"template\": "
            "\"templates/cash/bill.json\"}");
    }
    if (c.ScaleBehavior.keys.empty()) {
        PathScope s(ctx, "ScaleBehavior");
        ctx.Fail("a cash stack needs a scale curve (with no keys every bill stays at scale 0)");
    }
}
SR_CONTENT_CHECK(CashController, CheckCashController);

// Brings a 64-bit result into the int range: 2000000000 times 2 is 4000000000 and becomes
// 2147483647.
int Saturate(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

std::string CashController::Dollars(int v) {
    return "$" + std::to_string(v);
}

void CashController::Reset(int defaultCash) {
    // The two are set together so that Update sees no difference and the text shows the new amount
    // at once instead of counting up to it.
    tempCash = totalCash = defaultCash;
    DesireCashInHand = 0;
    TotalCashObjOnHand = 0;
    if (cashTxt) cashTxt->text = Dollars(defaultCash);
    IsBettitng = false;
    RemoveFromBottom = false;
    BC = GetComponent<BoxCollider>();
}

// Works out a change without making it. Two ints can't overflow a 64-bit sum or product, so one
// clamp at the end is enough. Division drops the fraction (7 / 2 is 3), and a division by 0 or an
// unknown type gives `cash` back unchanged.
int CashController::Apply(MathTypes type, int value, int cash) {
    int64_t result = cash;
    switch (type) {
        case MathTypes::AddCash:
            result += value;
            break;
        case MathTypes::SubtructCash:
            result -= value;
            break;
        case MathTypes::MultiplayCash:
            result *= value;
            break;
        case MathTypes::DivideCash:
            if (value != 0) result /= value;  // int64: also INT_MIN / -1 is safe
            break;
    }
    return Saturate(result);
}

// Changes the amount now; the bills and the text follow in later frames.
void CashController::Action(MathTypes type, int value) {
    if (type == MathTypes::DivideCash && value == 0)
        Debug::LogError("CashController on \"" + gameObject().Path() + "\": division by 0 ignored");
    totalCash = Apply(type, value, totalCash);
    if (totalCash > 0) return;
    // Sent by each call that leaves nothing, also when the amount was already 0, so a listener may
    // hear it more than once. The amount can be below zero at this moment: 50 less 80 is -30.
    GameEvents::Publish(CashEmptied{this});
}

// Gives an inactive bill, an old one if the pool has one, else a new one; null without a template.
// The caller has to activate it before asking again, or the same bill comes back.
GameObject* CashController::getCash() {
    for (int i = 0; i < totalPoolCash && i < int(AllPooledCash.size()); ++i) {
        tempPoolCash = AllPooledCash[size_t(i)];
        if (tempPoolCash && !tempPoolCash->activeInHierarchy()) {
            // A bill that shrank away comes back with scale 0, and the animations multiply the
            // scale they start from, so without this it would stay invisible.
            tempPoolCash->transform().SetLocalScale({1, 1, 1});
            return tempPoolCash.get();
        }
    }
    if (!CashPrefeb) {
        // The routine asks again on later passes while bills are wanted, so the error is logged
        // once instead of each time.
        if (!warnedNoTemplate_)
            Debug::LogError("CashController on \"" + gameObject().Path() +
                            "\" has no bill template (CashPrefeb)");
        warnedNoTemplate_ = true;
        return nullptr;
    }
    GameObject& bill = Instantiate(*CashPrefeb, &transform());
    bill.SetActive(false);
    AllPooledCash.push_back(&bill);
    ++totalPoolCash;
    tempPoolCash = &bill;
    return &bill;
}

// Runs until OnDisable stops it. The target is worked out afresh on each pass, so a change to the
// amount, the grid or the limits takes effect at the next one. Every branch ends in a wait,
// without which the loop would hold up the game.
Routine CashController::AdjustHandCash() {
    for (;;) {
        // Half the width of the grid, which centres the single pile on the stack: 3 rows at 0.2
        // give 0.2.
        CashOffest.x = float(std::max(rows - 1, 0)) * rowDist * 0.5f;
        CashOffest.z = float(std::max(col - 1, 0)) * colDist * 0.5f;
        // Whole bills only: with Ratio 10, an amount of 1250 asks for 125 bills and 9 asks for
        // none. A negative amount also gives 0.
        DesireCashInHand =
            math::Clamp(totalCash / std::max(Ratio, 1), 0, std::max(MaxCashLimit, 0));
        // Uses the bills wanted, not those shown, so the footprint is right before the first new
        // bill is laid. `spread_` has to keep its old value until the loop is done, because the
        // jitter is what is left after taking the old spot from a bill's position.
        if (const int n = Spread(DesireCashInHand); n != spread_) {
            // Lay the bills shown on the new footprint, each keeping its jitter.
            for (size_t k = 0; k < AllCash.size(); ++k) {
                if (!AllCash[k]) continue;
                Transform& tr = AllCash[k]->transform();
                tr.SetLocalPosition(BillSpot(int(k), n) +
                                    (tr.localPosition() - BillSpot(int(k), spread_)));
            }
            spread_ = n;
        }
        if (DesireCashInHand == TotalCashObjOnHand) {
            co_await NextFrame();
        } else if (DesireCashInHand > TotalCashObjOnHand) {
            // At 60 frames a second, speed 1 gives ceil(0.83) = 1 bill and speed 5 gives
            // ceil(4.17) = 5. The loop also stops at the target, so a long frame can't overshoot.
            int n = int(std::ceil(Time::deltaTime() * speed / 0.02f));
            for (int added = 0; added < n && TotalCashObjOnHand < DesireCashInHand; ++added) {
                int before = TotalCashObjOnHand;
                AddBill();
                if (TotalCashObjOnHand == before) break;  // no bill to be had
            }
            co_await WaitForSeconds(0.02f);
        } else {
            // The smaller divisor makes removal faster: speed 1 at 60 frames a second takes 2
            // bills in a step.
            int n = int(std::ceil(Time::deltaTime() * speed / 0.01f));
            for (int removed = 0;
                 removed < n && DesireCashInHand < TotalCashObjOnHand && TotalCashObjOnHand > 0;
                 ++removed)
                RemoveBill();
            co_await WaitForSeconds(0.01f);
        }
    }
}

// Finds how many times wider and deeper the pile must be to stay within MaxPileHeight, from 1 to
// 4; at 4 it is allowed to grow taller. With a 2 by 2 grid, bills 0.1 high and a limit of 1, 100
// bills make 25 layers (2.5) at n = 1, but 7 layers (0.7) at n = 2, so the answer is 2.
int CashController::Spread(int bills) const {
    // A stack emptied from the bottom is stood on: one column.
    if (MaxPileHeight <= 0 || HeightPerCash <= 0 || RemoveFromBottom) return 1;
    const int base = std::max(rows, 1) * std::max(col, 1);
    int n = 1;
    for (; n < 4; ++n) {
        // Division rounded up, as a layer begun counts in full: (100 + 16 - 1) / 16 is 7.
        const int layers = (bills + base * n * n - 1) / (base * n * n);
        if (HeightPerCash * float(layers) <= MaxPileHeight) break;
    }
    return n;
}

// The local place of bill k, counted from 0 at the bottom, for footprint n, without jitter.
// AddBill and the re-laying in AdjustHandCash both rely on it giving the same place for the same k
// and n.
Vec3 CashController::BillSpot(int k, int n) const {
    const int r = std::max(rows, 1), c = std::max(col, 1);
    if (n <= 1)
        return {rowDist * float(k % r) - CashOffest.x, HeightPerCash * float(k / (r * c)),
                colDist * float(k % c) - CashOffest.z};
    // A brick: row by row across, then the next layer.
    const int wr = r * n, wc = c * n;
    // Centred by its own width, not by CashOffest, which fits the narrow grid. With a 4 by 4 layer
    // and distances of 1, bill 17 is the second in layer 1: x is 1 - 1.5 = -0.5 and z is 0 - 1.5 =
    // -1.5.
    return {rowDist * (float(k % wr) - 0.5f * float(wr - 1)), HeightPerCash * float(k / (wr * wc)),
            colDist * (float((k / wr) % wc) - 0.5f * float(wc - 1))};
}

void CashController::AddBill() {
    // The count before adding is the new bill's index. When no bill can be had the count stays as
    // it is, which is how AdjustHandCash notices and stops trying for this pass.
    const int k = TotalCashObjOnHand;
    GameObject* bill = getCash();
    if (!bill) return;
    temp = bill;
    bill->SetActive(true);
    // Each place in the stack has its own jitter, drawn from a generator of
    // its own: how many bills a frame adds depends on the frame's length, and
    // the game's draws (a wall's sides, a bet's winner) must not.
    Random jitter;
    jitter.Seed(0x5eed0000ull + uint64_t(k));
    const float a = jitter.Range(-0.2f, 0.2f);
    const float b = jitter.Range(-0.5f, 0.8f);
    Transform& tr = bill->transform();
    // At most 0.02 across and from -0.05 to 0.08 along; none in height, so the layers stay level.
    tr.SetLocalPosition(BillSpot(k, spread_) + Vec3{a / 10, 0, b / 10});
    tr.SetLocalRotation(math::Euler(0, float(jitter.Range(80, 100)), 0));
    AllCash.push_back(bill);
    ++TotalCashObjOnHand;
    if (!CanAim) {
        StartRoutine(scale(&tr, 0, 1, false));
        return;
    }
    // Where the bill flies in from: throwPosition if set, else the hand stack, else its own place,
    // in which case it grows there without moving.
    Vec3 from = tr.position();
    if (throwPosition) {
        from = throwPosition->position();
    } else if (CashController* hand = Hand()) {
        from = hand->transform().position();
    }
    StartRoutine(AimAnim(bill->GetComponent<cashObj>(), from, tr.position(), 0, 1));
}

void CashController::RemoveBill() {
    // Read before the count drops, so that it is the top bill's index, or 0 when bills leave from
    // below.
    size_t i = RemoveFromBottom ? 0 : size_t(TotalCashObjOnHand - 1);
    // Lowered even if the list turns out shorter or the bill is gone, so the caller's loop always
    // gets nearer to its end.
    --TotalCashObjOnHand;
    if (i >= AllCash.size()) return;
    temp = AllCash[i];
    AllCash.erase(AllCash.begin() + std::ptrdiff_t(i));
    if (!temp) return;  // destroyed from outside
    if (IsBettitng || ApplyForce)
        StartRoutine(scale(&temp->transform(), 1, 0, true));
    else
        StartRoutine(DropCash(&temp->transform()));
}

// Takes the bill from `init` to `final` times its scale in half a second, as p grows by 2 a
// second. The blend is unclamped so that a curve may go past 1 for a bounce. With canDestroy the
// bill isn't destroyed but switched off a second later, which returns it to the pool. `obj` is
// tested again after each wait because the bill may be destroyed meanwhile.
Routine CashController::scale(Ref<Transform> obj, float init, float final, bool canDestroy) {
    if (!obj) co_return;
    const Vec3 s0 = obj->localScale();
    float p = 0;
    while (p < 1 && obj) {
        p += 2 * Time::deltaTime();
        obj->SetLocalScale(
            math::LerpUnclamped(s0 * init, s0 * _CashScale * final, ScaleBehavior.Evaluate(p)));
        co_await NextFrame();
    }
    if (!canDestroy) co_return;
    co_await WaitForSeconds(1);
    if (obj) obj->gameObject().SetActive(false);
}

Routine CashController::DropCash(Ref<Transform> obj) {
    if (!obj) co_return;
    // Let go with its world position kept, so that it falls where it is instead of moving along
    // with the stack.
    obj->SetParent(nullptr, true);
    GameObject& bill = obj->gameObject();
    // The dropped bill collides with the size of its own fly-in collider.
    Vec3 size{1, 1, 1}, center{0, 0, 0};
    if (cashObj* parts = bill.GetComponent<cashObj>(); parts && parts->collider) {
        size = parts->collider->size() * parts->collider->transform().localScale();
        const Transform& part = parts->collider->transform();
        center = part.localPosition() + parts->collider->center() * part.localScale();
    }
    // The body and the box exist just for the fall and are held by Ref, as they may be gone after
    // the wait.
    Ref<Rigidbody> body = &bill.AddComponent<Rigidbody>();
    BoxCollider& box = bill.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetCenter(center);
    Ref<BoxCollider> added = &box;
    if (!RemoveFromBottom) {
        body->AddImpulse({0, 5, 0});
        if (obj) {
            co_await WaitForSeconds(1);
            if (obj) {
                // The way back to the pool. Both physics parts are removed at once, before the
                // bill is switched off and so free for reuse; the next drop adds new ones.
                // Switching off comes last, since getCash may hand the bill out from then on.
                obj->SetParent(&transform(), true);
                if (body) DestroyImmediate(body.get());
                if (added) DestroyImmediate(added.get());
                obj->gameObject().SetActive(false);
            }
        }
    }
    if (RemoveFromBottom && obj) {
        // Keeps the height of the bill last taken from below. Its physics parts stay for 2 more
        // seconds and then go, while the bill itself remains where it is.
        BottomPosition = obj->position().y;
        if (body) Destroy(body.get(), 2);
        if (added) Destroy(added.get(), 2);
    }
}

// Scales the bill as `scale` does, while its inner `obj` flies from initPos to desirePos. The bill
// itself already stands at its place in the pile, so the list and the layout don't depend on the
// flight. Both positions are world points fixed at the start.
Routine CashController::AimAnim(Ref<cashObj> obj, Vec3 initPos, Vec3 desirePos, float init,
                                float final) {
    if (!obj) co_return;
    Ref<Transform> tr = &obj->transform();
    const Vec3 s0 = tr->localScale();
    float p = 0;
    if (obj->collider) obj->collider->SetTrigger(false);
    while (p < 1 && obj) {
        p += 2 * Time::deltaTime();
        tr->SetLocalScale(
            math::LerpUnclamped(s0 * init, s0 * _CashScale * final, ScaleBehavior.Evaluate(p)));
        if (obj->obj) obj->obj->transform().SetPosition(math::Lerp(initPos, desirePos, p));
        co_await NextFrame();
    }
    // With ApplyForce the landed bill hops: physics moves it for 2 seconds, then it is made
    // kinematic again and holds still.
    if (!ApplyForce || !obj || !obj->rigidbody) co_return;
    Ref<Rigidbody> body = obj->rigidbody;
    body->isKinematic = false;
    body->AddImpulse({0, 5, 0});
    co_await WaitForSeconds(2);
    if (body) body->isKinematic = true;
}

namespace {
// A Ref rather than a plain pointer, so that a destroyed stack reads as null here.
const WorldLocal<Ref<CashController>> g_hand;
}  // namespace

CashController* CashController::Hand() {
    return g_hand.get();
}

void CashController::SetHand(CashController* hand) {
    g_hand = hand;
}

void CashController::OnEnable() {
    // Two of these routines at once would both add and remove bills on the same count, so an
    // earlier one is stopped first.
    if (routine) StopRoutine(routine);
    routine = StartRoutine(AdjustHandCash());
}

void CashController::OnDisable() {
    if (routine) StopRoutine(routine);
    // Cleared so that the next OnEnable doesn't try to stop a routine that has already ended.
    routine = {};
}

// Counts the text from tempCash to totalCash in a third of a second. tempCash keeps the start
// value until the count is done, so a change midway moves the goal but doesn't restart the clock.
void CashController::Update() {
    if (!cashTxt || tempCash == totalCash) return;
    if (totalCash < 0) totalCash = 0;
    t += 3 * Time::deltaTime();
    // Halfway from 100 to 200 shows 150. Doubles hold every int exactly and their difference can't
    // overflow, which neither float nor int could promise for large amounts.
    double shown = double(tempCash) + (double(totalCash) - double(tempCash)) * std::min(t, 1.0f);
    toPrint = Saturate(int64_t(std::nearbyint(shown)));  // half to even
    cashTxt->text = Dollars(toPrint);
    if (t >= 1) {
        // The start catches up with the goal, which ends the counting, and the clock goes back to
        // 0 for the next change.
        tempCash = totalCash;
        cashTxt->text = Dollars(tempCash);
        t = 0;
    }
}

}  // namespace sr
