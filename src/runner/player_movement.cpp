// The runner character.
//
// - Held (TempStop) the controller does nothing at all: no steering, no
//   forward motion, no sideways clamp; the last velocity stays on the body.
// - Running, every physics step writes the body's velocity: forward along
//   world +z at ForwordSpeed x MoveBehavior(1), sideways in proportion to the
//   drag (capped at 20 units/s); the yaw is only a visual turn.
// - Every frame while not held, the local x is clamped into minWidth ...
//   maxWidth; the physics step's sideways velocity never carries the body
//   past those limits either, so what the runner meets there does not depend
//   on the finger. A path narrowed under a runner outside it closes in on it at
//   kEdgePull units a second (a runner inside it feels nothing); a wider
//   path is there at once.
// - Scripted moves that may outlive the character (they can be started on
//   the level hub) check that it still exists after every wait.
// - The fail sequence stops the runner where it lost, on the track, and
//   holds it: no scripted move that ends later lets go of a failed runner.
//   It runs once per run; a revive puts the runner back on the track at the
//   place it failed, facing down it, and the run goes on from there.

#include "runner/player_movement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cash/cash_controller.h"
#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"
#include "engine/input/touch_field.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "feedback/feedback.h"
#include "game/data/delayed_call.h"
#include "game/data/game_events.h"

namespace sr {

SR_COMPONENT(PlayerMovement);

namespace {

// The parent object of the stack's "$" label, if the stack has one. A label
// placed straight on the character (or above it) has no holder of its own:
// hiding that would hide the character.
GameObject* CashLabelHolder(const Ref<CashController>& stack, const Transform& character) {
    if (!stack || !stack->cashTxt) return nullptr;
    Transform* parent = stack->cashTxt->transform().parent();
    if (!parent || character.IsChildOf(*parent)) return nullptr;
    return &parent->gameObject();
}

// The progress a leg of `distance` units gains in one frame at `unitsPerSecond`.
// A leg of no length is done at once (also while the game is paused).
float LegStep(float distance, float unitsPerSecond) {
    if (distance <= 0) return 1;
    return Time::deltaTime() / distance * unitsPerSecond;
}

}  // namespace

void PlayerMovement::Describe(TypeInfo<PlayerMovement>& t) {
    t.field("ForwordSpeed", &PlayerMovement::ForwordSpeed)
        .field("MoveBehavior", &PlayerMovement::MoveBehavior)
        .field("TurnSpeed", &PlayerMovement::TurnSpeed)
        .field("TurnAngle", &PlayerMovement::TurnAngle)
        .field("rigidbody", &PlayerMovement::rigidbody)
        .field("anim", &PlayerMovement::anim)
        .field("RampWidth", &PlayerMovement::RampWidth)
        .field("minWidth", &PlayerMovement::minWidth)
        .field("maxWidth", &PlayerMovement::maxWidth)
        .field("TempStop", &PlayerMovement::TempStop)
        .field("MovingCamera", &PlayerMovement::MovingCamera)
        .field("FinishCamera", &PlayerMovement::FinishCamera)
        .field("CanMoveForword", &PlayerMovement::CanMoveForword)
        .field("CanAim", &PlayerMovement::CanAim)
        .field("_CashController", &PlayerMovement::_CashController)
        .field("DesireMoveDir", &PlayerMovement::DesireMoveDir)
        .field("DesireAngle", &PlayerMovement::DesireAngle)
        .field("MinValue", &PlayerMovement::MinValue)
        .field("MaxValue", &PlayerMovement::MaxValue)
        .field("targetRotation", &PlayerMovement::targetRotation)
        .method("Reset", &PlayerMovement::Reset)
        .method("OnStartMove", &PlayerMovement::OnStartMove)
        .method("ResetAgain", &PlayerMovement::ResetAgain)
        .method("Fall", &PlayerMovement::Fall)
        .method("StartWallToJump", &PlayerMovement::StartWallToJump)
        .method("StartFinishLine", &PlayerMovement::StartFinishLine)
        .method("RestorePathArea", &PlayerMovement::RestorePathArea)
        .method("Hold", &PlayerMovement::Hold)
        .routine("WallToJump", &PlayerMovement::WallToJump)
        .routine("ChangePathArea", &PlayerMovement::ChangePathArea)
        .routine("MoveOnPoints", &PlayerMovement::MoveOnPoints)
        .routine("FinishLine", &PlayerMovement::FinishLine);
}

// ---- level start and the run ----------------------------------------------------------------

void PlayerMovement::Reset() {
    rigidbody = GetComponent<Rigidbody>();
    anim = GetComponent<Animator>();
    if (!anim) anim = GetComponentInChildren<Animator>(true);
    TempStop = true;
    failing_ = false;
    CanMoveForword = true;
    CanAim = false;
    minWidth = -RampWidth;
    maxWidth = RampWidth;
    edgeMin_ = minWidth;
    edgeMax_ = maxWidth;
    if (MovingCamera) MovingCamera->SetActive(false);
    if (FinishCamera) FinishCamera->SetActive(false);
    if (anim) anim->SetTrigger("Idle");
    if (levelStart_) transform().SetPosition(levelStart_->position());
    if (GameObject* label = CashLabelHolder(_CashController, transform())) label->SetActive(false);
}

void PlayerMovement::OnStartMove() {
    TempStop = false;
    if (MovingCamera) MovingCamera->SetActive(true);
    if (GameObject* label = CashLabelHolder(_CashController, transform())) label->SetActive(true);
    if (anim) anim->SetTrigger("Running");
}

void PlayerMovement::ResetAgain() {
    // Back where the run failed, within the path area (the nearest point of
    // it), facing down the track with nothing left of the last steering.
    Vec3 p = failing_ ? failPosition_ : transform().localPosition();
    p.x = math::Clamp(p.x, minWidth, maxWidth);
    transform().SetLocalPosition(p);
    transform().SetLocalRotation(math::Identity());
    targetRotation = math::Identity();
    DesireAngle = Vec3(0, 0, 0);
    DesireMoveDir = Vec3(0, 0, 0);
    if (rigidbody) rigidbody->velocity = Vec3(0, 0, 0);
    if (anim) anim->applyRootMotion = false;
    failing_ = false;
    CanAim = false;
    CanMoveForword = true;
    // Straight onto the amount: the stack's own routine and label follow it.
    if (_CashController) _CashController->totalCash += 500;
    OnStartMove();
}

void PlayerMovement::Release() {
    if (!failing_) TempStop = false;
}

namespace {
const WorldLocal<Ref<PlayerMovement>> g_levelRunner;
}  // namespace

bool PlayerMovement::RunFailed() {
    PlayerMovement* runner = LevelRunner();
    return runner && runner->failing();
}

PlayerMovement* PlayerMovement::LevelRunner() {
    return g_levelRunner.get();
}

void PlayerMovement::SetLevelRunner(PlayerMovement* runner) {
    g_levelRunner = runner;
}

CashController* PlayerMovement::LevelHandStack() {
    PlayerMovement* runner = LevelRunner();
    return runner ? runner->_CashController.get() : nullptr;
}

void PlayerMovement::Update() {
    if (TempStop) return;
    Vec3 p = transform().localPosition();
    // Each limit moves toward its target by at most `step`, but never stays
    // further out than the runner needs: it closes on the runner, not on
    // empty track. Limits that cross (a path set the wrong way round) clamp
    // as the plain clamp does.
    const float step = kEdgePull * Time::deltaTime();
    edgeMin_ = minWidth <= edgeMin_
                   ? minWidth
                   : std::max(std::min(edgeMin_ + step, minWidth), std::min(p.x, minWidth));
    edgeMax_ = maxWidth >= edgeMax_
                   ? maxWidth
                   : std::min(std::max(edgeMax_ - step, maxWidth), std::max(p.x, maxWidth));
    p.x = math::Clamp(p.x, edgeMin_, edgeMax_);
    transform().SetLocalPosition(p);
}

void PlayerMovement::FixedUpdate() {
    if (TempStop) return;
    if (CanAim)
        AimingControlls();
    else
        Movemnt();
}

void PlayerMovement::Movemnt() {
    const float h = TouchField::Horizontal();
    const float dt = Time::fixedDeltaTime();
    DesireAngle.y += h * float(TurnSpeed);
    ClampAngle();
    transform().SetLocalRotation(
        math::Nlerp(transform().localRotation(), math::Euler(DesireAngle), dt * 5));
    const float v = CanMoveForword ? RunSpeed() : 0.0f;
    DesireMoveDir.z = v;
    const float s = math::Clamp(h * float(TurnSpeed) * dt * 70, -20.0f, 20.0f);
    DesireMoveDir.x = s;
    if (rigidbody) rigidbody->velocity = Vec3(EdgeBound(s, dt), DesireMoveDir.y, v);
}

float PlayerMovement::EdgeBound(float sideways, float dt) const {
    // The frame's clamp comes after the physics step, where pickups and walls
    // are met: a finger held into the edge would carry the body past it for
    // that step. The body goes no further out than the edge; one already
    // outside (a narrowing path) is not pulled by this, only held.
    if (dt <= 0) return sideways;
    const float x = transform().localPosition().x;
    const float most = std::max(0.0f, (edgeMax_ - x) / dt);
    const float least = std::min(0.0f, (edgeMin_ - x) / dt);
    return math::Clamp(sideways, least, most);
}

void PlayerMovement::ClampAngle() {
    const float x = transform().position().x;
    // A track of no width leaves no room to turn (and nothing to divide by).
    const float span = 1.5f * RampWidth;
    MinValue = span > 0 ? math::Clamp01((RampWidth + x) / span) : 0.0f;
    MaxValue = span > 0 ? math::Clamp01((RampWidth - x) / span) : 0.0f;
    DesireAngle.y =
        math::Clamp(DesireAngle.y, -float(TurnAngle) * MinValue, float(TurnAngle) * MaxValue);
    const bool steering = TouchField::Pressed && std::fabs(TouchField::Horizontal()) > 0.1f;
    if (!steering) DesireAngle.y = math::Lerp(DesireAngle.y, 0.0f, Time::deltaTime() * 4);
}

void PlayerMovement::AimingControlls() {
    const float dt = Time::fixedDeltaTime();
    DesireAngle.y += TouchField::Horizontal() * float(TurnSpeed);
    DesireAngle.y = math::Clamp(DesireAngle.y, -float(TurnAngle), float(TurnAngle));
    transform().SetLocalRotation(
        math::Nlerp(transform().localRotation(), math::Euler(DesireAngle), dt * 5));
}

// ---- scripted moves ---------------------------------------------------------------------------

Routine PlayerMovement::ChangePathArea(bool reset, float min, float max) {
    if (reset) {
        min = -RampWidth;
        max = RampWidth;
    }
    minWidth = min;
    maxWidth = max;
    co_await NextFrame();
}

void PlayerMovement::RestorePathArea() {
    StartRoutine(ChangePathArea(true, 0, 0));
}

void PlayerMovement::Fall() {
    TempStop = true;
    if (rigidbody) rigidbody->velocity = Vec3(0, 0, 0);
    if (anim) {
        anim->SetTrigger("Falling");
        anim->applyRootMotion = true;
    }
    transform().Translate(Vec3(0, 0.1f, 0));
    Ref<PlayerMovement> self = this;
    StartRoutine(DelayedCall(
        [self] {
            if (!self) return;
            self->Release();
            if (self->anim) self->anim->applyRootMotion = false;
            self->transform().Translate(Vec3(0, -0.1f, 0));
        },
        1.8f));
    Vibration::Vibrate(50);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayOnShot(SoundType::Fall, 1);
}

void PlayerMovement::Hold() {
    TempStop = true;
    if (rigidbody) rigidbody->velocity = Vec3(0, 0, 0);
}

Routine PlayerMovement::MoveOnPoints(TransformList points) {
    Ref<PlayerMovement> self = this;
    if (anim) anim->SetTrigger("Running");
    for (const Ref<Transform>& point : points) {
        if (!point) continue;
        const Vec3 start = transform().position();
        float t = 0;
        do {
            if (!point) break;
            const Vec3 p = point->position();
            t += LegStep(math::Distance(start, p), 5);
            const Vec3 pos = math::Lerp(start, p, t);
            transform().SetPosition(pos);
            // Carried along the points: no fall builds up under the body
            // (over a gap, say) between the steps.
            if (rigidbody) rigidbody->velocity = Vec3(0, 0, 0);
            targetRotation = math::LookRotation(p - pos);
            transform().SetRotation(
                math::Slerp(transform().rotation(), targetRotation, Time::deltaTime() * 5));
            co_await NextFrame();
            if (!self) co_return;
        } while (t < 1);
    }
    Release();
    float t = 0;
    do {
        t += Time::deltaTime() * 4;
        transform().SetRotation(math::Slerp(transform().rotation(), math::Identity(), t));
        co_await NextFrame();
        if (!self) co_return;
    } while (t < 1);
}

Routine PlayerMovement::MoveToPoint(Vec3 desirePos, std::function<void()> CallBack,
                                    bool canRotate) {
    Ref<PlayerMovement> self = this;
    const Vec3 start = transform().position();
    float t = 0;
    if (canRotate) TempStop = true;
    for (;;) {
        if (t >= 1) {
            if (canRotate) Release();
            if (CallBack) CallBack();
            co_return;
        }
        t += LegStep(math::Distance(start, desirePos), 2);
        const Vec3 pos = math::Lerp(start, desirePos, t);
        transform().SetPosition(pos);
        if (canRotate) {
            targetRotation = math::LookRotation(desirePos - pos);
            transform().SetRotation(
                math::Slerp(transform().rotation(), targetRotation, Time::deltaTime() * 5));
        }
        co_await NextFrame();
        if (!self) co_return;
    }
}

Routine PlayerMovement::WallToJump() {
    Ref<PlayerMovement> self = this;
    TempStop = true;
    if (rigidbody) rigidbody->velocity = Vec3(0, 0, 0);
    if (anim) {
        anim->applyRootMotion = true;
        anim->SetTrigger("JumpOnWall");
    }
    co_await WaitForSeconds(2);
    if (!self) co_return;
    if (anim) anim->applyRootMotion = false;
    Release();
}

void PlayerMovement::StartWallToJump() {
    StartRoutine(WallToJump());
}

Routine PlayerMovement::FinishLine(Vec3 /*destination*/) {
    Ref<PlayerMovement> self = this;
    TempStop = true;
    GameEvents::Publish(FinishDanceStarted{});
    const Vec3 here = transform().position();
    Ref<Animator> animator = anim;
    StartRoutine(MoveToPoint(
        Vec3(0, here.y, here.z + 4),
        [animator] {
            if (animator) animator->SetTrigger("Dance");
        },
        false));
    co_await WaitForSeconds(2);
    if (!self) co_return;
    const Quat r0 = transform().rotation();
    const Quat facing = math::Euler(0, -180, 0);
    float t = 0;
    while (t < 1) {
        t += Time::deltaTime() * 3;
        transform().SetRotation(math::Nlerp(r0, facing, t));
        co_await NextFrame();
        if (!self) co_return;
    }
    co_await WaitForSeconds(3);
    GameEvents::Publish(EndingOver{});
}

void PlayerMovement::StartFinishLine() {
    StartRoutine(FinishLine(transform().position()));
}

Routine PlayerMovement::OnFail() {
    // A second loss during the sequence (a gate after the one that emptied
    // the hand) changes nothing: one fail, one fail screen.
    if (failing_) co_return;
    Ref<PlayerMovement> self = this;
    failing_ = true;
    TempStop = true;
    CanAim = false;
    // A stop on the track: the run's velocity stays on a held body, so it
    // goes, and the runner stands where it lost, within the path area.
    if (rigidbody) rigidbody->velocity = Vec3(0, 0, 0);
    Vec3 p = transform().localPosition();
    p.x = math::Clamp(p.x, minWidth, maxWidth);
    transform().SetLocalPosition(p);
    failPosition_ = p;
    // Nothing is steered from here on (a revive carries the run on, past the
    // hint's use): the steering hint goes.
    GameEvents::Publish(SteeringOver{});
    if (anim) anim->SetTrigger("Sad");
    SoundManager::Play(SoundType::Fail);
    co_await WaitForSeconds(2);
    if (!self || !failing_) co_return;
    GameEvents::Publish(FailSequenceOver{});
}

// ---- content checks ---------------------------------------------------------------

namespace {

// The track half-width divides the steering limits: above 0 for a character
// that steers at all.
void CheckPlayerMovement(const PlayerMovement& player, LoadContext& ctx) {
    if (!player.enabled() || player.RampWidth > 0) return;  // a switched-off one never steers
    PathScope s(ctx, "RampWidth");
    char got[32];
    std::snprintf(got, sizeof got, "%g", double(player.RampWidth));
    ctx.Fail(std::string("RampWidth (half the track's usable width) must be above 0, got ") + got);
}

// A number for a message, as the designer would write it.
std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// The bounds of a path area lie across the track, the left one first.
constexpr float kMaxPathBound = 100;
void CheckChangePathArea(std::span<const MethodArg> args, LoadContext& ctx) {
    if (args.size() != 3) return;  // the argument count is checked before
    const float bound[2] = {detail::ArgAs<float>(args, 1), detail::ArgAs<float>(args, 2)};
    PathScope list(ctx, "args");
    for (size_t i = 0; i < 2; ++i)
        if (!(std::fabs(bound[i]) <= kMaxPathBound)) {
            PathScope at(ctx, i + 1);
            ctx.Fail(std::string(i == 0 ? "min" : "max") + " " + Num(bound[i]) +
                     " is out of range: a path bound is from -100 to 100 (metres across the "
                     "track)");
        }
    if (bound[0] > bound[1]) {
        PathScope at(ctx, size_t(1));
        ctx.Fail("min " + Num(bound[0]) + " is above max " + Num(bound[1]) +
                 ": the path area runs from min to max (min at most max)");
    }
}

void CheckMoveOnPoints(std::span<const MethodArg> args, LoadContext& ctx) {
    if (args.empty() || !detail::ArgAs<TransformList>(args, 0).empty()) return;
    PathScope list(ctx, "args");
    PathScope at(ctx, size_t(0));
    ctx.Fail("a walk needs at least 1 point to walk to, got none");
}

}  // namespace

SR_CONTENT_CHECK(PlayerMovement, CheckPlayerMovement);
[[maybe_unused]] static const bool kPathAreaCheck =
    ContentChecks::AddCallCheck("ChangePathArea", &CheckChangePathArea);
[[maybe_unused]] static const bool kWalkCheck =
    ContentChecks::AddCallCheck("MoveOnPoints", &CheckMoveOnPoints);

}  // namespace sr
