// Walking by stick: the dead zone, turning toward the stick as the camera
// sees it, speed from the deflection along the facing, a camera looking
// straight down, and the stick going off screen. The stick is held through
// input scripts, as a player would.

#include "store/basic_behaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/input/input_script.h"
#include "engine/physics/rigidbody.h"
#include "support/world_fixture.h"

namespace sr::test {
namespace {

// A character on a floor, a camera behind it looking along +z (tilted down
// 45 degrees), and the stick on a canvas.
const char* kStickScene = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [
     {"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Cam", "position": [0, 8, -8], "rotation": [45, 0, 0]},
  {"name": "Hero", "tag": "Player", "components": [
     {"type": "Rigidbody", "useGravity": false, "constraints": ["FreezeRotation"]},
     {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
     {"type": "Animator", "controller": {"bools": {"IsMoving": false}, "states": {"Idle": {}}}},
     {"type": "BasicBehaviour", "playerCamera": "Cam", "joystick": "Canvas/Stick:Joystick",
      "anim": "Hero:Animator"}]},
  {"name": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [1080, 1920]}, {"type": "RectTransform"}],
   "children": [{"name": "Stick", "components": [
     {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
      "anchoredPosition": [0, 400], "sizeDelta": [400, 400]},
     {"type": "Joystick"}]}]}]})";

class StickTest : public WorldTest {
protected:
    StickTest() {
        LoadSceneJson(kStickScene);
        Step();
    }
    BasicBehaviour& walker() { return *Find("Hero").GetComponent<BasicBehaviour>(); }
    Rigidbody& body() { return *Find("Hero").GetComponent<Rigidbody>(); }
    Transform& hero() { return Find("Hero").transform(); }
    // Holds the stick at (h, v) from the next frame on, for `seconds` (or
    // on). The character sees it from the frame after: the stick is read in
    // the frame tick, after the frame's physics steps.
    void Hold(float h, float v, float seconds = 0) {
        std::string event =
            "{\"at\": 0, \"joystick\": [" + std::to_string(h) + ", " + std::to_string(v) + "]";
        if (seconds > 0) event += ", \"over\": " + std::to_string(seconds);
        world().Service<ScriptPlayer>().Play(InputScript::Parse("[" + event + "}]", "test"));
        Step(2);
    }
    // The heading on the ground, degrees clockwise from +z.
    float Yaw() {
        Vec3 f = hero().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(StickTest, InsideTheDeadZoneTheCharacterCreepsWithoutTurning) {
    Hold(0.1f, 0.1f);
    RunSeconds(0.5f);
    EXPECT_FALSE(walker().IsMoving());
    EXPECT_FALSE(Find("Hero").GetComponent<Animator>()->GetBool("IsMoving"));
    EXPECT_NEAR(Yaw(), 0, 1e-3f) << "not turned";
    // 0.14 of full deflection: 0.28 units a second, along the facing (+z).
    EXPECT_NEAR(body().velocity.z, 0.2828f, 1e-3f);
    EXPECT_NEAR(body().velocity.x, 0, 1e-4f);
}

TEST_F(StickTest, FullRightTurnsOnePercentAStepAndRunsAlongTheFacing) {
    Hold(1, 0);
    EXPECT_TRUE(walker().IsMoving());
    EXPECT_TRUE(Find("Hero").GetComponent<Animator>()->GetBool("IsMoving"));
    EXPECT_NEAR(walker().targetDirection.x, 1, 1e-4f);
    EXPECT_NEAR(walker().targetDirection.z, 0, 1e-4f);
    // Each physics step closes 1 % of the remaining angle toward +x (90 degrees).
    const int steps = 50;  // one second at 0.02 s
    RunSeconds(steps * 0.02f);
    const float expected = 90 * (1 - std::pow(0.99f, float(steps)));
    EXPECT_NEAR(Yaw(), expected, 2.0f);
    // 2 units a second along where the character faces, not along the stick.
    EXPECT_NEAR(glm::length(body().velocity), 2, 1e-3f);
    const Vec3 facing = hero().forward();
    EXPECT_NEAR(body().velocity.x, facing.x * 2, 0.05f);
    EXPECT_NEAR(body().velocity.z, facing.z * 2, 0.05f);

    // A faster smoothing turns further in the same time.
    walker().turnSmoothing = 10;
    RunSeconds(1);
    EXPECT_NEAR(Yaw(), 90, 0.5f);
}

TEST_F(StickTest, TheStickIsReadAsTheCameraSees) {
    // The camera turned to look along +x: "up" on the stick is +x in the world.
    Find("Cam").transform().SetEulerAngles({45, 90, 0});
    Hold(0, 1);
    RunSeconds(0.02f * 3);
    EXPECT_NEAR(walker().targetDirection.x, 1, 1e-4f);
    EXPECT_NEAR(walker().targetDirection.z, 0, 1e-4f);
}

TEST_F(StickTest, ACameraLookingStraightDownStillGivesAForward) {
    Find("Cam").transform().SetEulerAngles({90, 0, 0});
    Hold(0, 1);
    RunSeconds(0.5f);
    // The top of the screen (the camera's up, +z here) is forward.
    EXPECT_NEAR(walker().forward.z, 1, 1e-4f);
    for (float c : {walker().forward.x, walker().forward.z, walker().newRot.w, walker().newRot.y,
                    body().velocity.x, body().velocity.z, hero().position().z})
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_GT(hero().position().z, 0.5f);
}

TEST_F(StickTest, LettingGoStopsAtOnceAndAHiddenStickDrivesNothing) {
    Hold(0, 1, 0.5f);
    EXPECT_GT(body().velocity.z, 1.9f);
    RunSeconds(0.5f);
    EXPECT_EQ(body().velocity, Vec3(0, 0, 0));
    EXPECT_FALSE(walker().IsMoving());

    // Off screen (the store closed) the stick drives nothing: the character
    // stops and another mover's velocity is left alone.
    Hold(0, 1);
    RunSeconds(0.5f);
    Find("Canvas/Stick").SetActive(false);
    RunSeconds(0.1f);
    EXPECT_EQ(body().velocity, Vec3(0, 0, 0));
    body().velocity = Vec3(0, 0, 8);
    RunSeconds(0.1f);
    EXPECT_EQ(body().velocity, Vec3(0, 0, 8));
}

}  // namespace
}  // namespace sr::test
