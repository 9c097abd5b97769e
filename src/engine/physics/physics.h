#pragma once
// Physics for game code: rigid bodies, colliders, ray casts and overlap
// queries against the current world.
//
//     RaycastHit hit;
//     if (Physics::Raycast(origin, Vec3(0, -1, 0), hit, kInfinity, stepsLayer))
//         lastStep = hit.collider->name();

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/types.h"

namespace sr {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Which layers a query or a component looks at: bit n stands for layer n.
struct LayerMask {
    int value = -1;  // every layer

    LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }
    static constexpr LayerMask Layer(int layer) { return LayerMask(int(1u << layer)); }
    bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (uint32_t(value) >> layer) & 1u;
    }
};

// Content: the mask as a whole number, or a list of layer numbers [8, 9].
template <>
struct Codec<LayerMask> {
    static void read(const Json& j, LayerMask& v, LoadContext& ctx);
    static void copy(LayerMask& d, const LayerMask& s, CloneContext&) { d = s; }
    static Json write(const LayerMask& v) { return v.value; }
};

// Whether queries report trigger colliders.
enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Ref<Collider> collider;

    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

namespace Physics {

// Every layer but 2 ("ignore ray casts").
inline constexpr int kDefaultRaycastLayers = ~(1 << 2);
inline constexpr int kAllLayers = -1;

// The nearest collider on the ray within `maxDistance`, on a layer in
// `layerMask`. A collider that contains the origin is not hit.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
             RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Collide);
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
             QueryTriggers triggers = QueryTriggers::Collide);
// Every collider on the ray, nearest first.
std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                   float maxDistance = kInfinity,
                                   int layerMask = kDefaultRaycastLayers,
                                   QueryTriggers triggers = QueryTriggers::Collide);

// Colliders overlapping a sphere or a box, in the order they joined the world.
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                  const Quat& rotation = Quat(1, 0, 0, 0),
                                  int layerMask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Collide);

Vec3 gravity();
void SetGravity(const Vec3& g);
// Layers that neither push each other nor make trigger pairs.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);

}  // namespace Physics
}  // namespace sr
