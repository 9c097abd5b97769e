// Curves and gradients (see curve.h).

#include "engine/curve.h"

#include <algorithm>

namespace sr {

// Finds the two keys around a time and mixes them into a number or a colour. The curve constructor
// sorts, and the factories go through it, so Evaluate can use a binary search; keys put straight
// into the public vector must already be in time order. Gradient never sorts its two lists.
AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {
    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal slopes at both ends make the cubic a straight line: from (0, 0) to (2, 4) the slope is
    // 2, and time 1 gives 2. Equal times get slope 0 instead of a division by zero.
    float s = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, s, s}, {t1, v1, s, s}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The clamps above leave t strictly between the end times, so the first later key exists and
    // has a key before it.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time; dt rescales them to s, which runs from 0 to 1.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Color Gradient::Evaluate(float t) const {
    Color c{1, 1, 1, 1};
    auto sample = [&](auto& keysList, auto get, auto lerp) {
        using V = decltype(get(keysList.front()));
        if (t <= keysList.front().time) return get(keysList.front());
        if (t >= keysList.back().time) return get(keysList.back());
        for (size_t i = 1; i < keysList.size(); ++i) {
            if (t <= keysList[i].time) {
                auto& a = keysList[i - 1];
                auto& b = keysList[i];
                // Fixed takes the later key: with keys at 0 and 1, time 0.3 gives the value of the
                // key at 1.
                if (mode == Mode::Fixed) return V(get(b));
                float span = b.time - a.time;
                float f = span > 0 ? (t - a.time) / span : 1;
                return V(lerp(get(a), get(b), f));
            }
        }
        return get(keysList.back());
    };
    if (!colorKeys.empty()) {
        Color k = sample(
            colorKeys, [](const GradientColorKey& k) { return k.color; },
            [](const Color& a, const Color& b, float f) { return math::Lerp(a, b, f); });
        c.r = k.r;
        c.g = k.g;
        c.b = k.b;
        c.a = k.a;
    }
    if (!alphaKeys.empty()) {
        // Alpha keys, when there are any, replace the alpha that came with the colour keys.
        c.a = sample(
            alphaKeys, [](const GradientAlphaKey& k) { return k.alpha; },
            [](float a, float b, float f) { return a + (b - a) * f; });
    }
    return c;
}

}  // namespace sr
