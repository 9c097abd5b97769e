// Math walls.
//
// - The side is taken by the entering body's world x: x < 0 is the left
//   half, x >= 0 the right (the track's centre line is x = 0).
// - A wall fires once: the first entry destroys its trigger, so a second
//   collider of the player entering in the same step finds the wall closed.
// - Only adding and multiplying sides spawn the money effect.
// - Content is checked at load: a dividing side needs an operand of at least
//   1, and the pickable registry must hold the side panel's template.

#include "track/math_wall.h"

#include <string>

#include "cash/cash_controller.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "feedback/feedback.h"
#include "runner/player_movement.h"
#include "track/pickable.h"

namespace sr {

SR_COMPONENT(MathWall);

void WallSides::Describe(TypeInfo<WallSides>& t) {
    t.field("type", &WallSides::type)
        .field("XValue", &WallSides::XValue)
        .field("Obj", &WallSides::Obj);
}

void MathWall::Describe(TypeInfo<MathWall>& t) {
    t.field("LeftSide", &MathWall::LeftSide)
        .field("RightSide", &MathWall::RightSide)
        .field("tempSide", &MathWall::tempSide)
        .method("Setup", &MathWall::Setup)
        .method("_Reset", &MathWall::_Reset)
        .method("SwitchSide", &MathWall::SwitchSide);
}

namespace {
void CheckSide(const WallSides& side, const char* name, LoadContext& ctx) {
    if (side.type != MathTypes::DivideCash || side.XValue >= 1) return;
    PathScope s(ctx, name);
    PathScope v(ctx, "XValue");
    ctx.Fail("a DivideCash side needs an XValue of at least 1, got " + std::to_string(side.XValue));
}

void CheckMathWall(const MathWall& w, LoadContext& ctx) {
    CheckSide(w.LeftSide, "LeftSide", ctx);
    CheckSide(w.RightSide, "RightSide", ctx);
    RequireRegistryKind(PickableTypes::Math, nullptr, ctx);
}
SR_CONTENT_CHECK(MathWall, CheckMathWall);
}  // namespace

void MathWall::Start() {
    Setup();
}

void MathWall::_Reset() {
    if (RightSide.Obj) DestroyImmediate(&RightSide.Obj->gameObject());
    if (LeftSide.Obj) DestroyImmediate(&LeftSide.Obj->gameObject());
    if (BoxCollider* box = GetComponent<BoxCollider>()) DestroyImmediate(box);
    if (Rand::Range(0, 2) == 0) SwitchSide();
}

void MathWall::SwitchSide() {
    swapped_ = !swapped_;
    tempSide = LeftSide;
    LeftSide = RightSide;
    RightSide = tempSide;
}

void MathWall::Setup() {
    _Reset();
    PickableManager::setInstance();
    PickableManager* registry = PickableManager::Instance.get();
    GameObject* panel = registry ? registry->getPickable(PickableTypes::Math) : nullptr;
    if (!panel) {
        Debug::LogError("MathWall \"" + gameObject().Path() +
                        "\": the pickable registry has no Math template; the wall is not built");
        return;
    }
    Transform& wall = transform();
    auto spawn = [&](WallSides& side, float dx) {
        GameObject& g =
            Instantiate(*panel, wall.position() + Vec3(dx, 0, 0), wall.rotation(), &wall);
        side.Obj = g.GetComponent<Pickable>();
    };
    spawn(RightSide, 0.8f);

    BoxCollider& box = gameObject().AddComponent<BoxCollider>();
    box.SetTrigger(true);
    box.SetCenter({0, 0.5f, 0});
    box.SetSize({4.25f, 1, 0.15f});

    auto configure = [](WallSides& side) {
        if (!side.Obj) return;
        side.Obj->type = side.type;
        side.Obj->XValue = side.XValue;
        side.Obj->StandAlone = false;
        side.Obj->Setup();
    };
    configure(RightSide);
    spawn(LeftSide, -0.8f);
    configure(LeftSide);
}

bool MathWall::ApplyContentChange(const Component& fresh,
                                  const std::vector<const FieldDesc*>& changed, CloneContext& map) {
    if (!LeftSide.Obj && !RightSide.Obj) return Behaviour::ApplyContentChange(fresh, changed, map);
    if (!GetComponent<BoxCollider>()) return true;  // already gone through
    const MathWall& f = static_cast<const MathWall&>(fresh);
    auto take = [](WallSides& side, const WallSides& from) {
        side.type = from.type;
        side.XValue = from.XValue;
        if (!side.Obj) return;
        side.Obj->type = side.type;
        side.Obj->XValue = side.XValue;
        side.Obj->Setup();
    };
    take(LeftSide, swapped_ ? f.RightSide : f.LeftSide);
    take(RightSide, swapped_ ? f.LeftSide : f.RightSide);
    return true;
}

// A revived runner standing in the gate goes through it.
void MathWall::OnTriggerStay(Collider& other) {
    OnTriggerEnter(other);
}

void MathWall::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || PlayerMovement::RunFailed()) return;
    if (!GetComponent<BoxCollider>()) return;  // already fired
    Collect(other.transform().position().x < 0 ? LeftSide : RightSide);
}

void MathWall::Collect(WallSides& side) {
    if (CashController* hand = PlayerMovement::LevelHandStack())
        hand->Action(side.type, side.XValue);
    if (side.Obj) side.Obj->onPicked();
    if (BoxCollider* box = GetComponent<BoxCollider>()) DestroyImmediate(box);
    // The pane breaks, and the hand's change sounds good or bad.
    SoundManager::Play(SoundType::GlassBreak);
    SoundManager::Play(GainsCash(side.type) ? SoundType::PickGoodObj : SoundType::PickBadObj);
    if (!GainsCash(side.type)) return;
    if (!side.Obj) return;
    if (ParticleManager* pm = ParticleManager::Instance())
        pm->spawnParticles(ParticleType::dollerBlast,
                           side.Obj->transform().position() + Vec3(0, 1, 0), Vec3(0, 0, 0),
                           nullptr);
}

}  // namespace sr
