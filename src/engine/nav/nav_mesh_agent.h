#pragma once
// An object that walks the navigation mesh to a destination.
//
// - SetDestination plans the whole path at once (pathPending is never true
//   after it returns); the agent then moves along it every frame at step 6,
//   speeding up by `acceleration` up to `speed`, turning its object toward
//   the way it walks at `angularSpeed`, and stopping once the path left is
//   no longer than `stoppingDistance`.
// - Agents do not push or avoid each other.
// - The object's own position is where the agent walks from each frame, so
//   game code may move it; `baseOffset` lifts the object above the mesh.
// - remainingDistance is the length of the path still ahead; 0 without a path.

#include "engine/nav/nav_mesh.h"

namespace sr {

class NavMeshAgent : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    float speed = 3.5f;                            // units per second
    float angularSpeed = 120.0f;                   // degrees per second
    float acceleration = 8.0f;  // units per second squared; <= 0 reaches speed at once
    float stoppingDistance = 0;
    float baseOffset = 0;
    float radius = 0.3f;  // for reference; the mesh is built for its surface's radius
    bool updatePosition = true;
    bool updateRotation = true;
    bool isStopped = false;  // holds the agent where it is, keeping its path

    static void Describe(TypeInfo<NavMeshAgent>& type);

    // Plans a path to the point; false when the agent is not on a mesh or no
    // path exists (the agent then stays where it is).
    bool SetDestination(const Vec3& target);
    void ResetPath();
    // Puts the agent (and its object) at a point of the mesh at once.
    bool Warp(const Vec3& position);

    Vec3 destination() const { return destination_; }
    float remainingDistance() const;
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    NavMeshPathStatus pathStatus() const { return path_.status; }
    const NavMeshPath& path() const { return path_; }
    Vec3 velocity() const { return velocity_; }
    bool isOnNavMesh() const;

    // Engine use (NavigationService): one frame of walking.
    void Step(float dt);
    // The mesh was rebuilt: plan the current path again.
    void Replan();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    NavigationService* service() const;
    Vec3 FeetPosition() const;

    NavMeshPath path_;
    size_t nextCorner_ = 1;
    Vec3 destination_{0, 0, 0};
    Vec3 velocity_{0, 0, 0};
    Vec3 agentPos_{0, 0, 0};     // on the mesh, where the agent last stood
    Vec3 lastWritten_{0, 0, 0};  // the object position the agent last set
    float currentSpeed_ = 0;
    bool hasPath_ = false;
    bool wrote_ = false;
};

}  // namespace sr
