// Colliders without a body sleep in the broad phase until something changes
// them; every way of changing one (moving it or a parent, switching it,
// activating it, setting its numbers or its layer) must show at the next
// step, as it did when every collider was read every step.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics_fixture.h"

namespace sr {
namespace {

using Log = std::vector<std::string>;

// A gate (a 2 m trigger box without a body) under a track object, and a
// runner (a sphere on a kinematic body) waiting at the origin, 5 m short of
// the gate. Each case gets them apart, changes the gate one way and expects
// the pair to start at the very next step.
struct Scene {
    GameObject* track;
    GameObject* gate;
    GameObject* runner;
    BoxCollider* box;
};

struct Change {
    const char* name;
    std::function<void(Scene&)> prepare;  // before the quiet steps; may be empty
    std::function<void(Scene&)> act;
};
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class StillColliderTest : public test::PhysicsTest, public ::testing::WithParamInterface<Change> {
protected:
    Scene Build() {
        Scene s;
        s.track = &Spawn("Track", {0, 0, 0});
        s.gate = &world().CreateObject("Gate", &s.track->transform());
        s.gate->transform().SetLocalPosition({0, 0, 5});
        s.box = &AddBox(*s.gate, {2, 2, 2}, true);
        Listen(*s.gate, gateLog);
        s.runner = &Spawn("Runner", {0, 0, 0});
        AddSphere(*s.runner, 0.5f);
        AddBody(*s.runner, true);
        return s;
    }
    Log gateLog;
};

TEST_P(StillColliderTest, AChangedGateMeetsTheRunnerAtTheNextStep) {
    const Change& c = GetParam();
    Scene s = Build();
    if (c.prepare) c.prepare(s);
    Step(5);  // long enough for the gate to be read once and fall asleep
    ASSERT_TRUE(gateLog.empty());
    c.act(s);
    Step();
    ASSERT_EQ(gateLog, Log{"Gate enter Runner"});
    Step();
    EXPECT_EQ(gateLog.back(), "Gate stay Runner");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StillColliderTest,
    ::testing::Values(Change{"MoveTheGate",
                             {},
                             [](Scene& s) {
                                 s.gate->transform().SetPosition({0, 0, 0});
                             }},
                      Change{"MoveItsParent",
                             {},
                             [](Scene& s) {
                                 s.track->transform().SetPosition({0, 0, -5});
                             }},
                      Change{"ScaleItsParent",
                             {},
                             [](Scene& s) {
                                 s.track->transform().SetLocalScale({1, 1, 0.1f});
                             }},
                      Change{"MoveItsGrandparent",
                             [](Scene& s) {
                                 GameObject& level = s.track->world()->CreateObject("Level");
                                 s.track->transform().SetParent(&level.transform());
                             },
                             [](Scene& s) {
                                 s.track->transform().parent()->SetPosition({0, 0, -5});
                             }},
                      Change{"ReparentIt",
                             {},
                             [](Scene& s) {
                                 GameObject& other = s.track->world()->CreateObject("Other");
                                 other.transform().SetPosition({0, 0, -5});
                                 s.gate->transform().SetParent(&other.transform(), false);
                             }},
                      Change{"SwitchItOn",
                             [](Scene& s) {
                                 s.box->SetEnabled(false);
                                 s.gate->transform().SetPosition({0, 0, 0});
                             },
                             [](Scene& s) { s.box->SetEnabled(true); }},
                      Change{"ActivateIt",
                             [](Scene& s) {
                                 s.gate->SetActive(false);
                                 s.gate->transform().SetPosition({0, 0, 0});
                             },
                             [](Scene& s) { s.gate->SetActive(true); }},
                      Change{"ActivateItsParent",
                             [](Scene& s) {
                                 s.track->SetActive(false);
                                 s.gate->transform().SetPosition({0, 0, 0});
                             },
                             [](Scene& s) { s.track->SetActive(true); }},
                      // Its own numbers and its object's layer, through their setters.
                      Change{"GrowIt",
                             [](Scene& s) {
                                 s.gate->transform().SetLocalPosition({0, 0, 2});
                             },
                             [](Scene& s) {
                                 s.box->SetSize({2, 2, 4});
                             }},
                      Change{"ShiftItsCentre",
                             [](Scene& s) {
                                 s.gate->transform().SetLocalPosition({0, 0, 2});
                             },
                             [](Scene& s) {
                                 s.box->SetCenter({0, 0, -1.5f});
                             }},
                      Change{"TurnAWallIntoATrigger",
                             [](Scene& s) {
                                 s.box->SetTrigger(false);
                                 s.gate->transform().SetPosition({0, 0, 0});
                             },
                             [](Scene& s) { s.box->SetTrigger(true); }},
                      Change{"MoveItOntoALayerThatMeetsTheRunner",
                             [](Scene& s) {
                                 Physics::IgnoreLayerCollision(0, 9);
                                 s.gate->SetLayer(9);
                                 s.gate->transform().SetPosition({0, 0, 0});
                             },
                             [](Scene& s) { s.gate->SetLayer(0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StillColliderTest, BodiesAddedAboveACollider) {
    // Without a body on either side there is no pair; a body added above the
    // gate (on its parent) makes one, and the gate moves with that body.
    Scene s = Build();
    DestroyImmediate(s.runner->GetComponent<Rigidbody>());
    s.gate->transform().SetPosition({0, 0, 0});
    Step(3);
    ASSERT_TRUE(gateLog.empty());
    Rigidbody& carrier = AddBody(*s.track, true);
    Step();
    ASSERT_EQ(gateLog, Log{"Gate enter Runner"});
    carrier.velocity = {0, 0, 50};  // one metre a step
    Step(3);
    EXPECT_EQ(gateLog.back(), "Gate exit Runner");
    EXPECT_NEAR(s.gate->transform().position().z, 3, 1e-4);
}

// In a big world, a still collider far from every body that grows is read
// again at the next step: the change is seen when it is made, not found by
// looking at the sleepers in turn.
TEST_F(StillColliderTest, AFarGateThatGrowsInABigWorldIsReadAtTheNextStep) {
    Scene s = Build();
    for (int i = 0; i < 3000; ++i) {
        GameObject& g = Spawn("Far", {1000.0f + float(i % 50) * 3, 0, float(i / 50) * 3});
        AddBox(g, {1, 1, 1}, true);
    }
    s.gate->transform().SetLocalPosition({0, 0, 30});
    Step(70);
    ASSERT_TRUE(gateLog.empty());
    s.box->SetSize({2, 2, 62});
    int steps = 0;
    while (gateLog.empty() && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_EQ(gateLog, Log{"Gate enter Runner"});
    EXPECT_EQ(steps, 1);
}

// The still triggers and the colliders on bodies find each other from
// whichever side has fewer; both ways give the same pairs.
TEST_F(StillColliderTest, AStackThroughGatesGivesTheSamePairsAskedFromEitherSide) {
    for (int bills : {0, 12}) {
        SCOPED_TRACE(testing::Message() << bills << " bills");
        Log log;
        const float x = float(bills) * 10;
        for (int i = 0; i < 4; ++i) {
            GameObject& gate = Spawn("Gate" + std::to_string(i), {x, 0, 2.0f + 2 * float(i)});
            AddBox(gate, {3, 3, 0.2f}, true);
            Listen(gate, log);
        }
        GameObject& runner = Spawn("Runner", {x, 0, 0});
        AddSphere(runner, 0.3f);
        AddBody(runner, true).velocity = {0, 0, 10};
        for (int b = 0; b < bills; ++b) {
            GameObject& bill = world().CreateObject("Bill", &runner.transform());
            bill.transform().SetLocalPosition({0, 0.05f * float(b), 0.5f});
            AddBox(bill, {0.3f, 0.02f, 0.15f});
            AddBody(bill, true);
        }
        Step(60);
        for (int i = 0; i < 4; ++i) {
            std::string gate = "Gate" + std::to_string(i);
            EXPECT_EQ(std::count(log.begin(), log.end(), gate + " enter Runner"), 1) << gate;
            EXPECT_EQ(std::count(log.begin(), log.end(), gate + " enter Bill"), bills) << gate;
            EXPECT_EQ(std::count(log.begin(), log.end(), gate + " exit Bill"), bills) << gate;
        }
        EXPECT_EQ(physics().triggerPairCount(), 0u);
        runner.SetActive(false);
    }
}

}  // namespace
}  // namespace sr
