// The runner in the real game scene: the steering formulas, the camera
// framing, and the scripted moves level content calls.

#include "runner/player_movement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera_rig.h"
#include "engine/physics/rigidbody.h"
#include "game/data/game_data.h"
#include "runner/camera_framing.h"
#include "support/game_scene.h"

namespace sr {
namespace {

// Shared by every runner test below. PlaceAt leaves the rigidbody's velocity alone, so a test that
// expects the character to stand still afterwards has to zero that velocity itself.
class RunnerTest : public test::GameSceneTest {
protected:
    // The character at world x, yaw reset, as if steering had just begun.
    void PlaceAt(float x) {
        Vec3 p = player().transform().position();
        player().transform().SetPosition(Vec3(x, p.y, p.z));
        player().DesireAngle = Vec3(0, 0, 0);
    }
    Vec3 Position() { return player().transform().position(); }
};

// ---- steering -----------------------------------------------------------------------------

struct DragCase {
    // Signed: a negative drag goes left and gives a negative sideways speed.
    float h;         // drag in screen widths
    float sideways;  // units per second
};

class SidewaysSpeedTest : public RunnerTest, public ::testing::WithParamInterface<DragCase> {};

// The press gets a frame of its own before the finger moves, so the drag is measured from 0.5.
// Sideways speed depends on the drag alone while the forward speed stays at 8, so a hard drag must
// not slow the run.
TEST_P(SidewaysSpeedTest, FollowsTheDragUpToTheCap) {
    Play();
    Tap();  // start the run
    Down(0.5f);
    Step();
    MoveTo(0.5f + GetParam().h);
    Step(2);
    EXPECT_NEAR(player().DesireMoveDir.x, GetParam().sideways, 1e-3f);
    EXPECT_FLOAT_EQ(player().DesireMoveDir.z, 8) << "ForwordSpeed x MoveBehavior(1)";
}

// The speeds are 70 times the drag, held to 20 either way: 0.1 gives 7, 20/70 lands exactly on the
// cap, and 0.45 would give 31.5 but stays at 20.
INSTANTIATE_TEST_SUITE_P(Drags, SidewaysSpeedTest,
                         ::testing::Values(DragCase{0.0f, 0}, DragCase{0.1f, 7},
                                           DragCase{-0.1f, -7}, DragCase{0.2f, 14},
                                           DragCase{20.0f / 70.0f, 20}, DragCase{0.45f, 20},
                                           DragCase{-0.45f, -20}));

// Each value is the share of TurnAngle still allowed: minValue for turning left (negative yaw),
// maxValue for turning right.
struct EdgeCase {
    float xOverRamp;  // the character's x in RampWidths
    float minValue, maxValue;
};

class EdgeFactorTest : public RunnerTest, public ::testing::WithParamInterface<EdgeCase> {};

// Calls ClampAngle directly, with no frame between the two calls, so both see the same frame time
// and one ease factor serves both checks. The yaw of 100 either way is there to overshoot the
// limit, so what remains is the limit itself, eased once.
TEST_P(EdgeFactorTest, LimitTheYawNearTheEdges) {
    Play();
    const float ramp = player().RampWidth;
    const float turn = float(player().TurnAngle);
    PlaceAt(GetParam().xOverRamp * ramp);
    player().DesireAngle.y = 100;
    player().ClampAngle();
    EXPECT_NEAR(player().MinValue, GetParam().minValue, 1e-5f);
    EXPECT_NEAR(player().MaxValue, GetParam().maxValue, 1e-5f);
    // No finger down: clamped, then eased toward 0 by frame time x 4.
    const float ease = 1 - Time::deltaTime() * 4;
    EXPECT_NEAR(player().DesireAngle.y, turn * GetParam().maxValue * ease, 1e-3f);
    player().DesireAngle.y = -100;
    player().ClampAngle();
    EXPECT_NEAR(player().DesireAngle.y, -turn * GetParam().minValue * ease, 1e-3f);
}

// The values fit the distance to the edge divided by 1.5 RampWidths, held to 0..1. At x = 0.5 the
// right edge is 0.5 away, giving 1/3, and the left edge is 1.5 away, giving 1. The last case
// stands beyond the edge and must give the same limits as standing on it, not a negative share.
INSTANTIATE_TEST_SUITE_P(Positions, EdgeFactorTest,
                         ::testing::Values(EdgeCase{-1, 0, 1}, EdgeCase{-0.5f, 1.0f / 3, 1},
                                           EdgeCase{0, 2.0f / 3, 2.0f / 3},
                                           EdgeCase{0.5f, 1, 1.0f / 3}, EdgeCase{1, 1, 0},
                                           EdgeCase{2, 1, 0}));

TEST_F(RunnerTest, AimingTurnsWithoutMovingAndWithoutEdgeLimits) {
    Play();
    Tap();
    RunSeconds(0.5f);
    player().CanAim = true;
    // When steering, MaxValue is 0 here (the EdgeCase at 1), so no right turn would be left;
    // reaching the full TurnAngle shows that aiming skips the edge limits.
    PlaceAt(player().RampWidth);  // at the right edge, aiming still turns fully right
    const Vec3 before = Position();
    // Aim mode writes no velocity, so the speed left from the run would carry the character on and
    // spoil the z check.
    player().rigidbody->velocity = Vec3(0, 0, 0);
    Down(0.5f);
    Step();
    MoveTo(0.9f);  // h = 0.4: 20 degrees a step
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(player().DesireAngle.y, float(player().TurnAngle));
    EXPECT_NEAR(Position().z, before.z, 0.05f) << "aim mode writes no velocity";
    // DesireAngle is only the wanted yaw; this checks that the transform has really turned with
    // it.
    EXPECT_GT(player().transform().localEulerAngles().y, 10);
}

// The character is put 2 units outside the track while TempStop is on and must stay there. One
// frame after the release it is back on the edge, which shows that the clamp was only suspended.
TEST_F(RunnerTest, HeldCharacterNeitherMovesNorIsClamped) {
    Play();
    Tap();
    RunSeconds(0.2f);
    player().TempStop = true;
    player().rigidbody->velocity = Vec3(0, 0, 0);
    PlaceAt(player().RampWidth + 2);
    RunSeconds(0.5f);
    EXPECT_NEAR(Position().x, player().RampWidth + 2, 1e-4f);
    player().TempStop = false;
    Step();
    EXPECT_FLOAT_EQ(Position().x, player().RampWidth);
}

// A pickup near the edge is taken or missed by where the runner is, not by
// what the finger does: a finger held into the edge must not carry the body
// past it during the physics step, where the pickups are met.
TEST_F(RunnerTest, APickupAtTheEdgeCountsTheSameWhateverTheFingerDoes) {
    struct Finger {
        const char* what;
        float drag;  // screen widths, held; < 0: no finger on the screen
    };
    // By the steering formula 0.075 asks for 5.25 units a second into the edge, and 0.4 would ask
    // for 28 but is capped at 20. So both a mild and a full push are tried against the two cases
    // without any.
    for (Finger f :
         {Finger{"lifted", -1}, Finger{"held still", 0}, Finger{"held into the edge", 0.075f},
          Finger{"pushed hard into the edge", 0.4f}}) {
        SCOPED_TRACE(f.what);
        // Each finger gets a fresh level; otherwise the pickup taken in one pass could be missing
        // in the next.
        Restart(5);
        Play();
        Tap();
        RunSeconds(0.2f);
        // Level 1's +60 stands at x 1.2, z 67.6: within reach of a runner at the edge.
        player().transform().SetPosition(Vec3(player().RampWidth, 0, 60));
        if (f.drag >= 0) {
            Down(0.5f);
            Step();
            MoveTo(0.5f + f.drag);
        }
        // Read just before the stretch from z 60 to z 70, so the difference covers only what is
        // picked up around z 67.6.
        const int before = hand().totalCash;
        ASSERT_TRUE(world().RunUntil([&] { return Position().z > 70; }, 60 * 3));
        EXPECT_NEAR(Position().x, player().RampWidth, 1e-4f);
        EXPECT_EQ(hand().totalCash - before, 60) << "the +60 taken";
        if (f.drag >= 0) Up();
    }
}

// ---- camera framing -----------------------------------------------------------------------

struct ScreenCase {
    // Only the ratio of width to height matters to the expected offsets, as the cases below show.
    int width, height;
    float z;  // the extra offset
};

class HightAdjustTest : public RunnerTest, public ::testing::WithParamInterface<ScreenCase> {};

// The offset is added to the rig's starting offset on z only; y must keep its initial value, so
// the camera moves back without rising.
TEST_P(HightAdjustTest, MovesTheRunCameraBackOnNarrowScreens) {
    world().SetScreenSize(GetParam().width, GetParam().height);
    Play();
    Tap();  // the run camera comes on with the run
    Step();
    auto* adjust = Find("MovingCamera").GetComponent<HightAdjust>();
    auto* rig = Find("MovingCamera").GetComponent<CameraRig>();
    EXPECT_NEAR(adjust->Offset.z, GetParam().z, 1e-4f);
    EXPECT_NEAR(rig->offset.z, adjust->init.z + GetParam().z, 1e-4f);
    EXPECT_FLOAT_EQ(rig->offset.y, adjust->init.y);
}

// The offsets fit a straight line in width / height, from 0 at 0.75 to -3 at 0.3, flat outside
// that range. 1080 x 1920 is 0.5625, which is 0.1875 / 0.45 = 0.417 of the way, so -1.25. 400 x
// 2000 is narrower still and stays at -3.
INSTANTIATE_TEST_SUITE_P(Screens, HightAdjustTest,
                         ::testing::Values(ScreenCase{1080, 1920, -1.25f},
                                           ScreenCase{1500, 2000, 0}, ScreenCase{1920, 1080, 0},
                                           ScreenCase{600, 2000, -3}, ScreenCase{400, 2000, -3}));

TEST_F(RunnerTest, TheCashLabelFacesTheCameraAndShowsOnlyWhileRunning) {
    Play();
    EXPECT_FALSE(Active("Player/CashLabel"));
    Tap();
    RunSeconds(0.5f);
    ASSERT_TRUE(Active("Player/CashLabel"));
    Transform& label = Find("Player/CashLabel").transform();
    Vec3 toCamera = glm::normalize(Camera::main()->transform().position() - label.position());
    // A dot product of 0.99 allows about 8 degrees between the label's forward axis and the
    // direction to the camera.
    EXPECT_GT(glm::dot(label.forward(), toCamera), 0.99f);
}

// ---- scripted moves -----------------------------------------------------------------------

TEST_F(RunnerTest, ChangePathAreaNarrowsTheTrackFromTheNextFrameAndResetRestoresIt) {
    Play();
    Tap();
    PlaceAt(3);
    // StartRoutine runs the routine up to its first wait at once, so the new limits can be read
    // before any Step; the character itself is moved only by the next frame.
    player().StartRoutine(player().ChangePathArea(false, -1, 2));
    EXPECT_FLOAT_EQ(player().minWidth, -1);
    EXPECT_FLOAT_EQ(player().maxWidth, 2);
    Step();
    EXPECT_FLOAT_EQ(Position().x, 2);
    // With true as the first argument the two widths are ignored: the limits return to RampWidth
    // on both sides, not to -1 and 2.
    player().StartRoutine(player().ChangePathArea(true, -1, 2));
    EXPECT_FLOAT_EQ(player().minWidth, -player().RampWidth);
    EXPECT_FLOAT_EQ(player().maxWidth, player().RampWidth);
}

// A runner out wide when the path narrows is eased in: no frame moves it by
// more than a small step, and it is inside within a fifth of a second; one
// already inside is not moved; a path widened again is there at once.
TEST_F(RunnerTest, ANarrowedPathEasesARunnerOutsideItIn) {
    Play();
    Tap();
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        // 1.9 is 1.1 units outside the coming limit of 0.8. A plain clamp would cover that in one
        // frame; at under 0.25 a frame it takes at least five of the twelve allowed.
        PlaceAt(1.9f * side);
        player().StartRoutine(player().ChangePathArea(false, -0.8f, 0.8f));
        float largest = 0, x = Position().x;
        for (int frame = 0; frame < 12; ++frame) {
            Step();
            largest = std::max(largest, std::abs(Position().x - x));
            x = Position().x;
        }
        EXPECT_LT(largest, 0.25f) << "no jump in one frame";
        EXPECT_NEAR(x, 0.8f * side, 1e-4f) << "at the near edge of the narrow path";
        // Restores the full width before the other side is tried, so the next PlaceAt starts on
        // the wide path.
        player().StartRoutine(player().ChangePathArea(true, 0, 0));
        Step();
    }
    PlaceAt(0.5f);
    player().StartRoutine(player().ChangePathArea(false, -0.8f, 0.8f));
    Step();
    EXPECT_NEAR(Position().x, 0.5f, 1e-4f) << "a runner inside the new path stays put";
    player().StartRoutine(player().ChangePathArea(true, 0, 0));
    PlaceAt(1.9f);
    Step();
    EXPECT_NEAR(Position().x, 1.9f, 1e-4f) << "the full width is back at once";
}

// With no distance to cover, the callback still waits for the next frame, so a caller must not
// count on it having run when StartRoutine returns. No Tap was made, so TempStop is still on from
// before the run, and passing false must leave it so.
TEST_F(RunnerTest, MoveToPointOntoItselfArrivesAtOnceAndCallsBackAFrameLater) {
    Play();
    const Vec3 here = Position();
    int called = 0;
    player().StartRoutine(player().MoveToPoint(
        here, [&] { ++called; }, false));
    EXPECT_EQ(Position(), here);
    EXPECT_EQ(called, 0);
    Step();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(player().TempStop) << "without rotation the switch is left alone";
}

// Four units at 2 a second take 2 seconds: after 1 second 2 units remain, and after 2.1 the
// callback has run. Passing true holds the character during the move and releases it at the end.
TEST_F(RunnerTest, MoveToPointTravelsAtTwoUnitsASecondAndReleasesTheCharacter) {
    Play();
    Tap();
    player().rigidbody->isKinematic = true;  // only the routine moves it
    const Vec3 target = Position() + Vec3(0, 0, 4);
    bool done = false;
    player().StartRoutine(player().MoveToPoint(
        target, [&] { done = true; }, true));
    EXPECT_TRUE(player().TempStop);
    RunSeconds(1);
    EXPECT_NEAR(Position().z, target.z - 2, 0.1f);
    EXPECT_FALSE(done);
    RunSeconds(1.1f);
    EXPECT_TRUE(done);
    EXPECT_GE(Position().z, target.z - 1e-3f) << "reached, then it runs on";
    EXPECT_FALSE(player().TempStop);
}

TEST_F(RunnerTest, MoveOnPointsWalksTheChainThenSteeringResumesFacingForward) {
    Play();
    player().rigidbody->isKinematic = true;
    GameObject& a = world().CreateObject("A");
    GameObject& b = world().CreateObject("B");
    a.transform().SetPosition(Position() + Vec3(0, 0, 5));
    // Measured from the character, not from A, so the leg from A to B is purely sideways.
    b.transform().SetPosition(Position() + Vec3(1.5f, 0, 5));
    player().StartRoutine(player().MoveOnPoints({&a.transform(), &b.transform()}));
    RunSeconds(1.05f);
    EXPECT_NEAR(Position().z, a.transform().position().z, 0.1f);
    EXPECT_TRUE(player().TempStop);
    RunSeconds(0.35f);
    EXPECT_NEAR(Position().x, b.transform().position().x, 1e-3f);
    RunSeconds(0.3f);
    EXPECT_FALSE(player().TempStop);
    EXPECT_NEAR(math::Distance(player().transform().forward(), Vec3(0, 0, 1)), 0, 1e-3f);
}

TEST_F(RunnerTest, MoveOnPointsWithNoPointsOnlyReleasesAndTurnsBack) {
    Play();
    player().transform().SetRotation(math::Euler(0, 40, 0));
    const Vec3 here = Position();
    player().StartRoutine(player().MoveOnPoints({}));
    // Checked without a Step: an empty chain must release the character straight away, since there
    // is no arrival to wait for. Only the turn back from 40 degrees takes time.
    EXPECT_FALSE(player().TempStop);
    // The trigger may still be pending or may already have been used up by the change of state, so
    // either one counts.
    EXPECT_TRUE(player().anim->IsTriggerSet("Running") ||
                player().anim->currentStateName() == "Running");
    RunSeconds(0.3f);
    EXPECT_NEAR(math::Distance(player().transform().forward(), Vec3(0, 0, 1)), 0, 1e-3f);
    EXPECT_NEAR(Position().x, here.x, 1e-3f);
}

TEST_F(RunnerTest, AFallHoldsTheCharacterForItsRecoveryAndLeavesItAtItsHeight) {
    Play();
    Tap();
    RunSeconds(0.5f);
    player().rigidbody->isKinematic = true;  // height from the fall alone
    const float y = Position().y;
    player().Fall();
    EXPECT_TRUE(player().TempStop);
    EXPECT_TRUE(player().anim->applyRootMotion);
    // The fall lifts the character by 0.1 at once; the last check makes sure the lift is taken
    // back, or repeated falls would leave it higher each time.
    EXPECT_NEAR(Position().y, y + 0.1f, 1e-5f);
    EXPECT_EQ(Platform::Get().vibrator().lastMilliseconds(), 50);
    auto& audio = world().Service<AudioService>();
    ASSERT_EQ(audio.Find(AudioEvent::Kind::OneShot, "fall").size(), 1u);
    // The recovery must end between 1.7 and 1.9 seconds; TempStop and root motion are both off by
    // then.
    RunSeconds(1.7f);
    EXPECT_TRUE(player().TempStop);
    RunSeconds(0.2f);
    EXPECT_FALSE(player().TempStop);
    EXPECT_FALSE(player().anim->applyRootMotion);
    EXPECT_NEAR(Position().y, y, 1e-4f);
}

// The checks bracket the hold: one frame plus 1.9 seconds is still inside it, and 0.2 more is past
// it. Root motion must be switched off along with TempStop.
TEST_F(RunnerTest, JumpingOntoAWallHoldsTheCharacterForTwoSecondsUnderRootMotion) {
    Play();
    Tap();
    player().StartRoutine(player().WallToJump());
    EXPECT_TRUE(player().TempStop);
    EXPECT_TRUE(player().anim->applyRootMotion);
    Step();
    EXPECT_EQ(player().anim->currentStateName(), "JumpOnWall");
    RunSeconds(1.9f);
    EXPECT_TRUE(player().TempStop);
    RunSeconds(0.2f);
    EXPECT_FALSE(player().TempStop);
    EXPECT_FALSE(player().anim->applyRootMotion);
}

TEST_F(RunnerTest, TheFailSequenceSendsNothingItselfAndEndsInTheFailScreen) {
    Play();
    Tap();
    // Counted after the Tap, so events sent by starting the run are left out.
    const size_t before = GameDataEvents().size();
    // Started on the hub, not on the player whose method it is.
    hub().StartRoutine(player().OnFail());
    Step();
    EXPECT_EQ(player().anim->currentStateName(), "Sad");
    RunSeconds(1.9f);
    EXPECT_EQ(GameDataEvents().size(), before);
    // Crosses the two-second mark: the single new event arrives together with the fail screen, not
    // during the sad animation.
    RunSeconds(0.2f);
    EXPECT_TRUE(Active("Canvas/LevelFail"));
    EXPECT_EQ(GameDataEvents().size(), before + 1);
}

// Follows the sequence by the clock: at the centre, 4 units on and dancing by 2.6 seconds, facing
// back along -z by 3.1, and the complete screen only between there and 6.1.
TEST_F(RunnerTest, TheFinishRunStepsToTheCentreDancesTurnsAroundAndCompletes) {
    Play();
    Tap();
    RunSeconds(0.5f);
    // Starts off centre so that the move to x = 0 can be seen.
    PlaceAt(2);
    const Vec3 at = Position();
    player().StartRoutine(player().FinishLine(at));
    EXPECT_TRUE(Active("FinishCamera"));
    RunSeconds(2.6f);
    EXPECT_NEAR(Position().x, 0, 0.05f);
    EXPECT_NEAR(Position().z, at.z + 4, 0.05f);
    EXPECT_EQ(player().anim->currentStateName(), "Dance");
    RunSeconds(0.5f);
    EXPECT_NEAR(math::Distance(player().transform().forward(), Vec3(0, 0, -1)), 0, 1e-3f);
    EXPECT_FALSE(Active("Canvas/LevelComplete"));
    RunSeconds(3);
    EXPECT_TRUE(Active("Canvas/LevelComplete"));
    EXPECT_TRUE(player().TempStop) << "held until the scene reloads";
}

}  // namespace
}  // namespace sr
