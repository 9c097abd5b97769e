// Walking agents.
//
// - A path is planned in full when the destination is set; the agent walks
//   its corners in straight lines, so it never cuts through an obstacle.
// - The agent never walks past the point `stoppingDistance` short of the end
//   of its path; remainingDistance reaches exactly 0 at the end.
// - When game code moves the object, the agent walks on from where it was put.

#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/transform.h"

namespace sr {

namespace {
constexpr float kExternalMove = 1e-4f;  // farther than this: game code moved the object
// How far from the mesh isOnNavMesh still says yes and Warp still finds a landing point.
constexpr float kOnMeshDistance = 2.0f;
}  // namespace

void NavMeshAgent::Describe(TypeInfo<NavMeshAgent>& type) {
    type.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("radius", &NavMeshAgent::radius)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("isStopped", &NavMeshAgent::isStopped);
}
SR_COMPONENT(NavMeshAgent);

// May rebuild the mesh, and a successful rebuild replans every registered agent that has a path,
// including this one. Callers must expect path_ to change here.
NavigationService* NavMeshAgent::service() const {
    World* w = gameObject().world();
    if (!w) return nullptr;
    auto& nav = w->Service<NavigationService>();
    nav.BuildIfDirty(*w);
    return &nav;
}

void NavMeshAgent::OnEnable() {
    if (World* w = gameObject().world()) w->Service<NavigationService>().Register(*this, *w);
    // Forgets the last written position, so the agent starts from wherever its object is now.
    wrote_ = false;
}

void NavMeshAgent::OnDisable() {
    if (World* w = gameObject().world()) w->Service<NavigationService>().Unregister(*this);
    ResetPath();
}

Vec3 NavMeshAgent::FeetPosition() const {
    Vec3 p = transform().position();
    // If the object is still where the agent put it, the stored mesh position is used. This avoids
    // the rounding of adding and subtracting baseOffset, which would keep remainingDistance from
    // reaching exactly 0.
    if (wrote_ && glm::length(p - lastWritten_) <= kExternalMove) return agentPos_;
    return p - Vec3(0, baseOffset, 0);
}

bool NavMeshAgent::isOnNavMesh() const {
    NavigationService* nav = service();
    return nav && nav->SamplePosition(FeetPosition(), kOnMeshDistance).hit;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    // Stored before service() is called, so a replan triggered by a rebuild there already aims at
    // the new target.
    destination_ = target;
    NavigationService* nav = service();
    NavMeshPath path;
    if (!nav || !nav->CalculatePath(FeetPosition(), target, path)) {
        ResetPath();
        return false;
    }
    path_ = std::move(path);
    // Corner 0 is the start itself, so walking begins towards corner 1.
    nextCorner_ = 1;
    agentPos_ = path_.corners.front();
    hasPath_ = true;
    return true;
}

void NavMeshAgent::Replan() {
    if (hasPath_) SetDestination(destination_);
}

void NavMeshAgent::ResetPath() {
    path_ = NavMeshPath{};
    nextCorner_ = 1;
    hasPath_ = false;
    velocity_ = Vec3(0, 0, 0);
    currentSpeed_ = 0;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    NavigationService* nav = service();
    NavMeshHit hit = nav ? nav->SamplePosition(position, kOnMeshDistance) : NavMeshHit{};
    // A miss changes nothing: the agent keeps its place and its current path.
    if (!hit.hit) return false;
    ResetPath();
    agentPos_ = hit.position;
    lastWritten_ = hit.position + Vec3(0, baseOffset, 0);
    transform().SetPosition(lastWritten_);
    wrote_ = true;
    return true;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0;
    Vec3 at = FeetPosition();
    float d = 0;
    for (size_t i = nextCorner_; i < path_.corners.size(); ++i) {
        d += glm::length(path_.corners[i] - at);
        at = path_.corners[i];
    }
    return d;
}

void NavMeshAgent::Step(float dt) {
    // Reset first, so each early return below reports an agent standing still.
    velocity_ = Vec3(0, 0, 0);
    if (!hasPath_ || isStopped || !updatePosition || dt <= 0) {
        if (isStopped) currentSpeed_ = 0;
        return;
    }
    Vec3 pos = FeetPosition();
    float remaining = remainingDistance();
    float travel = remaining - stoppingDistance;
    if (travel <= 0) {
        currentSpeed_ = 0;
        return;
    }
    // With the default values and dt 0.1 the speed runs 0.8, 1.6, 2.4, 3.2 and is then capped at
    // 3.5.
    currentSpeed_ = acceleration > 0 ? std::min(speed, currentSpeed_ + acceleration * dt) : speed;
    travel = std::min(travel, currentSpeed_ * dt);
    const Vec3 start = pos;
    while (travel > 0 && nextCorner_ < path_.corners.size()) {
        Vec3 seg = path_.corners[nextCorner_] - pos;
        float len = glm::length(seg);
        // Distance left after a corner carries on along the next leg: with 0.5 to travel and a
        // corner 0.2 away, 0.3 goes into the next leg. Landing on the corner by assignment avoids
        // drift, and a leg of zero length is passed here rather than dividing by zero below.
        if (len <= travel) {
            pos = path_.corners[nextCorner_++];
            travel -= len;
        } else {
            pos += seg * (travel / len);
            travel = 0;
        }
    }
    velocity_ = (pos - start) / dt;
    agentPos_ = pos;
    lastWritten_ = pos + Vec3(0, baseOffset, 0);
    wrote_ = true;
    Transform& t = transform();
    t.SetPosition(lastWritten_);

    // Only the horizontal direction turns the object, so it stays upright on slopes. The length
    // test also keeps a zero vector out of normalize.
    Vec3 flat(velocity_.x, 0, velocity_.z);
    if (updateRotation && glm::length(flat) > 1e-4f) {
        Quat from = t.rotation(), to = math::LookRotation(glm::normalize(flat));
        // A quaternion and its negative are the same rotation, so abs picks the shorter turn; min
        // keeps rounding above 1 from making acos return NaN. At 120 degrees per second and dt
        // 0.1, a 90 degree turn covers 12 degrees, a Slerp fraction of about 0.13.
        float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(from, to)))));
        float maxTurn = angularSpeed * dt;
        t.SetRotation(angle <= maxTurn || angle <= 0 ? to : math::Slerp(from, to, maxTurn / angle));
    }
}

}  // namespace sr
