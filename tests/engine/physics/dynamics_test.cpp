// Bodies under gravity, impulses and kinematic moves; resting on the ground
// and on steps without sinking or jitter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_fixture.h"

namespace sr {
namespace {

class DynamicsTest : public test::PhysicsTest {
protected:
    // The ground: its top face is y = 0.
    GameObject& Ground() {
        GameObject& g = Spawn("Ground", {0, -0.5f, 0});
        AddBox(g, {40, 1, 200});
        return g;
    }
    // Steps 1 deep along z and 0.3 high each, the first from z = 0 to 1.
    void Staircase(int steps) {
        for (int i = 0; i < steps; ++i) {
            float h = 0.3f * float(i + 1);
            GameObject& s = Spawn(std::to_string(i), {0, h * 0.5f, float(i) + 0.5f});
            AddBox(s, {4, h, 1});
        }
    }
    // Runs `steps` physics steps and returns the largest change of y seen.
    float Wobble(GameObject& g, int steps) {
        float y0 = g.transform().position().y, worst = 0;
        for (int i = 0; i < steps; ++i) {
            Step();
            worst = std::max(worst, std::abs(g.transform().position().y - y0));
        }
        return worst;
    }
};

// A bill dropped from the hand: a rigid body and a box collider added at run
// time, kicked up by an impulse, lands flat and stays.
TEST_F(DynamicsTest, ADroppedBillRestsOnTheGroundAtItsHalfHeight) {
    Ground();
    GameObject& bill = Spawn("Bill", {0.3f, 1.2f, 4});
    bill.transform().SetRotation(math::Euler(0, 35, 0));
    auto& box = bill.AddComponent<BoxCollider>();
    box.SetSize({0.3f, 0.02f, 0.15f});
    auto& body = bill.AddComponent<Rigidbody>();
    body.AddForce({0, 5, 0}, ForceMode::Impulse);
    EXPECT_FLOAT_EQ(body.velocity.y, 5);

    Step(5);
    EXPECT_GT(bill.transform().position().y, 1.2f) << "the impulse throws it up first";
    Step(150);
    EXPECT_NEAR(bill.transform().position().y, 0.01f, 1e-4f);
    EXPECT_NEAR(glm::length(body.velocity), 0, 1e-3f);
    EXPECT_LT(Wobble(bill, 100), 1e-5f);
    EXPECT_NEAR(bill.transform().position().x, 0.3f, 1e-4f) << "no sideways drift";
}

TEST_F(DynamicsTest, ScaledBillsRestByTheirScaledSize) {
    Ground();
    GameObject& bill = Spawn("Bill", {0, 2, 0});
    bill.transform().SetLocalScale({2, 3, 2});
    bill.AddComponent<BoxCollider>().SetSize({0.3f, 0.02f, 0.15f});
    bill.AddComponent<Rigidbody>();
    Step(100);
    EXPECT_NEAR(bill.transform().position().y, 0.03f, 1e-4f);
}

struct RestCase {
    const char* name;
    std::function<void(GameObject&)> shape;
    float restHeight;  // centre above the surface
};
void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

class RestOnStepTest : public DynamicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestOnStepTest, ABodyDroppedOnAStepStaysOnItsTop) {
    Staircase(5);
    GameObject& body = Spawn("Body", {0, 3, 2.5f});  // above step "2", top at 0.9
    GetParam().shape(body);
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetFreezeRotation(true);
    Step(120);
    EXPECT_NEAR(body.transform().position().y, 0.9f + GetParam().restHeight, 1e-4f);
    EXPECT_NEAR(body.transform().position().z, 2.5f, 1e-4f);
    EXPECT_LT(Wobble(body, 100), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestOnStepTest,
    ::testing::Values(
        RestCase{"Capsule",
                 [](GameObject& g) {
                     auto& c = g.AddComponent<CapsuleCollider>();
                     c.SetRadius(0.3f);
                     c.SetHeight(1.8f);
                     c.SetCenter({0, 0.9f, 0});
                 },
                 0},
        RestCase{"Box",
                 [](GameObject& g) {
                     g.AddComponent<BoxCollider>().SetSize({0.5f, 0.4f, 0.5f});
                 },
                 0.2f},
        RestCase{"Sphere", [](GameObject& g) { g.AddComponent<SphereCollider>().SetRadius(0.25f); },
                 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

// A running character: its controller sets the velocity every physics step
// (sideways, the vertical speed passed through, forward) and gravity holds it
// on the track.
class Runner : public Behaviour {
public:
    Ref<Rigidbody> body;
    Vec3 desire{0, 0, 6};

protected:
    void FixedUpdate() override {
        if (body) body->velocity = desire;
    }
};

TEST_F(DynamicsTest, ARunnerKeepsItsHeightAndSpeedOnTheTrack) {
    Ground();
    GameObject& player = Spawn("Player", {0, 0, 0});
    auto& capsule = player.AddComponent<CapsuleCollider>();
    capsule.SetCenter({0, 1, 0});
    auto& body = player.AddComponent<Rigidbody>();
    body.SetFreezeRotation(true);
    player.AddComponent<Runner>().body = &body;
    Step(1);
    float z0 = player.transform().position().z;
    Step(50);  // one second
    EXPECT_NEAR(player.transform().position().z - z0, 6.0f, 1e-3f);
    EXPECT_NEAR(player.transform().position().y, 0, 1e-4f);
}

TEST_F(DynamicsTest, ABodyIsNotPushedByCollidersInItsOwnHierarchy) {
    // The character carries bills on kinematic bodies that overlap its capsule.
    Ground();
    GameObject& player = Spawn("Player", {0, 0, 0});
    player.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
    player.AddComponent<Rigidbody>().SetFreezeRotation(true);
    for (int i = 0; i < 5; ++i) {
        GameObject& bill = world().CreateObject("Bill", &player.transform());
        bill.transform().SetLocalPosition({0.2f, 1.0f + 0.05f * float(i), 0.2f});
        bill.AddComponent<BoxCollider>().SetSize({0.3f, 0.02f, 0.15f});
        bill.AddComponent<Rigidbody>().isKinematic = true;
    }
    Step(50);
    EXPECT_NEAR(glm::length(player.transform().position()), 0, 1e-4f);
}

TEST_F(DynamicsTest, KinematicBodiesMoveOnlyAsTold) {
    GameObject& g = Spawn("Lift", {0, 1, 0});
    g.AddComponent<BoxCollider>();
    auto& body = AddBody(g, true);
    body.AddForce({0, 100, 0});
    body.AddImpulse({0, 100, 0});
    Step(10);
    EXPECT_NEAR(g.transform().position().y, 1, 1e-6f) << "no gravity, forces or impulses";
    body.velocity = {1, 0, 0};
    Step(50);
    EXPECT_NEAR(g.transform().position().x, 1, 1e-4f);
    body.velocity = {};
    body.MovePosition({5, 5, 5});
    body.MoveRotation(math::Euler(0, 90, 0));
    EXPECT_NEAR(g.transform().position().x, 1, 1e-4f) << "moves at the next step";
    Step();
    EXPECT_NEAR(glm::distance(g.transform().position(), Vec3(5, 5, 5)), 0, 1e-5f);
    EXPECT_NEAR(g.transform().eulerAngles().y, 90, 1e-3f);

    // Switching to dynamic lets it fall; back to kinematic, it stops where it is.
    body.isKinematic = false;
    Step(25);
    float y = g.transform().position().y;
    EXPECT_LT(y, 4.0f);
    body.isKinematic = true;
    body.velocity = {};
    Step(10);
    EXPECT_FLOAT_EQ(g.transform().position().y, y);
}

TEST_F(DynamicsTest, ForcesDragAndConstraints) {
    GameObject& g = Spawn("Crate", {0, 10, 0});
    auto& body = AddBody(g, false, false);
    body.mass = 2;
    body.AddForce({4, 0, 0});  // 2 m/s^2 over one step of 0.02 s
    Step();
    EXPECT_NEAR(body.velocity.x, 0.04f, 1e-6f);
    body.AddForce({0, 0, 6}, ForceMode::Impulse);
    EXPECT_NEAR(body.velocity.z, 3, 1e-6f);
    body.AddForce({0, 0, 1}, ForceMode::VelocityChange);
    EXPECT_NEAR(body.velocity.z, 4, 1e-6f);

    body.drag = 1;
    Step(50);  // one second at drag 1: the speed roughly e^-1 of what it was
    EXPECT_NEAR(body.velocity.z, 4 * std::exp(-1.0f), 0.05f);

    body.constraints = RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation;
    body.angularVelocity = {0, 3, 0};
    float z = g.transform().position().z;
    Step(10);
    EXPECT_FLOAT_EQ(g.transform().position().z, z);
    EXPECT_EQ(body.velocity.z, 0);
    EXPECT_NEAR(g.transform().eulerAngles().y, 0, 1e-4f);
}

TEST_F(DynamicsTest, TheTransformIsTheBodysPlacement) {
    // Root motion and teleports move the transform; the next step starts there.
    Ground();
    GameObject& g = Spawn("Crate", {0, 0.5f, 0});
    g.AddComponent<BoxCollider>();
    auto& body = g.AddComponent<Rigidbody>();
    Step(10);
    g.transform().SetPosition({3, 2.5f, 7});
    body.velocity = {};
    Step();
    EXPECT_NEAR(g.transform().position().x, 3, 1e-5f);
    EXPECT_NEAR(g.transform().position().z, 7, 1e-5f);
    Step(100);
    EXPECT_NEAR(g.transform().position().y, 0.5f, 1e-4f);
}

// A pooled bill carries a kinematic body; dropping it adds a second, dynamic
// one for a moment, which is in charge until it is removed again.
TEST_F(DynamicsTest, ABodyAddedAtRunTimeTakesOverFromTheOneThere) {
    Ground();
    GameObject& bill = Spawn("Bill", {0, 1, 0});
    auto& box = bill.AddComponent<BoxCollider>();
    box.SetSize({0.3f, 0.02f, 0.15f});
    auto& pooled = AddBody(bill, true);
    Step(10);
    EXPECT_FLOAT_EQ(bill.transform().position().y, 1);
    auto& dropped = bill.AddComponent<Rigidbody>();
    EXPECT_EQ(box.attachedRigidbody(), &dropped);
    Step(100);
    EXPECT_NEAR(bill.transform().position().y, 0.01f, 1e-4f);
    DestroyImmediate(dropped);
    EXPECT_EQ(box.attachedRigidbody(), &pooled);
    bill.transform().SetPosition({0, 1, 0});
    Step(10);
    EXPECT_FLOAT_EQ(bill.transform().position().y, 1) << "kinematic again";
}

TEST_F(DynamicsTest, ASlidingBodyStopsUnderFriction) {
    // 3 m/s along the ground with friction 0.6: it stops after v^2 / (2 mu g).
    Ground();
    GameObject& crate = Spawn("Crate", {0, 0.5f, 0});
    crate.AddComponent<BoxCollider>();
    auto& body = crate.AddComponent<Rigidbody>();
    Step(5);
    body.velocity = {0, 0, 3};
    Step(100);
    EXPECT_NEAR(crate.transform().position().z, 9.0f / (2 * 0.6f * 9.81f), 0.05f);
    EXPECT_NEAR(glm::length(body.velocity), 0, 1e-4f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 1e-4f);
}

TEST_F(DynamicsTest, LayersThatIgnoreEachOtherPassThrough) {
    Ground().SetLayer(8);
    physics().IgnoreLayerCollision(8, 9);
    GameObject& ghost = Spawn("Ghost", {0, 1, 0});
    ghost.SetLayer(9);
    ghost.AddComponent<SphereCollider>();
    ghost.AddComponent<Rigidbody>();
    Step(50);
    EXPECT_LT(ghost.transform().position().y, -1);
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(9, 8));
}

}  // namespace
}  // namespace sr
