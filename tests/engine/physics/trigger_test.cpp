// Trigger pairs: enter once, stay every step, exit on parting and on every way
// a side can go away, the body rule, and changes made inside callbacks.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics_fixture.h"

namespace sr {
namespace {

using Log = std::vector<std::string>;

class TriggerTest : public test::PhysicsTest {
protected:
    Log gateLog, runnerLog;
};

TEST_F(TriggerTest, EnterOnceStayEveryStepExitOnParting) {
    // A gate 0.5 deep at z = 5 and a ball of radius 0.25 rolling through it at
    // 0.1 per step: they overlap while the ball is between z = 4.5 and 5.5,
    // from step 45 (z = 4.55) to step 54 (z = 5.45).
    GameObject& gate = Spawn("Gate", {0, 0, 5});
    AddBox(gate, {4, 1, 0.5f}, true);
    Listen(gate, gateLog);
    GameObject& runner = Spawn("Runner", {0, 0, 0.05f});
    AddSphere(runner, 0.25f);
    AddBody(runner, true).velocity = {0, 0, 5};
    Listen(runner, runnerLog);

    std::vector<int> enterSteps, exitSteps;
    for (int step = 1; step <= 70; ++step) {
        size_t before = gateLog.size();
        Step();
        for (size_t i = before; i < gateLog.size(); ++i) {
            if (gateLog[i] == "Gate enter Runner") enterSteps.push_back(step);
            if (gateLog[i] == "Gate exit Runner") exitSteps.push_back(step);
        }
    }
    EXPECT_EQ(enterSteps, std::vector<int>{45});
    EXPECT_EQ(exitSteps, std::vector<int>{55});
    Log expected{"Gate enter Runner"};
    for (int i = 0; i < 9; ++i) expected.push_back("Gate stay Runner");
    expected.push_back("Gate exit Runner");
    EXPECT_EQ(gateLog, expected);
    // The runner hears the same, with the gate as the other side.
    ASSERT_EQ(runnerLog.size(), expected.size());
    EXPECT_EQ(runnerLog.front(), "Runner enter Gate");
    EXPECT_EQ(runnerLog.back(), "Runner exit Gate");
    EXPECT_EQ(physics().triggerPairCount(), 0u);
}

// Ways a pair can end while the two still overlap.
struct Ending {
    const char* name;
    std::function<void(GameObject& gate, GameObject& runner)> act;
    Log gate, runner;  // what each hears from the action on, over three steps
    std::function<void(GameObject& gate, GameObject& runner)> undo;  // may be empty
};
void PrintTo(const Ending& c, std::ostream* os) {
    *os << c.name;
}

class TriggerEndingTest : public test::PhysicsTest, public ::testing::WithParamInterface<Ending> {
protected:
    Log gateLog, runnerLog;
};

TEST_P(TriggerEndingTest, TheSurvivorHearsOneExit) {
    const Ending& e = GetParam();
    GameObject& gate = Spawn("Gate", {0, 0, 0});
    AddBox(gate, {2, 2, 2}, true);
    Listen(gate, gateLog);
    GameObject& runner = Spawn("Runner", {0, 0, 0});
    AddSphere(runner, 0.5f);
    AddBody(runner, true);
    Listen(runner, runnerLog);
    Step(2);
    ASSERT_EQ(gateLog, (Log{"Gate enter Runner", "Gate stay Runner"}));
    gateLog.clear();
    runnerLog.clear();

    e.act(gate, runner);
    Step(3);
    EXPECT_EQ(gateLog, e.gate);
    EXPECT_EQ(runnerLog, e.runner);
    EXPECT_EQ(physics().triggerPairCount(), 0u);

    if (!e.undo) return;
    gateLog.clear();
    runnerLog.clear();
    e.undo(gate, runner);
    Step();
    EXPECT_EQ(gateLog, Log{"Gate enter Runner"}) << "the pair starts afresh";
}

BoxCollider& GateCollider(GameObject& g) {
    return *g.GetComponent<BoxCollider>();
}
SphereCollider& RunnerCollider(GameObject& g) {
    return *g.GetComponent<SphereCollider>();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TriggerEndingTest,
    ::testing::Values(
        Ending{"DisableTrigger",
               [](auto& g, auto&) { GateCollider(g).SetEnabled(false); },
               {"Gate exit Runner"},
               {"Runner exit Gate"},
               [](auto& g, auto&) { GateCollider(g).SetEnabled(true); }},
        Ending{"DisableOther",
               [](auto&, auto& r) { RunnerCollider(r).SetEnabled(false); },
               {"Gate exit Runner"},
               {"Runner exit Gate"},
               [](auto&, auto& r) { RunnerCollider(r).SetEnabled(true); }},
        // An inactive object hears nothing; the other side still hears the exit.
        Ending{"DeactivateTrigger",
               [](auto& g, auto&) { g.SetActive(false); },
               {},
               {"Runner exit Gate"},
               [](auto& g, auto&) { g.SetActive(true); }},
        Ending{"DeactivateOther",
               [](auto&, auto& r) { r.SetActive(false); },
               {"Gate exit Runner"},
               {},
               [](auto&, auto& r) { r.SetActive(true); }},
        // Destroy waits for the end of the frame, so one more stay comes first.
        Ending{"DestroyTriggerCollider",
               [](auto& g, auto&) { Destroy(GateCollider(g)); },
               {"Gate stay Runner", "Gate exit Runner"},
               {"Runner stay Gate", "Runner exit Gate"},
               {}},
        Ending{"DestroyImmediateOtherCollider",
               [](auto&, auto& r) { DestroyImmediate(RunnerCollider(r)); },
               {"Gate exit Runner"},
               {"Runner exit Gate"},
               {}},
        Ending{"DestroyTriggerObject",
               [](auto& g, auto&) { Destroy(g); },
               {"Gate stay Runner"},
               {"Runner stay Gate", "Runner exit Gate"},
               {}},
        Ending{"DestroyImmediateOtherObject",
               [](auto&, auto& r) { DestroyImmediate(r); },
               {"Gate exit Runner"},
               {},
               {}},
        // Without the body the pair no longer qualifies.
        Ending{"RemoveTheBody",
               [](auto&, auto& r) { DestroyImmediate(r.template GetComponent<Rigidbody>()); },
               {"Gate exit Runner"},
               {"Runner exit Gate"},
               [](auto&, auto& r) { r.template AddComponent<Rigidbody>().isKinematic = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, APairNeedsABodyOnOneSideAndTwoTriggersMeetOnce) {
    struct Case {
        const char* name;
        bool otherTrigger;
        int otherBody;  // 0 none, 1 kinematic, 2 dynamic without gravity
        bool gateBody;
        int enters;  // heard by the gate
    };
    const Case cases[] = {
        {"static trigger and static collider", false, 0, false, 0},
        {"static trigger and static trigger", true, 0, false, 0},
        {"static trigger and kinematic body", false, 1, false, 1},
        {"static trigger and dynamic body", false, 2, false, 1},
        {"trigger on a body and static collider", false, 0, true, 1},
        {"trigger on a body and static trigger", true, 0, true, 1},
        {"static trigger and trigger on a body", true, 1, false, 1},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        x += 10;
        GameObject& gate = Spawn("Gate", {x, 0, 0});
        AddBox(gate, {2, 2, 2}, true);
        if (c.gateBody) AddBody(gate, true);
        Listen(gate, log);
        GameObject& other = Spawn("Other", {x, 0, 0});
        AddSphere(other, 0.5f, c.otherTrigger);
        if (c.otherBody) AddBody(other, c.otherBody == 1, false);
        Step(3);
        int enters = int(std::count(log.begin(), log.end(), "Gate enter Other"));
        EXPECT_EQ(enters, c.enters);
        EXPECT_EQ(log.size(), size_t(c.enters * 3)) << "one event per pair per step";
        DestroyImmediate(gate);
        DestroyImmediate(other);
    }
}

TEST_F(TriggerTest, CollidersOfOneBodyNeverPairWithEachOther) {
    Log log;
    GameObject& player = Spawn("Player", {0, 0, 0});
    AddBody(player, true);
    AddSphere(player, 0.5f);
    Listen(player, log);
    GameObject& hand = world().CreateObject("Hand", &player.transform());
    AddBox(hand, {1, 1, 1}, true);
    Listen(hand, log);
    Step(3);
    EXPECT_TRUE(log.empty());
}

// The player's body carries two colliders (its capsule and the hand stack's
// box); both reach a wall in the same step. A wall that closes itself on the
// first entry applies its operation once.
TEST_F(TriggerTest, TwoCollidersOfOneBodyEnteringAWallThatClosesOnFirstEntry) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider&)> close;  // empty: the wall stays open
        int operations;
    };
    const Case cases[] = {
        {"open wall", {}, 2},
        {"wall disables its collider", [](BoxCollider& c) { c.SetEnabled(false); }, 1},
        {"wall destroys its collider at once", [](BoxCollider& c) { DestroyImmediate(c); }, 1},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 20;
        GameObject& wall = Spawn("Wall", {x, 0.5f, 3});
        BoxCollider& wallCollider = AddBox(wall, {4.25f, 1, 0.15f}, true);
        Log log;
        int operations = 0;
        auto& probe = Listen(wall, log);
        probe.onEnter = [&](Collider& other) {
            ++operations;
            if (c.close && other.gameObject().parent() == nullptr) c.close(wallCollider);
        };
        GameObject& player = Spawn("Player", {x, 0.5f, 0});
        player.tag = "Player";
        AddBody(player, true).velocity = {0, 0, 10};
        AddSphere(player, 0.4f);
        GameObject& hand = world().CreateObject("Hand", &player.transform());
        hand.transform().SetLocalPosition({0, 0.2f, 0});
        AddBox(hand, {0.6f, 0.3f, 0.8f});
        Step(60);
        EXPECT_EQ(operations, c.operations);
        if (c.operations == 2) {  // in the order the colliders joined the world
            EXPECT_EQ(log.front(), "Wall enter Player");
        }
        player.SetActive(false);
    }
}

TEST_F(TriggerTest, CollidersAddedDisabledAndDestroyedInsideACallback) {
    // Three trigger volumes around the runner's start, in join order A, B, C.
    // A's first entry destroys B, disables C and adds a new volume D.
    GameObject& runner = Spawn("Runner", {0, 0, 0});
    AddBody(runner, true);
    AddSphere(runner, 0.5f);
    Listen(runner, runnerLog);
    Log log;
    GameObject& a = Spawn("A", {0, 0, 0});
    AddBox(a, {2, 2, 2}, true);
    GameObject& b = Spawn("B", {0, 0, 0});
    BoxCollider& bCollider = AddBox(b, {2, 2, 2}, true);
    GameObject& c = Spawn("C", {0, 0, 0});
    BoxCollider& cCollider = AddBox(c, {2, 2, 2}, true);
    Listen(b, log);
    Listen(c, log);
    GameObject& d = Spawn("D", {0, 0, 0});
    Listen(d, log);
    bool done = false;
    Listen(a, log).onEnter = [&](Collider&) {
        if (done) return;
        done = true;
        DestroyImmediate(bCollider);
        cCollider.SetEnabled(false);
        AddBox(d, {2, 2, 2}, true);
    };

    Step();
    EXPECT_EQ(log, Log{"A enter Runner"}) << "B and C never began";
    EXPECT_EQ(runnerLog, Log{"Runner enter A"});
    log.clear();
    Step();
    EXPECT_EQ(log, (Log{"A stay Runner", "D enter Runner"}));
    log.clear();
    cCollider.SetEnabled(true);
    Step();
    EXPECT_EQ(log, (Log{"A stay Runner", "C enter Runner", "D stay Runner"}));
}

TEST_F(TriggerTest, APickupThatDestroysItselfOnEntry) {
    // The pickup hears the entry and removes itself; the runner never heard of
    // it, so it hears no exit either. Then a second pickup right behind works.
    GameObject& runner = Spawn("Runner", {0, 0, 0});
    AddBody(runner, true).velocity = {0, 0, 10};
    AddSphere(runner, 0.3f);
    Listen(runner, runnerLog);
    Log log;
    int collected = 0;
    for (int i = 0; i < 2; ++i) {
        GameObject& pickup = Spawn("Pickup", {0, 0, 2.0f + float(i)});
        AddBox(pickup, {1, 1, 0.2f}, true);
        auto& probe = Listen(pickup, log);
        probe.onEnter = [&collected, &pickup](Collider&) {
            ++collected;
            DestroyImmediate(pickup);
        };
    }
    Step(40);
    EXPECT_EQ(collected, 2);
    EXPECT_EQ(log, (Log{"Pickup enter Runner", "Pickup enter Runner"}));
    EXPECT_TRUE(runnerLog.empty());
}

TEST_F(TriggerTest, ASceneLoadEndsPairsSilently) {
    // A runner kept across scene loads stands in a gate of the old scene.
    GameObject& gate = Spawn("Gate", {0, 0, 0});
    AddBox(gate, {2, 2, 2}, true);
    Listen(gate, gateLog);
    GameObject& runner = Spawn("Runner", {0, 0, 0});
    AddBody(runner, true);
    AddSphere(runner, 0.5f);
    Listen(runner, runnerLog);
    world().DontDestroyOnLoad(runner);
    Step(2);
    runnerLog.clear();
    LoadSceneJson(R"({"objects": []})");
    EXPECT_TRUE(runnerLog.empty());
    EXPECT_EQ(physics().triggerPairCount(), 0u);
    GameObject& next = Spawn("NextGate", {0, 0, 0});
    AddBox(next, {2, 2, 2}, true);
    Step();
    EXPECT_EQ(runnerLog, Log{"Runner enter NextGate"});
}

TEST_F(TriggerTest, EventsGoOutInJoinOrderWhateverTheSlotReuse) {
    // Colliders leave and join so the physics world's table reuses slots; the
    // order of events still follows the order the triggers joined.
    GameObject& runner = Spawn("Runner", {0, 0, 0});
    AddBody(runner, true);
    AddSphere(runner, 0.5f);
    std::vector<GameObject*> volumes;
    for (int i = 0; i < 6; ++i) {
        GameObject& v = Spawn("V" + std::to_string(i), {50, 0, 0});
        AddBox(v, {2, 2, 2}, true);
        volumes.push_back(&v);
    }
    DestroyImmediate(volumes[1]->GetComponent<BoxCollider>());
    DestroyImmediate(volumes[3]->GetComponent<BoxCollider>());
    AddBox(*volumes[3], {2, 2, 2}, true);  // rejoins last
    AddBox(*volumes[1], {2, 2, 2}, true);
    Log log;
    for (GameObject* v : volumes) {
        Listen(*v, log);
        v->transform().SetPosition({0, 0, 0});
    }
    Step();
    EXPECT_EQ(log, (Log{"V0 enter Runner", "V2 enter Runner", "V4 enter Runner", "V5 enter Runner",
                        "V3 enter Runner", "V1 enter Runner"}));
}

}  // namespace
}  // namespace sr
