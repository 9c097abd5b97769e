// Ray casts and overlap queries, and colliders declared in content.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/physics/physics_fixture.h"
#include "engine/physics/physics_settings.h"

namespace sr {
namespace {

// Casts rays and overlap volumes at colliders in a small world and checks which ones answer, in
// what order and at what distance, then loads colliders, bodies, masks and physics settings from
// JSON scenes. The first fixture builds a staircase whose heights and depths give most of the
// expected numbers. Its query tests run no physics step between a change and the query, while the
// trigger test does need steps to get its event. The content fixture writes a scene file into its
// own content directory, loads it and inspects the resulting components or the error text.
constexpr int kStepsLayer = 8;

class QueryTest : public test::PhysicsTest {
protected:
    // Ten steps named "0" to "9" on the steps layer, 1 deep along z and 0.25
    // higher each; the top of step i is at 0.25 (i + 1), from z = 10 + i to 11 + i.
    void Staircase() {
        for (int i = 0; i < 10; ++i) {
            // For i = 4, h is 1.25 and the object stands at z = 14.5. The box centre is raised by
            // 0.625, so the box spans y = 0 to 1.25 while the object itself stays at y = 0.
            float h = 0.25f * float(i + 1);
            GameObject& s = Spawn(std::to_string(i), {0, 0, 10.5f + float(i)});
            s.SetLayer(kStepsLayer);
            auto& box = AddBox(s, {4, h, 1});
            box.SetCenter({0, h * 0.5f, 0});
        }
    }
};

TEST_F(QueryTest, ADownwardRayFindsTheStepBelowThroughOtherLayers) {
    Staircase();
    // Things between the ray's origin and the steps, on other layers: a cash
    // drop trigger and the character's own stack.
    GameObject& drop = Spawn("CashDrop", {0, 3, 14.5f});
    // Spans y = 2.75 to 3.25 and z = 12.5 to 16.5, so it lies above several steps. It keeps the
    // default layer, which the steps mask leaves out.
    AddBox(drop, {4, 0.5f, 4}, true);
    GameObject& stack = Spawn("Stack", {0, 4, 14.5f});
    stack.SetLayer(3);
    AddBox(stack, {0.5f, 1, 0.5f});

    const LayerMask steps = LayerMask::Layer(kStepsLayer);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        RaycastHit hit;
        Vec3 origin(0.3f, 6, 10.5f + float(i));
        ASSERT_TRUE(Physics::Raycast(origin, Vec3(0, -1, 0), kInfinity, steps, hit));
        EXPECT_EQ(hit.collider->name(), std::to_string(i));
        EXPECT_NEAR(hit.point.y, 0.25f * float(i + 1), 1e-5f);
        // The ray starts at y = 6, so step 4 with its top at 1.25 is met after 4.75.
        EXPECT_NEAR(hit.distance, 6 - 0.25f * float(i + 1), 1e-5f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    }
    // Without the mask the first thing on the way is hit.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 6, 14.5f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Stack");
    // Clearing bit 3 takes out the stack's layer. The next thing down is the drop, since this call
    // does not exclude triggers.
    ASSERT_TRUE(Physics::Raycast({0, 6, 14.5f}, {0, -1, 0}, hit, kInfinity,
                                 Physics::kDefaultRaycastLayers & ~(1 << 3)));
    EXPECT_EQ(hit.collider->name(), "CashDrop");
    // With triggers ignored as well, the ray passes the drop and reaches step 4.
    ASSERT_TRUE(Physics::Raycast({0, 6, 14.5f}, {0, -1, 0}, hit, kInfinity,
                                 Physics::kDefaultRaycastLayers & ~(1 << 3),
                                 QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->name(), "4");
    // Past the last step, or short of reaching one, nothing is hit and the hit
    // record is left alone.
    EXPECT_FALSE(Physics::Raycast({0, 6, 25}, {0, -1, 0}, kInfinity, steps, hit));
    EXPECT_FALSE(Physics::Raycast({0, 6, 14.5f}, {0, -1, 0}, 1.0f, steps, hit));
    EXPECT_EQ(hit.collider->name(), "4");
}

TEST_F(QueryTest, QueriesSeeCollidersAsTheyAreNow) {
    // No physics step runs in between: moves, centre changes, disabling and
    // deactivating show at once.
    Staircase();
    GameObject& step = Find("5");
    RaycastHit hit;
    // Casts afresh on each call and writes to the shared hit, which is read only when the cast
    // succeeded. The height is printed with six decimals, hence the exact strings below.
    auto below = [&] {
        return Physics::Raycast({0, 6, 15.5f}, {0, -1, 0}, kInfinity, LayerMask::Layer(kStepsLayer),
                                hit)
                   ? hit.collider->name() + " at " + std::to_string(hit.point.y)
                   : std::string("nothing");
    };
    EXPECT_EQ(below(), "5 at 1.500000");
    // The box is 1.5 high, so its top is 2.5 + 0.75 above the object.
    step.GetComponent<BoxCollider>()->SetCenter({0, 2.5f, 0});  // top now at 3.25
    EXPECT_EQ(below(), "5 at 3.250000");
    // Steps 4 and 6 end at z = 15 and begin at z = 16, so with step 5 gone nothing else lies under
    // the ray at 15.5.
    step.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(below(), "nothing");
    step.GetComponent<BoxCollider>()->SetEnabled(true);
    step.SetActive(false);
    EXPECT_EQ(below(), "nothing");
    step.SetActive(true);
    step.transform().SetPosition({0, -10, 15.5f});
    // The changed centre is still in force: -10 + 2.5 + 0.75 = -6.75.
    EXPECT_EQ(below(), "5 at -6.750000");
}

TEST_F(QueryTest, ShapesUnderTurnedAndScaledParentsSitWhereTheTransformSays) {
    GameObject& root = Spawn("Root", {3, 1, -2});
    root.transform().SetRotation(math::Euler(0, 30, 0));
    root.transform().SetLocalScale({2, 2, 2});
    GameObject& arm = world().CreateObject("Arm", &root.transform());
    arm.transform().SetLocalPosition({1, 0.5f, 0});
    arm.transform().SetLocalRotation(math::Euler(20, 0, 10));
    std::vector<Collider*> colliders;
    for (int i = 0; i < 3; ++i) {  // siblings: the second and third reuse the parent's placement
        GameObject& part = world().CreateObject("Part" + std::to_string(i), &arm.transform());
        part.transform().SetLocalPosition({0.3f * float(i), 0, 0.2f});
        part.transform().SetLocalScale({1, 0.5f, 1});
        auto& box = part.AddComponent<BoxCollider>();
        box.SetCenter({0, 0.1f, 0});
        box.SetSize({0.4f, 0.2f, 0.3f});
        colliders.push_back(&box);
    }
    for (Collider* c : colliders) {
        SCOPED_TRACE(c->name());
        // The engine's own placement of the shape, cast against directly.
        physics::Shape expected = c->WorldShape();
        // The ray has to come down close to the centre. In the arm's units the parts are 0.3 apart
        // but 0.4 wide, so a neighbour's box begins only 0.1 away.
        Vec3 origin = expected.center + Vec3(0.01f, 5, 0.02f);
        float t;
        Vec3 n;
        // This cast against the single shape gives the reference distance and normal that the
        // query through the whole world must match.
        ASSERT_TRUE(physics::RaycastShape(expected, origin, {0, -1, 0}, kInfinity, t, n));
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(origin, {0, -1, 0}, hit));
        EXPECT_EQ(hit.collider.get(), c);
        EXPECT_NEAR(hit.distance, t, 1e-4f);
        EXPECT_NEAR(glm::distance(hit.normal, n), 0, 1e-4f);
    }
}

TEST_F(QueryTest, RaycastAllAndOverlaps) {
    Staircase();
    // At y = 0.1 the ray runs below even the lowest top, 0.25, so it enters all ten steps. The
    // results must come in order along the ray.
    auto hits = Physics::RaycastAll({0, 0.1f, 5}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 10u);
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].collider->name(), std::to_string(i));

    // The sphere sits over the border between steps 0 and 1. Step 0's top is 0.05 below its
    // centre, within the radius of 0.2, and step 1 rises to 0.5.
    auto near = Physics::OverlapSphere({0, 0.3f, 11}, 0.2f);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0]->name(), "0");
    EXPECT_EQ(near[1]->name(), "1");
    EXPECT_TRUE(Physics::OverlapSphere({0, 0.3f, 11}, 0.2f, 1 << 2).empty());
    // Unturned, the long side would reach into steps 3 and 5 too, whose tops are at 1 and 1.5.
    auto box = Physics::OverlapBox({0, 1, 14.5f}, {0.1f, 0.1f, 1.2f}, math::Euler(0, 90, 0));
    ASSERT_EQ(box.size(), 1u) << "turned, the box reaches across x, not z";
    EXPECT_EQ(box[0]->name(), "4");
}

// A wall that adds its trigger at run time and a stack whose collider moves
// inside the character every frame.
TEST_F(QueryTest, MovingACollidersCentreMovesItsTriggerVolume) {
    std::vector<std::string> log;
    GameObject& drop = Spawn("CashDrop", {0, 0, 0});
    AddBox(drop, {4, 0.2f, 4}, true);
    Listen(drop, log);
    GameObject& stack = Spawn("Stack", {0, 5, 0});
    stack.tag = "Cash";
    AddBody(stack, true);
    auto& bc = AddBox(stack, {0.5f, 0.5f, 0.5f});
    Step(2);
    EXPECT_TRUE(log.empty());
    // The object stays at y = 5; only the box drops to y = 0, into the thin volume around the
    // origin.
    bc.SetCenter({0, -5, 0});
    Step();
    EXPECT_EQ(log, std::vector<std::string>{"CashDrop enter Stack"});
}

class ContentColliderTest : public test::PhysicsTest {
protected:
    ContentColliderTest() {
        options.contentDir = dataDir() / "content";
        std::filesystem::create_directories(dataDir() / "content");
        // The base constructor has already started a world, so it is started again now that the
        // content directory is set and exists.
        Restart();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. Each call replaces the previous scene.
    void Write(const std::string& text) { std::ofstream(dataDir() / "content" / "s.json") << text; }
    // Returns the message of a ContentError, or an empty string when the load succeeds. Other
    // exceptions pass through and fail the test.
    std::string LoadError() {
        try {
            world().LoadSceneFile("s.json");
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
};

class StepsReader : public Behaviour {
public:
    LayerMask layer;
    // Registers the mask under the key "layer", so that a scene can set it as a list of layer
    // numbers.
    static void Describe(TypeInfo<StepsReader>& t) { t.field("layer", &StepsReader::layer); }
};
SR_COMPONENT(StepsReader);

TEST_F(ContentColliderTest, ContentDeclaresCollidersBodiesAndMasks) {
    Write(R"({"objects": [
      {"name": "Wall", "position": [0, 0, 5], "components": [
         {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [4.25, 1, 0.15], "isTrigger": true}]},
      {"name": "Ball", "layer": 9, "components": [
         {"type": "SphereCollider", "radius": 0.25, "enabled": false},
         {"type": "CapsuleCollider", "radius": 0.4, "height": 1.5, "direction": "Z"},
         {"type": "Rigidbody", "mass": 2, "drag": 0.5, "useGravity": false, "isKinematic": true,
          "constraints": ["FreezeRotation", "FreezePositionX"]},
         {"type": "StepsReader", "layer": [8, 9]}]}
    ]})");
    world().LoadSceneFile("s.json");
    auto* wall = Find("Wall").GetComponent<BoxCollider>();
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->isTrigger());
    EXPECT_EQ(wall->size(), Vec3(4.25f, 1, 0.15f));
    EXPECT_EQ(wall->center(), Vec3(0, 0.5f, 0));
    GameObject& ball = Find("Ball");
    EXPECT_FALSE(ball.GetComponent<SphereCollider>()->enabled());
    EXPECT_EQ(ball.GetComponent<CapsuleCollider>()->direction(), CapsuleDirection::Z);
    auto* body = ball.GetComponent<Rigidbody>();
    EXPECT_EQ(body->mass, 2);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(body->freezeRotation());
    EXPECT_TRUE(HasFlag(body->constraints, RigidbodyConstraints::FreezePositionX));
    EXPECT_FALSE(HasFlag(body->constraints, RigidbodyConstraints::FreezePositionY));
    EXPECT_EQ(ball.GetComponent<StepsReader>()->layer.value, (1 << 8) | (1 << 9));
    // Copies keep the fields.
    GameObject& copy = world().Instantiate(ball);
    EXPECT_EQ(copy.GetComponent<CapsuleCollider>()->height(), 1.5f);
    EXPECT_EQ(copy.GetComponent<Rigidbody>()->constraints, body->constraints);
    // One on the wall, two on the ball and two on its copy. The disabled spheres count too.
    EXPECT_EQ(physics().colliderCount(), 5u);
}

TEST_F(ContentColliderTest, SceneSettingsSetGravityAndIgnoredLayerPairs) {
    Write(R"({"objects": [
      {"name": "Physics", "components": [{"type": "PhysicsSettings", "gravity": [0, -20, 0],
         "ignoreLayers": [{"a": 8, "b": 9}, {"a": 3, "b": 40}]}]}
    ]})");
    world().LoadSceneFile("s.json");
    EXPECT_EQ(Physics::gravity(), Vec3(0, -20, 0));
    // Asked in the reverse order of the scene's pair, since ignoring works both ways. Layer 8 must
    // still meet itself.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 40)) << "out of range: left out";
}

TEST_F(ContentColliderTest, MistakesNameTheFieldAndWhatWasExpected) {
    // Pairs a faulty component with text its error must contain, such as the accepted names or
    // range.
    struct Case {
        const char* component;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"type": "Rigidbody", "constraints": ["FreezeSideways"]})", "FreezePositionX"},
        {R"({"type": "Rigidbody", "constraints": 99})", "0 to 63"},
        {R"({"type": "CapsuleCollider", "direction": "W"})", "X, Y, Z"},
        {R"({"type": "StepsReader", "layer": [8, 40]})", "layer from 0 to 31"},
        {R"({"type": "BoxCollider", "size": [1, 2]})", "[x, y, z]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        Write(std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}");
        std::string error = LoadError();
        // If the load wrongly succeeds, the error is empty and both searches fail.
        EXPECT_NE(error.find("s.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sr
