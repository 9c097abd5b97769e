// Lights register with the RenderService while enabled on an active object.

#include "engine/render/light.h"

#include "engine/render/render_settings.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace sr {

void Light::Describe(TypeInfo<Light>& type) {
    // The field is registered as "lightType" although the member is `type`.
    type.field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows);
}
SR_COMPONENT(Light);

Vec3 Light::direction() const {
    return transform().forward();
}

void Light::OnEnable() {
    // The service stores a raw pointer and does not look for duplicates, so each enable needs its
    // matching disable before the light is destroyed. Without a world nothing is registered.
    if (World* w = gameObject().world()) w->Service<RenderService>().Add(*this);
}
void Light::OnDisable() {
    if (World* w = gameObject().world()) w->Service<RenderService>().Remove(*this);
}

}  // namespace sr
