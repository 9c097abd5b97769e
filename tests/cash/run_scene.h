#pragma once
// A small run for cash and track tests: the game's pickable registry, the
// level hub with one empty level, a ground, and a player tagged "Player" with two colliders (body
// and feet), a kinematic body, an animator and a labelled hand stack. The
// player's own steering is switched off: tests move and turn it as the
// player's input would, frame by frame.
//
//     LoadRun(R"({"template": "templates/track/math_wall.json", "position": [0, 0, 5]})", 10);
//     RunTo(1, 10);
//     EXPECT_EQ(hand().totalCash, 20);

#include <cmath>
#include <string>

#include "cash/cash_controller.h"
#include "engine/anim/animator.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "support/world_fixture.h"

namespace sr::test {

// The run's scene; `extraObjects`: JSON objects appended to its list
// (comma-separated).
inline std::string RunSceneJson(const std::string& extraObjects) {
    std::string scene = R"({"objects": [
      {"template": "templates/managers/pickable_manager.json", "name": "PickableManager"},
      {"name": "GameManager", "components": [
        {"type": "GameManager", "Player": "Player:PlayerMovement",
         "Levels": ["HubLevel:LevelProperties"]}]},
      {"name": "HubLevel", "components": [{"type": "LevelProperties"}]},
      {"name": "Ground", "position": [0, -0.5, 50], "scale": [10, 1, 200],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Player", "tag": "Player", "components": [
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Animator", "controller": {"states": {"Idle": {"length": 1, "loop": true}}}},
        {"type": "PlayerMovement", "enabled": false, "ForwordSpeed": 8,
         "_CashController": "Player/Hand:CashController"}],
       "children": [
        {"name": "Feet", "tag": "Player", "components": [
          {"type": "BoxCollider", "center": [0, 0.2, 0], "size": [0.6, 0.4, 0.6]}]},
        {"name": "Hand", "position": [0, 1, 0.45], "components": [
          {"type": "CashController", "CashPrefeb": {"template": "templates/cash/bill.json"},
           "cashTxt": "Player/Label:Text", "rows": 1, "HeightPerCash": 0.02,
           "ScaleBehavior": {"easeInOut": [0, 0, 1, 1]}}]},
        {"name": "Label", "position": [0, 2.3, 0], "components": [{"type": "Text"}]}]})";
    if (!extraObjects.empty()) scene += ",\n" + extraObjects;
    scene += "]}";
    return scene;
}

// Points the run's player at its hand stack and animator, steering off.
inline void PrepareRunPlayer(PlayerMovement& p, int handCash) {
    p.anim = p.GetComponent<Animator>();
    p.TempStop = true;
    p.CanMoveForword = true;
    p.CanAim = false;
    p._CashController->Reset(handCash);
}

class RunTest : public WorldTest {
protected:
    // `extraObjects`: JSON objects appended to the scene's list (comma-separated).
    void LoadRun(const std::string& extraObjects, int handCash) {
        LoadSceneJson(RunSceneJson(extraObjects));
        PrepareRunPlayer(player(), handCash);
        Step();
    }

    GameObject& playerObject() { return Find("Player"); }
    PlayerMovement& player() { return *playerObject().GetComponent<PlayerMovement>(); }
    CashController& hand() { return *Find("Player/Hand").GetComponent<CashController>(); }
    Animator& playerAnim() { return *playerObject().GetComponent<Animator>(); }
    // The fail sequence has begun: the character was told to look sad.
    bool failed() { return playerAnim().IsTriggerSet("Sad"); }

    void PlaceAt(float x, float z) { playerObject().transform().SetPosition({x, 0, z}); }
    // Moves the player along z to `z` at `speed` units a second, one frame at a time.
    void RunTo(float x, float z, float speed = 8) {
        Transform& t = playerObject().transform();
        t.SetPosition({x, 0, t.position().z});
        while (t.position().z < z) {
            float next = std::min(z, t.position().z + speed * options.frameTime);
            t.SetPosition({x, 0, next});
            Step();
        }
        Step(2);
    }
};

}  // namespace sr::test
