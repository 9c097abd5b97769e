// The Physics facade: queries and settings of the current world's physics.

#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"
#include "engine/world.h"

namespace sr {

// Reads layer masks from JSON and forwards the Physics functions to the PhysicsWorld of the
// current World. That world is looked up on each call and not kept, so queries and settings follow
// whichever world is current. Both sphere and box overlaps are turned into a shape and go through
// the same Overlap call.
void Codec<LayerMask>::read(const Json& j, LayerMask& v, LoadContext& ctx) {
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > int64_t(UINT32_MAX))
            ctx.Expected("a layer mask (a 32-bit whole number)", j);
        // Signed and unsigned spellings of the same bits agree: -1 and 4294967295 both set all 32
        // layers.
        v = LayerMask(int(uint32_t(x)));
        return;
    }
    if (!j.is_array()) ctx.Expected("a layer mask: a whole number or a list of layers 0 to 31", j);
    uint32_t mask = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope scope(ctx, i);
        if (!j[i].is_number_integer() || j[i].get<int64_t>() < 0 || j[i].get<int64_t>() > 31)
            ctx.Expected("a layer from 0 to 31", j[i]);
        // The list [0, 3] gives 1 | 8 = 9. Repeated layers change nothing, an empty list gives 0,
        // and the unsigned 1 lets layer 31 reach the top bit.
        mask |= 1u << j[i].get<int>();
    }
    v = LayerMask(int(mask));
}

namespace Physics {

namespace {
PhysicsWorld& Current() {
    return World::Current().Service<PhysicsWorld>();
}
}  // namespace

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
             RaycastHit& hit, QueryTriggers triggers) {
    return Current().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
             int layerMask, QueryTriggers triggers) {
    return Current().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                   int layerMask, QueryTriggers triggers) {
    return Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask,
                                     QueryTriggers triggers) {
    return Current().Overlap(physics::Shape::Sphere(center, radius), layerMask, triggers);
}

std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                  int layerMask, QueryTriggers triggers) {
    // A quaternion that is not of unit length would give stretched or skewed axes, so it is
    // normalized first.
    glm::mat3 axes = glm::mat3_cast(glm::normalize(rotation));
    return Current().Overlap(physics::Shape::Box(center, axes, glm::abs(halfExtents)), layerMask,
                             triggers);
}

Vec3 gravity() {
    return Current().gravity;
}
// Gravity is stored on the current world, so this does not reach a world that becomes current
// later.
void SetGravity(const Vec3& g) {
    Current().gravity = g;
}

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
    return Current().GetIgnoreLayerCollision(layer1, layer2);
}

}  // namespace Physics
}  // namespace sr
