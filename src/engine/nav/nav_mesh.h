#pragma once
// The navigation mesh of a world, built with Recast from walkable floor boxes
// and obstacle boxes, and queried with Detour.
//
// - `NavMeshSurface` marks a box whose top face is walkable floor;
//   `NavMeshObstacle` a box nothing walks through (agents keep their radius
//   away from it). Both are boxes in their object's local space (center and
//   size), so rotated and scaled objects work.
// - One mesh per world, from every active surface and obstacle. It is built
//   on first need, and again before the next path is planned or agents move
//   after a surface or obstacle is enabled or disabled; `NavMesh::Build` and
//   `NavMeshSurface::BuildNavMesh` rebuild at once (after moving boxes, say).
//   The build settings come from the first surface in hierarchy order.
// - Paths run from the point of the mesh nearest the start to the point
//   nearest the goal; a goal that cannot be reached gives a partial path to
//   the reachable point nearest to it.

#include <memory>
#include <vector>

#include "engine/types.h"
#include "engine/world.h"

namespace sr {

class NavMeshSurface : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    // Build settings (the first surface's are used for the world's mesh).
    float agentRadius = 0.3f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;   // highest step an agent walks up
    float maxSlope = 45.0f;  // degrees
    float cellSize = 0.15f;  // horizontal resolution of the mesh
    float cellHeight = 0.05f;

    static void Describe(TypeInfo<NavMeshSurface>& type);

    // Rebuilds the world's mesh now.
    void BuildNavMesh();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class NavMeshObstacle : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    static void Describe(TypeInfo<NavMeshObstacle>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };
SR_ENUM_NAMES(NavMeshPathStatus, "PathComplete", "PathPartial", "PathInvalid");

struct NavMeshPath {
    std::vector<Vec3> corners;  // start point first, end point last
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    float Length() const;
};

struct NavMeshHit {
    Vec3 position{0, 0, 0};
    float distance = 0;
    bool hit = false;
};

class NavMeshData;  // Recast/Detour data, in nav_mesh.cpp

// The world's mesh. Agents and game code reach it through World::Service.
class NavMeshAgent;

class NavigationService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Navigation;
    NavigationService();
    ~NavigationService() override;

    void Animate(float dt) override;  // builds if needed, then moves every agent
    void SceneUnloading() override;

    // Builds from the world's active surfaces and obstacles now. Returns false
    // (and keeps no mesh) when there is no surface or nothing walkable.
    bool Build(World& world);
    // Builds if a change asked for it since the last build.
    void BuildIfDirty(World& world);
    void MarkDirty(World& world);
    bool hasMesh() const;
    int buildCount() const { return buildCount_; }

    // The point of the mesh nearest `position` within `maxDistance` (straight line).
    NavMeshHit SamplePosition(const Vec3& position, float maxDistance) const;
    // A path over the mesh; `path.status` says how it ended.
    bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const;

    // The walkable polygons as triangles, for debug drawing (3 points each).
    std::vector<Vec3> Triangles() const;

    const std::vector<NavMeshAgent*>& agents() const { return agents_; }

private:
    // Agents join and leave as they are enabled.
    friend class NavMeshAgent;
    void Register(NavMeshAgent& agent, World& world);
    void Unregister(NavMeshAgent& agent);

    std::unique_ptr<NavMeshData> data_;
    World* world_ = nullptr;
    std::vector<NavMeshAgent*> agents_;  // null: removed during a pass
    bool walking_ = false;
    bool removed_ = false;
    bool dirty_ = true;
    int buildCount_ = 0;
};

namespace NavMesh {
// Of the current world.
bool Build();
bool SamplePosition(const Vec3& position, NavMeshHit& hit, float maxDistance);
bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path);
}  // namespace NavMesh

}  // namespace sr
