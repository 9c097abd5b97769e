// Pickables and their registry.
//
// - A stand-alone pickable reacts to the body tagged "Player" only; a
//   destroying one is picked once, even when several colliders of the player
//   enter in the same step.
// - A kept pile (canDestroy false) is picked on entry and again whenever money
//   lands on it while the player stays inside.
// - The registry is checked when it loads: every entry names a template
//   carrying the component its kind needs, and no kind appears twice.

#include "track/pickable.h"

#include <algorithm>
#include <climits>
#include <string>

#include "cash/cash_controller.h"
#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "feedback/feedback.h"
#include "game/data/game_data.h"
#include "game/data/wallet.h"
#include "runner/player_movement.h"
#include "track/gambling_wall.h"

namespace sr {

// Applies a cash operation when the player's body touches a pickable, and hands out the templates
// that walls clone by kind. Trigger entry and stay both lead into Pick, which settles the amount,
// sends it to one destination, and then either destroys the object or leaves it for the next pile.
// Two flags carry state between those callbacks: one marks a spent pickup, the other an entry made
// while the run was failed. Math wall panels use the same component with StandAlone off, so the
// triggers here ignore them and the wall calls Setup and onPicked itself. The registry is reached
// through a static Instance, which must be set before a lookup.
SR_COMPONENT(Pickable);
SR_COMPONENT(PickableManager);
namespace {
const Color kGain{0, 0.7490196f, 0.7490196f, 1};
const Color kLoss{1, 0.3915094f, 0.6719977f, 1};
}  // namespace

// Setup repeats this split in its choice of panel colour, so a new operation has to be placed in
// both.
bool GainsCash(MathTypes type) {
    return type == MathTypes::AddCash || type == MathTypes::MultiplayCash;
}

void Pickable::Describe(TypeInfo<Pickable>& t) {
    t.field("StandAlone", &Pickable::StandAlone)
        .field("type", &Pickable::type)
        .field("XValue", &Pickable::XValue)
        .field("canDestroy", &Pickable::canDestroy)
        .field("AddCashInMain", &Pickable::AddCashInMain)
        .field("Txt", &Pickable::Txt)
        .field("Img", &Pickable::Img)
        .field("controller", &Pickable::controller)
        .field("cc", &Pickable::cc)
        .method("Setup", &Pickable::Setup)
        .method("onPicked", &Pickable::onPicked);
}

namespace {
void CheckPickable(const Pickable& p, LoadContext& ctx) {
    // A pile's amount replaces XValue at pickup; the stand-alone operand must
    // be a usable divisor.
    if (p.type == MathTypes::DivideCash && p.XValue < 1 && !p.GetComponent<CashController>()) {
        PathScope s(ctx, "XValue");
        ctx.Fail("a DivideCash pickable needs an XValue of at least 1, got " +
                 std::to_string(p.XValue));
    }
}
SR_CONTENT_CHECK(Pickable, CheckPickable);
}  // namespace

// Only overwrites text and colour, so it can be called again whenever type or XValue changes; both
// must be set before the call.
void Pickable::Setup() {
    const char* symbol = nullptr;
    Color panel;
    switch (type) {
        case MathTypes::AddCash:
            symbol = "+";
            panel = kGain;
            break;
        case MathTypes::SubtructCash:
            symbol = "-";
            panel = kLoss;
            break;
        case MathTypes::MultiplayCash:
            symbol = "x";
            panel = kGain;
            break;
        case MathTypes::DivideCash:
            symbol = "\u00F7";
            panel = kLoss;
            break;
    }
    // A type outside the four cases leaves the symbol null and the colour unchosen, so the label
    // and panel keep their look.
    if (!symbol) return;
    if (Txt) Txt->text = symbol + GameData::Sortrn(XValue);
    if (Img) Img->color = panel;
}

bool Pickable::ApplyContentChange(const Component& fresh,
                                  const std::vector<const FieldDesc*>& changed, CloneContext& map) {
    // The base call comes first so that Setup draws from the values it has applied. Wall panels
    // are skipped here because their wall redraws them.
    Behaviour::ApplyContentChange(fresh, changed, map);
    if (StandAlone && !consumed_) Setup();
    return true;
}

// Removes the label and panel image but not the pickable itself: MathWall::Collect still reads its
// position afterwards to place the money effect.
void Pickable::onPicked() {
    if (Txt) Destroy(&Txt->gameObject());
    if (Img) Destroy(&Img->gameObject());
}

void Pickable::Start() {
    if (StandAlone) Setup();
    // Replaces any value set in content. Null means there is no pile, and XValue stays the amount.
    controller = GetComponent<CashController>();
    if (!AddCashInMain) return;
    cc = nullptr;
    // Searches this object and then its ancestors, so the nearest CoinPileHolder wins. The break
    // leaves only the component loop; the !cc test ends the climb. If none is found, cc stays null
    // and Pick pays the wallet directly.
    for (GameObject* g = &gameObject(); g && !cc; g = g->parent())
        for (auto& c : g->components())
            if (dynamic_cast<CoinPileHolder*>(c.get())) {
                cc = c.get();
                break;
            }
}

void Pickable::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || !StandAlone || consumed_) return;
    if (PlayerMovement::RunFailed()) {
        // Entry is not reported again while the body stays inside, so the flag lets OnTriggerStay
        // take the pickup later.
        missedByFail_ = true;
        return;
    }
    Pick();
}

void Pickable::OnTriggerStay(Collider& other) {
    if (!other.CompareTag("Player") || !StandAlone || consumed_) return;
    if (PlayerMovement::RunFailed()) return;
    // A pickup the failed runner stood in is taken once the run goes on.
    if (canDestroy) {
        if (missedByFail_) Pick();
        return;
    }
    // Pick runs again only while there is money on the pile. Without this test an empty pile would
    // repeat the operation and its loss sound for as long as the player stood there.
    if (controller && controller->totalCash > 0) Pick();
}

void Pickable::Pick() {
    // The pile overrides the designer's XValue even when it is empty. A pile of 120 with AddCash
    // gives the hand Action(AddCash, 120); an empty one gives 0.
    if (controller) XValue = controller->totalCash;
    if (AddCashInMain && cc) {
        // The counter moves its pile into the coins and empties it, both
        // files or neither (a pile it could not move stays on the table).
        if (XValue > 0) {
            if (auto* holder = dynamic_cast<CoinPileHolder*>(cc.get()))
                holder->OnCashPick();
            else
                Debug::LogError("Pickable on \"" + gameObject().Path() + "\": its cc (" +
                                cc->typeName() + ") cannot take the pile into the coins");
        }
    } else if (AddCashInMain) {
        // The type is ignored on this path: the amount is earned as it stands.
        Wallet::Get().Earn("pickup", XValue);
    } else if (CashController* hand = PlayerMovement::LevelHandStack()) {
        hand->Action(type, XValue);
    }
    // A loss is heard even at zero, while a gain needs an amount, so walking over an empty AddCash
    // pile is silent.
    if (!AddCashInMain && (XValue > 0 || !GainsCash(type)))
        SoundManager::Play(GainsCash(type) ? SoundType::PickGoodObj : SoundType::PickBadObj);
    if (XValue > 0 && !AddCashInMain)
        if (ParticleManager* pm = ParticleManager::Instance())
            pm->spawnParticles(ParticleType::dollerBlast, transform().position() + Vec3(0, 1, 0),
                               Vec3(0, 0, 0), nullptr);
    if (canDestroy) {
        // Set before the destruction calls, so that further trigger calls reaching this object are
        // turned away.
        consumed_ = true;
        onPicked();
        Destroy(&gameObject());
    } else if (controller && !(AddCashInMain && cc)) {
        // Without this, OnTriggerStay would pay the same amount again on its next call.
        controller->totalCash = 0;
    }
}

// ---- the registry ---------------------------------------------------------------

void PickableManager::Describe(TypeInfo<PickableManager>& t) {
    t.field("pickableData", &PickableManager::pickableData);
}

namespace {

// Gambling is absent because it is the kind of a side display, which TemplateProblem checks for a
// different component.
bool IsGamblingObject(PickableTypes k) {
    return k == PickableTypes::Rullet || k == PickableTypes::chess ||
           k == PickableTypes::coinFlip || k == PickableTypes::Dice ||
           k == PickableTypes::BasketBall;
}

// What the template of a kind must carry; empty when it is fine.
std::string TemplateProblem(PickableTypes kind, const GameObject& obj) {
    switch (kind) {
        case PickableTypes::Math:
            if (!obj.GetComponent<Pickable>())
                return "a math wall side needs a Pickable on its root";
            break;
        case PickableTypes::Gambling:
            if (!obj.GetComponent<GamblingPickable>())
                return "a gambling wall side needs a GamblingPickable on its root";
            break;
        case PickableTypes::Help:
            if (!obj.GetComponent<Animator>()) return "the help hint needs an Animator on its root";
            if (obj.children().size() < 3)
                return "the help hint needs at least three child objects (the second and third "
                       "are hidden after the bet)";
            break;
        default:
            if (IsGamblingObject(kind) && !obj.GetComponent<GamblingObj>())
                return "a gambling object needs a GamblingObj on its root";
            break;
    }
    return {};
}

void CheckPickableManager(const PickableManager& m, LoadContext& ctx) {
    PathScope list(ctx, "pickableData");
    for (size_t i = 0; i < m.pickableData.size(); ++i) {
        PathScope entry(ctx, i);
        const PickableClass& p = m.pickableData[i];
        // Compares with earlier entries only, so a pair is reported once, at the later one: if
        // entries 1 and 3 share a kind, the failure is at 3 and names 1.
        for (size_t j = 0; j < i; ++j)
            if (m.pickableData[j].Type == p.Type) {
                PathScope s(ctx, "Type");
                ctx.Fail(std::string("kind ") + EnumName(p.Type) + " is already entry " +
                         std::to_string(j) + " (only the first would ever be used)");
            }
        PathScope s(ctx, "obj");
        if (!p.obj) ctx.Fail(std::string("entry of kind ") + EnumName(p.Type) + " has no template");
        if (std::string why = TemplateProblem(p.Type, *p.obj); !why.empty()) ctx.Fail(why);
    }
}
SR_CONTENT_CHECK(PickableManager, CheckPickableManager);

}  // namespace

// Looks in the content's registry template instead of Instance, so a wall's content can be checked
// without a live registry.
void RequireRegistryKind(PickableTypes kind, const char* field, LoadContext& ctx) {
    GameObject& registry = World::Current().content().Template(PickableManager::kRegistryFile);
    const PickableManager* m = registry.GetComponentInChildren<PickableManager>(true);
    if (m && m->getPickable(kind)) return;
    PathScope s(ctx, field);
    ctx.Fail(std::string("the pickable registry (") + PickableManager::kRegistryFile +
             ") has no template of kind " + EnumName(kind) + ": add one to its pickableData");
}

// Lets a wall being built find the registry before that registry's own Awake has run. Instance
// stays null if the search finds none, so callers test it.
void PickableManager::setInstance() {
    if (Instance) return;
    Instance = FindFirstObjectOfType<PickableManager>();
}

void PickableManager::getInstance() {
    // The first registry wins and a later one removes its whole object. One already found by
    // setInstance equals this and passes on to the lines below.
    if (Instance && Instance.get() != this) {
        Destroy(&gameObject());
        return;
    }
    Instance = this;
    if (!gameObject().parent()) DontDestroyOnLoad(gameObject());
}

// Returns the template itself, to be cloned by the caller, or null when no entry has the kind.
GameObject* PickableManager::getPickable(PickableTypes Type) const {
    for (const PickableClass& p : pickableData)
        if (p.Type == Type) return p.obj.get();
    return nullptr;
}

void PickableManager::Awake() {
    getInstance();
}

}  // namespace sr
