// The gambling wall.
//
// - Fires once: the first entry of the body tagged "Player" disables the
//   wall's trigger; later entries (other colliders of the player) do nothing.
//   A runner whose fail sequence has begun does not fire it.
// - While the hand drains, the money spent so far is always split between the
//   two sides: what left the hand since the last frame lands on the side the
//   character faces now (straight ahead counts as the right side).
// - The drain lasts min(5, cash / 30) seconds; a hand of 0 or less ends it at
//   once with both stakes at 0.
// - The winning side's pile pays twice its stake; a winner with no stake fails
//   the level, and the reveal, emoji and (hidden) reward still follow.
// - The wall destroys itself 4 s after the run resumes, with everything it
//   built.

#include "track/gambling_wall.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "cash/cash_controller.h"
#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "feedback/feedback.h"
#include "game/data/game_data.h"
#include "game/data/game_events.h"
#include "runner/player_movement.h"
#include "track/pickable.h"

namespace sr {

// Builds a two-sided bet from registry templates and plays it as a chain of coroutines. Setup
// creates the gambling object, its two panels and the trigger; the player's entry halts the run
// and starts redusingMoney, which turns the hand into stakes on the panels. That routine then
// starts onSpendAllMoney, which walks the runner in, draws the winner, plays the outcome and pays.
// Once the hand is empty the bet lives in the panels' stakes, and winer says which side they are
// judged by. The routines hold objects through Refs and test them again after waiting, since a
// scene object can be destroyed in between.
SR_COMPONENT(GamblingObj);
SR_COMPONENT(GamblingPickable);
SR_COMPONENT(GamblingWall);

namespace {

const Color kWon{0, 1, 0.25f, 1};
const Color kLose{1, 0.25f, 0, 1};

PlayerMovement* ThePlayer() {
    return PlayerMovement::LevelRunner();
}

CashController* HandStack() {
    return PlayerMovement::LevelHandStack();
}

void Fire(PlayerMovement& p, const char* trigger) {
    if (p.anim) p.anim->SetTrigger(trigger);
}

void StartFail() {
    GameEvents::Publish(BetLost{});
}

// The content check accepts just these kinds as a wall's ObjType, so a new gambling object has to
// be added here as well as to the registry.
bool IsGamblingObject(PickableTypes k) {
    return k == PickableTypes::Rullet || k == PickableTypes::chess ||
           k == PickableTypes::coinFlip || k == PickableTypes::Dice ||
           k == PickableTypes::BasketBall;
}

}  // namespace

void GamblingSides::Describe(TypeInfo<GamblingSides>& t) {
    t.field("type", &GamblingSides::type)
        .field("XValue", &GamblingSides::XValue)
        .field("Obj", &GamblingSides::Obj)
        .field("clr", &GamblingSides::clr)
        .field("name", &GamblingSides::name)
        .field("WS", &GamblingSides::WS)
        .field("Icon", &GamblingSides::Icon);
}

// ---- GamblingObj -------------------------------------------------------------------

void GamblingObj::Describe(TypeInfo<GamblingObj>& t) {
    t.field("LeftSide", &GamblingObj::LeftSide)
        .field("RightSide", &GamblingObj::RightSide)
        .field("winnerSide", &GamblingObj::winnerSide)
        .field("Anim", &GamblingObj::Anim)
        .field("CameraView", &GamblingObj::CameraView)
        .field("Reward", &GamblingObj::Reward)
        .field("CanSwitchSide", &GamblingObj::CanSwitchSide)
        .field("AutoRotate", &GamblingObj::AutoRotate)
        .field("AnimTime", &GamblingObj::AnimTime)
        .field("AnimCount", &GamblingObj::AnimCount)
        .field("tempSide", &GamblingObj::tempSide);
}

namespace {
// The check counts on Fail not returning: the state search reads the controller, and the pile
// check reads Reward, without testing them again.
void CheckGamblingObj(const GamblingObj& g, LoadContext& ctx) {
    if (g.AnimCount < 1) {
        PathScope s(ctx, "AnimCount");
        ctx.Fail("AnimCount must be at least 1, got " + std::to_string(g.AnimCount));
    }
    if (g.AnimTime < 0) {
        PathScope s(ctx, "AnimTime");
        ctx.Fail("AnimTime must be 0 (the clip's length) or more");
    }
    {
        PathScope s(ctx, "Anim");
        if (!g.Anim || !g.Anim->controller)
            ctx.Fail("a gambling object needs an Animator with a controller");
        // onSpendAllMoney joins the winning side's type to a number from 1 to AnimCount, so each
        // such name must exist in some layer of the controller. With AnimCount 2 these are A1, A2,
        // B1 and B2.
        for (const char* side : {"A", "B"})
            for (int i = 1; i <= g.AnimCount; ++i) {
                std::string state = side + std::to_string(i);
                bool found = false;
                for (const AnimatorLayer& layer : g.Anim->controller->layers)
                    found = found || layer.FindState(state) >= 0;
                if (!found)
                    ctx.Fail("the controller has no outcome state \"" + state + "\" (AnimCount " +
                             std::to_string(g.AnimCount) + " needs A1 ... A" +
                             std::to_string(g.AnimCount) + " and B1 ... B" +
                             std::to_string(g.AnimCount) + ")");
            }
    }
    if (!g.CameraView) {
        PathScope s(ctx, "CameraView");
        ctx.Fail("a gambling object needs its close-up camera viewpoint");
    }
    PathScope s(ctx, "Reward");
    if (!g.Reward) ctx.Fail("a gambling object needs a reward pile (a CashController)");
    const Pickable* pick = g.Reward->GetComponent<Pickable>();
    if (!pick || pick->type != MathTypes::AddCash || !pick->StandAlone)
        ctx.Fail(
            "the reward pile needs a stand-alone Pickable of type AddCash beside its "
            "CashController");
}
SR_CONTENT_CHECK(GamblingObj, CheckGamblingObj);
}  // namespace

// Prepares a new object before its panels exist, and also serves the wall's teardown, where
// removing the panels is what counts. They are children of the wall, so destroying the gambling
// object alone would leave them standing.
void GamblingObj::_Reset() {
    if (RightSide.Obj) DestroyImmediate(&RightSide.Obj->gameObject());
    if (LeftSide.Obj) DestroyImmediate(&LeftSide.Obj->gameObject());
    // Half of the calls ask for a swap, so the same record is not tied to the same half. This has
    // to happen before the panels are built: a later swap would exchange the Obj references while
    // the panels stayed in place.
    if (Rand::Range(0, 2) == 0) SwitchSides();
    // The exit animation sinks and shrinks this object; the viewpoint and the
    // pile must stay where they are.
    Transform* wall = transform().parent();
    // After this move neither one is destroyed along with the gambling object, which is why
    // GamblingWall::_Reset removes both by reference.
    if (CameraView) {
        CameraView->transform().SetParent(wall, true);
        CameraView->SetActive(false);
    }
    if (Reward) Reward->transform().SetParent(wall, true);
    if (AutoRotate) {
        Vec3 e = transform().localEulerAngles();
        e.y = float(Rand::Range(210, 340));
        transform().SetLocalEulerAngles(e);
    }
}

// Whole records change places, so type, colour, caption and icon travel together. If the side of
// type A moves to the right and the right side wins, the outcome state still begins with A.
void GamblingObj::SwitchSides() {
    if (!CanSwitchSide) return;
    tempSide = LeftSide;
    LeftSide = RightSide;
    RightSide = tempSide;
}

// ---- GamblingPickable ----------------------------------------------------------------

void GamblingPickable::Describe(TypeInfo<GamblingPickable>& t) {
    t.field("type", &GamblingPickable::type)
        .field("_value", &GamblingPickable::_value)
        .field("Cash", &GamblingPickable::Cash)
        .field("clr", &GamblingPickable::clr)
        .field("_name", &GamblingPickable::_name)
        .field("Txt", &GamblingPickable::Txt)
        .field("Name", &GamblingPickable::Name)
        .field("Status", &GamblingPickable::Status)
        .field("Img", &GamblingPickable::Img)
        .field("icon", &GamblingPickable::icon)
        .field("Arrow", &GamblingPickable::Arrow);
}

namespace {
// The code that uses these references tests them for null and carries on, so a missing one would
// just leave a gap on the wall; this check turns it into a load failure that names the field.
void CheckGamblingPickable(const GamblingPickable& g, LoadContext& ctx) {
    auto need = [&](bool present, const char* field, const char* what) {
        if (present) return;
        PathScope s(ctx, field);
        ctx.Fail(std::string("a gambling wall side needs its ") + what);
    };
    need(bool(g.Cash), "Cash", "stake pile (a CashController)");
    need(bool(g.Txt), "Txt", "stake label");
    need(bool(g.Name), "Name", "caption label");
    need(bool(g.Status), "Status", "result label");
    need(bool(g.Img), "Img", "panel");
    need(bool(g.icon), "icon", "icon");
    need(bool(g.Arrow), "Arrow", "result arrow");
}
SR_CONTENT_CHECK(GamblingPickable, CheckGamblingPickable);
}  // namespace

// Value, label and pile are written together: the reveal reads the value, the player reads the
// label and the pile holds the same sum. Setting _value alone would leave the other two behind.
void GamblingPickable::XValue(int value) {
    _value = value;
    if (Txt) Txt->text = "$" + GameData::Sortrn(value);
    if (Cash) Cash->totalCash = value;
}

// Copies clr, _name and _value to the visuals, so those must be set first. A value of 0 hides the
// stake label, which OnTriggerEnter shows again when the bet begins; an empty caption stays
// hidden.
void GamblingPickable::Setup() {
    if (Txt) {
        Txt->text = "$" + GameData::Sortrn(_value);
        Txt->gameObject().SetActive(_value != 0);
    }
    if (Img) Img->color = {clr.r, clr.g, clr.b, 0.75f};
    if (Name) {
        Name->text = _name;
        Name->gameObject().SetActive(!_name.empty());
    }
    if (Status) Status->text = "";
    if (Arrow) Arrow->gameObject().SetActive(false);
    if (Cash) Cash->Reset(0);
}

// ---- GamblingWall ------------------------------------------------------------------------

void GamblingWall::Describe(TypeInfo<GamblingWall>& t) {
    t.field("_GamblingObj", &GamblingWall::_GamblingObj)
        .field("g_o", &GamblingWall::g_o)
        .field("h_a", &GamblingWall::h_a)
        .field("ObjType", &GamblingWall::ObjType)
        .field("StandingPosition", &GamblingWall::StandingPosition)
        .field("HelpAnim", &GamblingWall::HelpAnim)
        .field("behavior", &GamblingWall::behavior)
        .field("winer", &GamblingWall::winer)
        .field("targetRotation", &GamblingWall::targetRotation)
        .field("tempParticles", &GamblingWall::tempParticles)
        .method("Setup", &GamblingWall::Setup)
        .method("_Reset", &GamblingWall::_Reset)
        .method("Emojies", &GamblingWall::Emojies);
}

namespace {
void CheckGamblingWall(const GamblingWall& w, LoadContext& ctx) {
    if (!IsGamblingObject(w.ObjType)) {
        PathScope s(ctx, "ObjType");
        ctx.Fail(std::string("a gambling wall uses Rullet, chess, coinFlip, Dice or BasketBall, "
                             "not ") +
                 EnumName(w.ObjType));
    }
    // Setup needs three templates: the object, the side panel and the help. Requiring them here
    // reports at load what would otherwise leave the wall unbuilt at run time.
    RequireRegistryKind(w.ObjType, "ObjType", ctx);
    RequireRegistryKind(PickableTypes::Gambling, nullptr, ctx);
    RequireRegistryKind(PickableTypes::Help, nullptr, ctx);
    if (w.behavior.keys.empty()) {
        PathScope s(ctx, "behavior");
        ctx.Fail("a gambling wall needs its exit curve (with no keys the object never sinks)");
    }
}
SR_CONTENT_CHECK(GamblingWall, CheckGamblingWall);
}  // namespace

void GamblingWall::Start() {
    Setup();
}

// Builds from nothing on each call, since Start, a content change and the exposed method can all
// run it. The teardown comes first; without it a second call would add another collider and
// another set of panels.
void GamblingWall::Setup() {
    PickableManager::setInstance();
    _Reset();
    PickableManager* registry = PickableManager::Instance.get();
    GameObject* objTemplate = registry ? registry->getPickable(ObjType) : nullptr;
    GameObject* helpTemplate = registry ? registry->getPickable(PickableTypes::Help) : nullptr;
    GameObject* sideTemplate = registry ? registry->getPickable(PickableTypes::Gambling) : nullptr;
    // Tested before anything is instantiated, so a missing template leaves no half-built wall.
    // With no gambling object, OnTriggerEnter returns early and the runner passes without a bet.
    if (!objTemplate || !helpTemplate || !sideTemplate) {
        Debug::LogError("GamblingWall \"" + gameObject().Path() +
                        "\": the pickable registry lacks the " +
                        (!objTemplate    ? EnumName(ObjType)
                         : !helpTemplate ? "Help"
                                         : "Gambling") +
                        " template; the wall is not built");
        return;
    }
    Transform& wall = transform();

    _GamblingObj = Instantiate(*objTemplate, &wall).GetComponent<GamblingObj>();
    if (_GamblingObj) _GamblingObj->_Reset();

    GameObject& help = Instantiate(*helpTemplate, &wall);
    HelpAnim = help.GetComponent<Animator>();
    // The hint holds still until the player enters; redusingMoney stops it again when the hand is
    // empty.
    if (HelpAnim) HelpAnim->SetEnabled(false);

    // In the wall's own space the trigger spans x from -2.125 to 2.125, y from 0 to 1 and z from
    // -4 to 0, so the bet can start up to 4 units ahead of the wall.
    BoxCollider& box = gameObject().AddComponent<BoxCollider>();
    box.SetTrigger(true);
    box.SetCenter({0, 0.5f, -2});
    box.SetSize({4.25f, 1, 4});

    if (_GamblingObj) {
        // The side is taken by reference because the new panel is stored in side.Obj, through
        // which the drain and the reveal reach it. The fields are filled before p.Setup copies
        // them to the visuals. dx is an offset along world x, whatever the wall's rotation.
        auto build = [&](GamblingSides& side, float dx) {
            GameObject& g = Instantiate(*sideTemplate, wall.position() + Vec3(dx, 0, 0),
                                        wall.rotation(), &wall);
            side.Obj = g.GetComponent<GamblingPickable>();
            if (!side.Obj) return;
            GamblingPickable& p = *side.Obj;
            p.type = side.type;
            p.XValue(0);
            p.clr = side.clr;
            p._name = side.name;
            if (side.Icon && p.icon) p.icon->sprite = side.Icon;
            p.Setup();
        };
        build(_GamblingObj->RightSide, 0.8f);
        build(_GamblingObj->LeftSide, -0.8f);
    }
    StandingPosition = wall.position() + Vec3(0, 0, 0.6f);
}

// An enabled trigger marks a bet that has not begun. Such a wall takes the new values and is
// rebuilt, because a change of ObjType needs other objects; a wall without a gambling object takes
// the values but is not built here.
bool GamblingWall::ApplyContentChange(const Component& fresh,
                                      const std::vector<const FieldDesc*>& changed,
                                      CloneContext& map) {
    BoxCollider* box = GetComponent<BoxCollider>();
    const bool waiting = _GamblingObj && box && box->enabled();
    if (_GamblingObj && !waiting) return true;  // reached: the bet plays out as it was
    Behaviour::ApplyContentChange(fresh, changed, map);
    if (waiting) Setup();
    return true;
}

// Setup continues in the same call, so the old parts must be gone at once: a collider merely
// queued for destruction could still be found by GetComponent beside the new one. g._Reset() goes
// first because it removes the side panels through the object's records.
void GamblingWall::_Reset() {
    if (_GamblingObj) {
        GamblingObj& g = *_GamblingObj;
        g._Reset();
        if (g.CameraView) DestroyImmediate(g.CameraView.get());
        if (g.Reward) DestroyImmediate(&g.Reward->gameObject());
        DestroyImmediate(&g.gameObject());
    }
    if (HelpAnim) DestroyImmediate(&HelpAnim->gameObject());
    if (BoxCollider* box = GetComponent<BoxCollider>()) DestroyImmediate(box);
}

// Entry alone is not enough: a runner who comes in while failed is refused, and one revived inside
// the box gets no second entry. Repeated calls are harmless once the box is disabled.
void GamblingWall::OnTriggerStay(Collider& other) {
    OnTriggerEnter(other);
}

void GamblingWall::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || PlayerMovement::RunFailed()) return;
    BoxCollider* box = GetComponent<BoxCollider>();
    if (!box || !box->enabled() || !_GamblingObj) return;
    PlayerMovement* player = ThePlayer();
    if (!player) return;
    // Disabled before any routine starts, because OnTriggerStay calls this method again on later
    // physics steps and an enabled box would begin a second drain of the same hand.
    box->SetEnabled(false);
    player->CanMoveForword = false;
    // Aiming stays on for the drain alone, as the facing chooses the side; onSpendAllMoney turns
    // it off once the stakes are final.
    player->CanAim = true;
    // The bet has its own instruction; a drag here bets, it does not steer.
    GameEvents::Publish(SteeringOver{});
    Fire(*player, "Idle");
    if (HelpAnim) HelpAnim->SetEnabled(true);
    Vec3 p = player->transform().position();
    // Brings the runner to x 0 at its present height and distance. It runs beside the drain, which
    // does not wait for it.
    player->StartRoutine(player->MoveToPoint(Vec3(0, p.y, p.z), nullptr, false));
    for (GamblingSides* side : {&_GamblingObj->RightSide, &_GamblingObj->LeftSide})
        if (side->Obj && side->Obj->Txt) side->Obj->Txt->gameObject().SetActive(true);
    StartRoutine(redusingMoney());
}

// Once per frame, progress t grows, the hand is recomputed from the starting sum and what has left
// it goes to the faced side. Deriving the hand from initCash keeps rounding from adding up, and it
// also overwrites any other change to the hand during the drain. At the end the hand is 0 and,
// with both panels present, the stakes add up to initCash.
Routine GamblingWall::redusingMoney() {
    CashController* hand = HandStack();
    if (!hand || !_GamblingObj) co_return;
    Ref<CashController> handRef = hand;
    // A hand at or below zero bets nothing (and would never finish draining).
    const int initCash = std::max(hand->totalCash, 0);
    const double rate = BetRate(initCash);
    double t = 0;
    hand->IsBettitng = true;
    while (t < 1) {
        // The last step may carry t past 1; the min below then holds the hand at 0 instead of
        // letting it go negative. With 10 coins at t = 0.35, 6.5 remain and round up to 7, so 3
        // are staked.
        t += double(Time::deltaTime()) * rate;
        PlayerMovement* player = ThePlayer();
        if (!handRef || !player || !_GamblingObj) co_return;
        // Kept in doubles so that no amount rounds above what was carried.
        handRef->totalCash = int(std::ceil(double(initCash) * (1 - std::min(t, 1.0))));
        float a = fixAngle(player->transform().localEulerAngles().y);
        GamblingSides& receiving = a >= 0 ? _GamblingObj->RightSide : _GamblingObj->LeftSide;
        GamblingSides& other = a >= 0 ? _GamblingObj->LeftSide : _GamblingObj->RightSide;
        if (receiving.Obj) {
            // The side not faced keeps its stake. Of 300 carried, with 150 left in hand and 100
            // already on the other side, the faced side gets 300 - 150 - 100 = 50. Turning
            // redirects later money and never moves what was staked before.
            int otherStake = other.Obj ? other.Obj->XValue() : 0;
            receiving.Obj->XValue(initCash - handRef->totalCash - otherStake);
        }
        Vibration::Vibrate(5);
        co_await NextFrame();
    }
    if (handRef) handRef->IsBettitng = false;
    if (HelpAnim) {
        HelpAnim->SetEnabled(false);
        Transform& h = HelpAnim->transform();
        // Child 0 is left as it is; children 1 and 2 are hidden if the template has them.
        for (int i = 1; i <= 2 && i < h.childCount(); ++i)
            h.GetChild(i).gameObject().SetActive(false);
    }
    StartRoutine(onSpendAllMoney());
}

// Plays the rest of the bet in order: walk in, draw, outcome, reveal, exit, payout. g, winSide and
// loseSide are plain references into the gambling object, so _GamblingObj has to be tested after a
// wait before they are used again.
Routine GamblingWall::onSpendAllMoney() {
    PlayerMovement* player = ThePlayer();
    if (!player || !_GamblingObj) co_return;
    Ref<PlayerMovement> playerRef = player;
    if (CashController* hand = HandStack()) hand->totalCash = 0;
    player->CanAim = false;
    Fire(*player, "Running");
    const Vec3 p0 = player->transform().position();
    float t = 0;
    // Set for just the length of the walk, while this routine places the runner itself.
    player->TempStop = true;

    // Walk to the standing point at the character's own speed.
    while (t < 1) {
        if (!playerRef) co_return;
        Transform& tr = playerRef->transform();
        float distance = math::Distance(p0, StandingPosition);
        float speed = playerRef->ForwordSpeed;
        // t is the share of the way covered: 3 units at speed 6 with frames of 0.02 s add 0.04
        // each, so the walk takes half a second. With no distance or no speed the 1 ends it at
        // once, which also avoids dividing by zero.
        t += distance > 0 && speed > 0 ? Time::deltaTime() / distance * speed : 1;
        tr.SetPosition(math::Lerp(p0, StandingPosition, t));
        // On the point itself the difference is a zero vector with no direction, so the last
        // heading is kept.
        if (tr.position() != StandingPosition)
            targetRotation = math::LookRotation(StandingPosition - tr.position());
        tr.SetRotation(math::Slerp(tr.rotation(), targetRotation, Time::deltaTime() * 5));
        co_await NextFrame();
    }
    if (!playerRef || !_GamblingObj) co_return;
    playerRef->TempStop = false;
    Fire(*playerRef, "Idle");
    GamblingObj& g = *_GamblingObj;
    if (g.CameraView) g.CameraView->SetActive(true);
    ShowStakes(g);

    // The outcome.
    winer = Rand::Range(0, 2);
    // A winer of 1 means the right side and 0 the left, an even draw that ignores the stakes.
    // winnerSide is a copy that supplies the type for the state name; the reveal goes back to the
    // sides themselves through winer.
    g.winnerSide = winer == 1 ? g.RightSide : g.LeftSide;
    std::string state =
        EnumName(g.winnerSide.type) + std::to_string(Rand::Range(1, std::max(g.AnimCount, 1) + 1));
    // Type A with a drawn 2 plays A2. The upper bound of Range is excluded, hence the + 1 above,
    // and the max keeps the range from being empty.
    if (g.Anim) g.Anim->Play(state);
    // Gives the Animator time to enter the new state before CurrentClipLength asks what is
    // playing. This comes on top of the wait below: an AnimTime of 2 reveals the result 2.1 s
    // after Play.
    co_await WaitForSeconds(0.1f);
    if (!_GamblingObj) co_return;
    // With no time set and no clip playing the reveal follows at once.
    float wait = g.AnimTime > 0 ? g.AnimTime : (g.Anim ? g.Anim->CurrentClipLength(0) : 0);
    if (wait > 0) co_await WaitForSeconds(wait);
    if (!_GamblingObj || !playerRef) co_return;

    // Reveal.
    GamblingSides& winSide = winer == 1 ? g.RightSide : g.LeftSide;
    GamblingSides& loseSide = winer == 1 ? g.LeftSide : g.RightSide;
    // Sound and banner judge differently. With 40 on the winner and 60 on the loser the pile pays
    // 80 of the 100 carried, so the bad sound plays under a banner reading WON. At 50 and 50 the
    // payout equals what was carried, and it cheers.
    const int stake = winSide.Obj ? winSide.Obj->XValue() : 0;
    const int lost = loseSide.Obj ? loseSide.Obj->XValue() : 0;
    // Won: the pile pays at least what was staked; else the bet cost money.
    SoundManager::Play(stake > 0 && stake >= lost ? SoundType::cheering : SoundType::PickBadObj);
    if (stake != 0)
        if (ParticleManager* pm = ParticleManager::Instance())
            pm->spawnParticles(ParticleType::dollerDirBlast, g.transform().position(),
                               Vec3(0, 0, 0), nullptr);
    // Labels one half with its result and shows the arrow that Setup had hidden. Yaws of 0 and 180
    // turn the same sprite opposite ways for winner and loser.
    auto mark = [](GamblingSides& side, const char* text, const Color& c, float yaw) {
        if (!side.Obj) return;
        GamblingPickable& p = *side.Obj;
        if (p.Status) {
            p.Status->text = text;
            p.Status->color = c;
        }
        if (p.Arrow) {
            p.Arrow->gameObject().SetActive(true);
            p.Arrow->color = c;
            p.Arrow->transform().SetLocalEulerAngles({90, yaw, 0});
        }
    };
    mark(winSide, "WON", kWon, 0);
    mark(loseSide, "LOSE", kLose, 180);
    {
        // The banner over the close-up: what the bet paid, or what it cost.
        const int lost = loseSide.Obj ? loseSide.Obj->XValue() : 0;
        // WON names the full payout, not the net gain: a stake of 40 reads 80. With nothing on the
        // winner, the other side's stake is the whole bet, so LOST names everything the player put
        // in.
        GameEvents::Publish(
            BetSettled{stake > 0 ? "WON $" + GameData::Sortrn(GamblingWall::RewardFor(stake))
                                 : "LOST $" + GameData::Sortrn(lost),
                       stake > 0 ? kWon : kLose});
    }
    if (g.CameraView) g.CameraView->SetActive(false);

    // The gambling object sinks away.
    {
        // The exit lasts about one second. The lerps are unclamped so that the curve may
        // overshoot: at k = 1 the object is 2 units lower with no size left, at k = -0.1 it is 0.2
        // higher and a tenth larger.
        Ref<Transform> obj = &g.transform();
        const Vec3 q0 = obj->position();
        const Vec3 s0 = obj->localScale();
        float e = 0;
        while (e < 1 && obj) {
            e += Time::deltaTime();
            float k = behavior.Evaluate(e);
            obj->SetPosition(math::LerpUnclamped(q0, q0 - Vec3(0, 2, 0), k));
            obj->SetLocalScale(math::LerpUnclamped(s0, Vec3(0, 0, 0), k));
            co_await NextFrame();
        }
    }
    if (!_GamblingObj || !playerRef) co_return;

    // The winner's pile.
    const int won = winSide.Obj ? winSide.Obj->XValue() : 0;
    // The pile is filled before it is shown, because its visibility below is decided from the
    // total that Reset leaves: no stake on the winner means no pile to collect.
    if (g.Reward) g.Reward->Reset(RewardFor(won));
    // Announced before failing() is asked below, so that a lost bet can already count there and
    // the running animation is not triggered.
    if (won < 1) StartFail();
    Emojies();
    if (g.Reward) g.Reward->gameObject().SetActive(g.Reward->totalCash > 0);
    playerRef->CanMoveForword = true;
    // A lost bet leaves the runner standing in its fail sequence (held, so it
    // does not move); the revive sets it running.
    if (!playerRef->failing()) Fire(*playerRef, "Running");
    Destroy(&gameObject(), 4);
}

void GamblingWall::ShowStakes(GamblingObj& g) {
    // The close-up leaves the halves behind the camera: the banner over it
    // says what the player staked on each side while the outcome plays (the
    // result replaces it).
    auto stake = [](const GamblingSides& side) {
        // A side without a panel yields an empty line, which keeps the left stake above the right
        // one.
        if (!side.Obj) return std::string();
        return side.Obj->_name + " $" + GameData::Sortrn(side.Obj->XValue());
    };
    GameEvents::Publish(
        BetSettled{stake(g.LeftSide) + "\n" + stake(g.RightSide), Color{1, 1, 1, 1}, 30});
}

// The share of the hand drained per second, at a pace of a fifth of the hand or 30 coins,
// whichever is more. 90 coins drain at 30 / 90, so in 3 s; 300 drain at 60 / 300, so in 5 s. An
// empty hand gets an infinite rate, which carries t past 1 on the first frame that has any length.
double GamblingWall::BetRate(int initCash) {
    if (initCash <= 0) return INFINITY;
    return std::max(double(initCash) / 5, 30.0) / double(initCash);
}

// The inverse of BetRate, with 0 answered separately: 60 coins take 2 s.
double GamblingWall::BetSeconds(int initCash) {
    return initCash > 0 ? 1 / BetRate(initCash) : 0;
}

// Doubled in 64 bits and then clamped: a stake of 2,000,000,000 would overflow an int, and pays
// INT_MAX instead.
int GamblingWall::RewardFor(int winnerStake) {
    return int(std::clamp<int64_t>(int64_t(winnerStake) * 2, INT_MIN, INT_MAX));
}

ParticleType GamblingWall::EmojiFor(int winner, int left, int right) {
    // Widened because three times a large stake does not fit in an int.
    const int64_t L = left, R = right;
    if (winner == 0) {
        // For a left win, stakes of 90 and 20 are happy (90 > 60), 20 and 90 sad (60 < 90), and 50
        // and 50 normal. Both comparisons are strict, so exactly three to one is still normal.
        if (L > 3 * R) return ParticleType::HappyEmoji;
        if (3 * L < R) return ParticleType::SadEmoji;
        return ParticleType::NormalEmoji;
    }
    if (L < 3 * R) return ParticleType::HappyEmoji;
    if (R < 3 * L) return ParticleType::SadEmoji;
    return ParticleType::NormalEmoji;
}

// Reads winer and the panels' stakes, so it is of use only after the draw and while the gambling
// object still exists; without the object it does nothing.
void GamblingWall::Emojies() {
    if (!_GamblingObj) return;
    const GamblingObj& g = *_GamblingObj;
    int left = g.LeftSide.Obj ? g.LeftSide.Obj->XValue() : 0;
    int right = g.RightSide.Obj ? g.RightSide.Obj->XValue() : 0;
    ParticleType emoji = EmojiFor(winer, left, right);
    ParticleManager* pm = ParticleManager::Instance();
    if (!pm) return;
    Ref<GamblingWall> self = this;
    // Travels with the event so that whoever spawns the emoji can hand it back for posing; when
    // Publish returns 0, the emoji is spawned here and passed to the same function. The wall is
    // captured as a Ref because the call may come after it has been destroyed, and a null emoji is
    // accepted.
    auto shown = [self](GameObject* spawned) {
        if (spawned) {
            Transform& tr = spawned->transform();
            tr.SetLocalPosition({0, 0, 0});
            tr.SetLocalEulerAngles({-90, 0, 0});
            tr.SetLocalScale({150, 150, 150});
        }
        if (self) self->tempParticles = spawned;
    };
    // The screens put it over the run's statements.
    if (GameEvents::Publish(BetEmoji{emoji, shown}) == 0)
        shown(pm->spawnParticles(emoji, Vec3(0, 0, 0), Vec3(0, 0, 0), nullptr));
}

}  // namespace sr
