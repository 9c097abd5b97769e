// Rotation and rounding helpers with the game's conventions (see math.h).

#include "engine/math.h"

#include <cmath>

namespace sr::math {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

int RoundToInt(float v) {
    return int(std::nearbyint(v));
}  // default mode: half to even
int CeilToInt(float v) {
    return int(std::ceil(v));
}
int FloorToInt(float v) {
    return int(std::floor(v));
}

Quat Euler(float x, float y, float z) {
    Quat qx = glm::angleAxis(x * kDeg, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(y * kDeg, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(z * kDeg, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}
Quat Euler(const Vec3& d) {
    return Euler(d.x, d.y, d.z);
}

Vec3 ToEuler(const Quat& qIn) {
    // Rotation matrix of q = qy * qx * qz; extract x from m[2][1] (row 1, col 2).
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float sx = -m[2][1];
    sx = Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, t);
}
Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
           a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight up or down: pick any right axis.
        x = glm::cross(Vec3(0, 0, 1), z);
        if (glm::length(x) < 1e-6f) x = Vec3(1, 0, 0);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);  // columns
    return glm::normalize(glm::quat_cast(m));
}

float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

}  // namespace sr::math
