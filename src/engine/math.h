#pragma once
// Vector maths for the game: glm types with the conventions of the world.
//
// - Left-handed, y up, +z forward, +x right. Angles in degrees at the API.
// - Euler angles apply z, then x, then y (q = qy * qx * qz) and read back in
//   0 ... 360.
// - Lerp and Slerp clamp their factor to 0 ... 1; the Unclamped forms do not.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline Vec2 Lerp(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Color Lerp(const Color& a, const Color& b, float t);

// Round half to even, as the game's "round" means.
int RoundToInt(float v);
int CeilToInt(float v);
int FloorToInt(float v);

Quat Euler(const Vec3& degrees);
Quat Euler(float x, float y, float z);
// Euler angles in degrees, each in 0 ... 360.
Vec3 ToEuler(const Quat& q);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation of rotations (the shorter way round).
Quat Nlerp(const Quat& a, const Quat& b, float t);
// Rotation whose forward axis points along `forward`; identity for a zero vector.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

float Distance(const Vec3& a, const Vec3& b);
inline float Magnitude(const Vec3& v) {
    return glm::length(v);
}

}  // namespace math
}  // namespace sr
