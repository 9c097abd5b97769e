#pragma once
// Curves and colour gradients, as designers author them.
//
// - AnimationCurve: keyframes with in and out tangents, cubic Hermite between
//   keys, clamped to the first and last key outside them.
// - Gradient: colour keys and alpha keys (times 0 ... 1), blended linearly or
//   held ("fixed" mode), clamped outside the keys.

#include <vector>

#include "engine/math.h"

namespace sr {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys;  // sorted by time

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // 0 for a curve without keys.
    float Evaluate(float t) const;
};

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    enum class Mode { Blend, Fixed };
    std::vector<GradientColorKey> colorKeys;  // sorted by time
    std::vector<GradientAlphaKey> alphaKeys;
    Mode mode = Mode::Blend;

    // White for a gradient without keys.
    Color Evaluate(float t) const;
};

}  // namespace sr
