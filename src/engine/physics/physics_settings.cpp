// Scene-wide physics settings (see physics_settings.h).

#include "engine/physics/physics_settings.h"

#include "engine/device.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/world.h"

namespace sr {

// Loaded values reach the world's PhysicsWorld only through Awake, which copies them, so later
// changes to these fields don't affect the simulation.
void PhysicsSettings::Describe(TypeInfo<PhysicsSettings>& t) {
    t.field("gravity", &PhysicsSettings::gravity)
        .field("friction", &PhysicsSettings::friction)
        .field("ignoreLayers", &PhysicsSettings::ignoreLayers);
}

// When several wake in one world, the last sets gravity and friction, while ignored pairs add up.
void PhysicsSettings::Awake() {
    World* w = gameObject().world();
    if (!w) return;
    PhysicsWorld& physics = w->Service<PhysicsWorld>();
    physics.gravity = gravity;
    physics.friction = friction;
    for (const LayerPair& p : ignoreLayers) {
        // IgnoreLayerCollision asserts on such layers, so a bad pair is dropped here and the rest
        // still apply.
        if (p.a < 0 || p.a > 31 || p.b < 0 || p.b > 31) {
            Debug::LogWarning("PhysicsSettings on \"" + gameObject().Path() +
                              "\": layers are 0 to 31, ignoring the pair " + std::to_string(p.a) +
                              ", " + std::to_string(p.b));
            continue;
        }
        // Order is irrelevant: 8, 9 sets bit 9 for layer 8 and bit 8 for layer 9.
        physics.IgnoreLayerCollision(p.a, p.b);
    }
}

SR_COMPONENT(PhysicsSettings);

}  // namespace sr
