#pragma once
// Scene-wide physics settings as content: gravity and the layer pairs that
// neither push each other nor make trigger pairs.
//
//     {"type": "PhysicsSettings", "gravity": [0, -9.81, 0],
//      "ignoreLayers": [{"a": 8, "b": 9}]}
//
// Applied when the object is created (or first activated); they stay in force
// for the world after the object is gone.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/types.h"

namespace sr {

struct LayerPair {
    int a = 0;
    int b = 0;
    static void Describe(TypeInfo<LayerPair>& t) {
        t.field("a", &LayerPair::a).field("b", &LayerPair::b);
    }
};

class PhysicsSettings : public Component {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    Vec3 gravity{0, -9.81f, 0};
    float friction = 0.6f;
    std::vector<LayerPair> ignoreLayers;

    static void Describe(TypeInfo<PhysicsSettings>& t);

protected:
    void Awake() override;
};

}  // namespace sr
