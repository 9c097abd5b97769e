#pragma once
// Lights. A directional light shines along its object's forward axis.

#include "engine/types.h"

namespace sr {

enum class LightType { Directional, Point, Spot };
SR_ENUM_NAMES(LightType, "Directional", "Point", "Spot");

class Light : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    LightType type = LightType::Directional;
    Color color;
    float intensity = 1;
    float range = 10;      // point and spot
    float spotAngle = 30;  // degrees
    bool shadows = true;

    static void Describe(TypeInfo<Light>& type);

    Vec3 direction() const;  // world forward of the object

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sr
