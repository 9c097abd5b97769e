// Navigation: agents walking around obstacles to their goals, unreachable
// goals, stopping distance, and rebuilding when obstacles change.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/services_fixture.h"

namespace sr {
namespace {

// Sets up a floor with a wall across it and checks how agents plan, walk and stop there. Surfaces
// and obstacles feed the navigation service, which rebuilds its mesh after a change, either in the
// next step or when a path is asked for. SetDestination plans at once, and the world's steps then
// move the agent along the corners. The expected lengths come from the geometry: straight from z =
// -5 to z = 5 is 10 units, and anything longer is the detour round the wall.
class NavigationTest : public test::ServicesTest {
protected:
    // A 20 x 20 floor with its top at y = 0, and a wall 8 wide across the
    // middle (x -4 ... 4, z -0.5 ... 0.5).
    NavigationTest() {
        GameObject& floor = world().CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<NavMeshSurface>().size = {20, 1, 20};
        wall = &world().CreateObject("Wall");
        wall->transform().SetPosition({0, 0.5f, 0});
        wall->AddComponent<NavMeshObstacle>().size = {8, 1, 1};
    }

    // The position is set before the component is added, so the agent starts its life at `at` and
    // not at the origin.
    NavMeshAgent& MakeAgent(const Vec3& at) {
        GameObject& g = world().CreateObject("Walker");
        g.transform().SetPosition(at);
        return g.AddComponent<NavMeshAgent>();
    }

    // Looks at the agent's centre only and ignores its radius. Touching a face does not count as
    // inside.
    static bool InsideWall(const Vec3& p) { return std::abs(p.x) < 4 && std::abs(p.z) < 0.5f; }

    GameObject* wall = nullptr;
    NavigationService& nav() { return world().Service<NavigationService>(); }
};

TEST_F(NavigationTest, AgentWalksAroundAnObstacleToItsGoal) {
    NavMeshAgent& agent = MakeAgent({0, 0, -5});
    const Vec3 goal{0, 0, 5};
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(agent.path().corners.size(), 2u);  // it has to go round the wall
    // Even brushing the wall's corners, the way round is 2 * sqrt(4^2 + 4.5^2) + 1, about 13
    // units. The value is kept to check both the progress and the walking time.
    const float planned = agent.remainingDistance();
    EXPECT_GT(planned, 10.0f);

    float last = planned;
    int frames = 0;
    // The cap of 1200 frames, 20 seconds, ends the loop for an agent that gets stuck; the checks
    // after it then fail.
    while (agent.remainingDistance() > 0 && frames++ < 60 * 20) {
        Step();
        Vec3 p = agent.transform().position();
        ASSERT_FALSE(InsideWall(p)) << "walked through the wall at " << p.x << ", " << p.z;
        // The distance left may never grow from one frame to the next, apart from float error.
        EXPECT_LE(agent.remainingDistance(), last + 1e-4f);
        last = agent.remainingDistance();
    }
    EXPECT_LT(glm::length(agent.transform().position() - goal), 0.1f);
    EXPECT_NEAR(agent.transform().position().y, 0, 1e-4f);  // on the floor, not above it
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0);
    // At 3.5 units/s (after speeding up) the walk takes about planned / 3.5 s.
    EXPECT_NEAR(frames / 60.0f, planned / agent.speed, 0.6f);
    Step(10);
    EXPECT_EQ(agent.velocity(), Vec3(0, 0, 0));
}

TEST_F(NavigationTest, AgentStopsAtItsStoppingDistanceAndWhileStopped) {
    NavMeshAgent& agent = MakeAgent({-8, 0, -8});
    agent.stoppingDistance = 1;
    ASSERT_TRUE(agent.SetDestination({-8, 0, -3}));
    RunSeconds(4);
    // The goal is 5 units away, so the agent walks 4 and halts near z = -4.
    EXPECT_NEAR(glm::length(agent.transform().position() - Vec3(-8, 0, -3)), 1.0f, 0.05f);
    EXPECT_NEAR(agent.remainingDistance(), 1.0f, 0.05f);

    agent.stoppingDistance = 0;
    // One unit is still left and the stopping distance is now 0, so only this flag holds the agent
    // back. The path is kept, and clearing the flag resumes the walk without a new SetDestination.
    agent.isStopped = true;
    Vec3 held = agent.transform().position();
    RunSeconds(1);
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_TRUE(agent.hasPath());
    agent.isStopped = false;
    RunSeconds(1);
    EXPECT_LT(glm::length(agent.transform().position() - Vec3(-8, 0, -3)), 0.1f);
}

TEST_F(NavigationTest, UnreachableGoalGivesAPartialPathToTheNearestPoint) {
    GameObject& island = world().CreateObject("Island");
    island.transform().SetPosition({13, -0.5f, 0});
    island.AddComponent<NavMeshSurface>().size = {4, 1, 4};  // x 11 ... 15, beyond a gap
    NavMeshAgent& agent = MakeAgent({5, 0, 0});
    // A partial path still counts as success here, so a caller that needs to arrive has to read
    // pathStatus as well.
    ASSERT_TRUE(agent.SetDestination({13, 0, 0}));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    RunSeconds(5);
    Vec3 p = agent.transform().position();
    EXPECT_GT(p.x, 9.0f);  // at the edge of the main floor, short of the gap
    EXPECT_LT(p.x, 10.0f);
    // The distance is measured to the end of the partial path, not to the goal, which is still
    // more than 3 units away.
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0);

    // A goal floating above the floor is reached where the floor lies below it.
    ASSERT_TRUE(agent.SetDestination({5, 1.5f, 5}));
    RunSeconds(5);
    EXPECT_LT(glm::length(agent.transform().position() - Vec3(5, 0, 5)), 0.1f);
}

TEST_F(NavigationTest, MeshFollowsObstaclesThatComeAndGo) {
    NavMeshAgent& agent = MakeAgent({0, 0, -5});
    ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
    EXPECT_GT(agent.path().corners.size(), 2u);
    // Later counts are taken relative to this one, so the number of builds during setup does not
    // matter.
    const int builds = nav().buildCount();

    wall->SetActive(false);
    // The walking agent plans again on the new mesh: straight through.
    Step();
    EXPECT_EQ(nav().buildCount(), builds + 1);
    EXPECT_EQ(agent.path().corners.size(), 2u);
    NavMeshPath path;
    ASSERT_TRUE(nav().CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_NEAR(path.Length(), 10.0f, 0.1f);

    // No step follows this change: the path query itself has to notice it and rebuild. The total
    // of two builds also shows that the query before it reused the mesh.
    wall->SetActive(true);
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_GT(path.Length(), 10.5f);
    EXPECT_EQ(nav().buildCount(), builds + 2);
}

TEST_F(NavigationTest, AgentsOffTheMeshOrWithoutOneStayPut) {
    NavMeshAgent& far = MakeAgent({100, 0, 100});
    EXPECT_FALSE(far.isOnNavMesh());
    // A start off the mesh makes the call fail and leaves no path behind.
    EXPECT_FALSE(far.SetDestination({0, 0, -5}));
    EXPECT_FALSE(far.hasPath());
    Step(10);
    EXPECT_EQ(far.transform().position(), Vec3(100, 0, 100));

    NavMeshHit hit;
    // The nearest floor point is 2 units straight below, inside a search distance of 3 but outside
    // 1.
    EXPECT_TRUE(NavMesh::SamplePosition({3, 2, -3}, hit, 3));
    EXPECT_NEAR(hit.position.y, 0, 0.1f);
    EXPECT_FALSE(NavMesh::SamplePosition({3, 2, -3}, hit, 1));

    // With all surfaces disabled there is nothing to build from, so a start that was valid before
    // now fails too.
    for (auto* s : world().FindObjectsOfType<NavMeshSurface>()) s->SetEnabled(false);
    NavMeshAgent& agent = MakeAgent({0, 0, -5});
    EXPECT_FALSE(agent.SetDestination({0, 0, 5}));
    EXPECT_FALSE(nav().hasMesh());
}

TEST_F(NavigationTest, SurfacesAndObstaclesComeFromContent) {
    // Turned by 45 degrees, the square floor reaches about 7 units from its centre along z, so
    // both ends of the walk at z = -3 and 3 lie on it.
    LoadSceneJson(R"({"objects": [
        {"name": "Store", "position": [50, 0, 0], "rotation": [0, 45, 0], "components": [
            {"type": "NavMeshSurface", "center": [0, -0.5, 0], "size": [10, 1, 10],
             "agentRadius": 0.25}]},
        {"name": "Stall", "position": [50, 0, 0], "rotation": [0, 45, 0], "components": [
            {"type": "NavMeshObstacle", "center": [0, 0.5, 0], "size": [4, 1, 1]}]},
        {"name": "Customer", "position": [50, 0, -3], "components": [
            {"type": "NavMeshAgent", "speed": 2, "stoppingDistance": 0.1}]}]})");
    auto* agent = Find("Customer").GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 2);
    ASSERT_TRUE(agent->SetDestination({50, 0, 3}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(agent->path().corners.size(), 2u);  // the rotated stall is in the way
    RunSeconds(8);
    // The agent halts its stoppingDistance of 0.1 short of the goal, which also shows that the
    // field was read from the scene.
    EXPECT_NEAR(glm::length(agent->transform().position() - Vec3(50, 0, 3)), 0.1f, 0.01f);
}

}  // namespace
}  // namespace sr
