#pragma once
// The runner character: forward motion along +z under physics, sideways
// steering by the player's drag, a visual turn toward the steered side, the
// track-width clamp, and the scripted moves (falls, jumps, walks, the finish
// run, the fail sequence).

#include <functional>
#include <vector>

#include "engine/engine.h"

namespace sr {

class Rigidbody;
class Animator;
class CashController;

class PlayerMovement : public Behaviour {
public:
    // Fields in declaration order.
    float ForwordSpeed = 0;
    AnimationCurve MoveBehavior;
    int TurnSpeed = 50;
    int TurnAngle = 30;
    Ref<Rigidbody> rigidbody;
    Ref<Animator> anim;
    float RampWidth = 0;
    float minWidth = 0, maxWidth = 0;
    bool TempStop = true;
    Ref<GameObject> MovingCamera;
    Ref<GameObject> FinishCamera;
    bool CanMoveForword = true;
    bool CanAim = false;
    Ref<CashController> _CashController;
    Vec3 DesireMoveDir{0, 0, 0};
    Vec3 DesireAngle{0, 0, 0};
    float MinValue = 0, MaxValue = 0;
    Quat targetRotation{1, 0, 0, 0};

    void Reset();
    // The forward speed while running: ForwordSpeed x MoveBehavior(1).
    float RunSpeed() const { return ForwordSpeed * MoveBehavior.Evaluate(1); }
    void OnStartMove();
    // The revive: back on the track where the run failed, facing down it,
    // with 500 more cash, running again.
    void ResetAgain();
    void Movemnt();
    void AimingControlls();
    void ClampAngle();

    // Scripted moves.
    Routine ChangePathArea(bool reset, float min, float max);
    void Fall();
    Routine MoveOnPoints(TransformList points);
    Routine MoveToPoint(Vec3 desirePos, std::function<void()> CallBack, bool canRotate);
    Routine WallToJump();
    Routine FinishLine(Vec3 destination);
    Routine OnFail();

    // True from the start of the fail sequence until a revive or the next
    // level: the run is over, and nothing on the track may change it.
    bool failing() const { return failing_; }
    // The level's runner has begun its fail sequence.
    static bool RunFailed();

    // The runner of the level being played, handed down by the level flow
    // as the level is set up: the one the gates, the endings and the store
    // act on. Null in a scene without a level flow.
    static PlayerMovement* LevelRunner();
    static void SetLevelRunner(PlayerMovement* runner);
    // The level runner's hand stack, or null.
    static CashController* LevelHandStack();
    // Where Reset puts the runner: the level's start, handed down by the
    // level flow before it resets the runner.
    void SetLevelStart(Transform* start) { levelStart_ = start; }

    // The scripted moves as calls by name, for level content to wire.
    void StartWallToJump();
    void StartFinishLine();  // FinishLine from where the character stands
    void RestorePathArea();  // ChangePathArea(true, ...)
    // Takes the character out of the player's hands where it stands (before
    // a MoveOnPoints, which lets go at its end).
    void Hold();

    static void Describe(TypeInfo<PlayerMovement>& t);

protected:
    void Update() override;
    void FixedUpdate() override;

private:
    // Lets go of the character after a scripted move, unless the run has failed.
    void Release();
    // The sideways speed `sideways`, cut so that one physics step of `dt`
    // keeps the body within the sideways limits.
    float EdgeBound(float sideways, float dt) const;
    // The sideways limits the clamp applies this frame: a wider path takes
    // effect at once, a narrower one closes in at kEdgePull units a second,
    // so a runner outside the new path is eased in, not moved in one jump.
    static constexpr float kEdgePull = 10;
    float edgeMin_ = 0, edgeMax_ = 0;
    bool failing_ = false;
    Vec3 failPosition_{0, 0, 0};
    Ref<Transform> levelStart_;
};

}  // namespace sr
