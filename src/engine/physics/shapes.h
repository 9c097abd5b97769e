#pragma once
// Collision shapes in world space and the tests between them.
//
// - A Shape is a box (centre, orthonormal axes, half extents), a sphere
//   (centre, radius) or a capsule (a segment of half length `halfSegment`
//   along axis 0 around the centre, inflated by `radius`).
// - Penetrate() answers "do they overlap, and which way and how far must the
//   first shape move to stop overlapping". The normal points from the second
//   shape towards the first. Touching without depth is not an overlap.
// - RaycastShape() never reports a shape that contains the ray's origin.

#include <glm/mat3x3.hpp>

#include "engine/math.h"

namespace sr::physics {

struct Aabb {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};

    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    Aabb Inflated(float by) const { return {min - Vec3(by), max + Vec3(by)}; }
    Aabb Moved(const Vec3& d) const { return {min + d, max + d}; }
};

// A placement in world space: position, rotation and the scale along the
// rotated axes (the lossy scale: shear from scaled, turned parents is dropped).
struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};

    // A child's placement from its parent's and its own local one.
    static Pose Compose(const Pose& parent, const Vec3& localPosition, const Quat& localRotation,
                        const Vec3& localScale) {
        return {Rotate(parent.rotation, parent.scale * localPosition) + parent.position,
                Multiply(parent.rotation, localRotation), parent.scale * localScale};
    }
    Vec3 Point(const Vec3& local) const { return Rotate(rotation, scale * local) + position; }

    // q * v for a unit quaternion, spelled out so it inlines in hot loops.
    static Vec3 Rotate(const Quat& q, const Vec3& v) {
        Vec3 u(q.x, q.y, q.z);
        Vec3 t = 2.0f * glm::cross(u, v);
        return v + q.w * t + glm::cross(u, t);
    }
    // p * q, the same as glm's product.
    static Quat Multiply(const Quat& p, const Quat& q) {
        return Quat(p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
                    p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                    p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                    p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x);
    }
};

enum class ShapeType : unsigned char { Box, Sphere, Capsule };

struct Shape {
    ShapeType type = ShapeType::Box;
    Vec3 center{0, 0, 0};
    // Columns are the shape's local axes in world space (unit length). A
    // capsule's segment lies along column 0.
    glm::mat3 axes{1.0f};
    Vec3 half{0.5f, 0.5f, 0.5f};  // boxes
    float radius = 0.5f;          // spheres and capsules
    float halfSegment = 0;        // capsules

    static Shape Box(const Vec3& center, const glm::mat3& axes, const Vec3& half);
    static Shape Sphere(const Vec3& center, float radius);
    // A capsule between two end points (the centres of its end caps).
    static Shape Capsule(const Vec3& a, const Vec3& b, float radius);

    Vec3 SegmentA() const { return center - axes[0] * halfSegment; }
    Vec3 SegmentB() const { return center + axes[0] * halfSegment; }
    Aabb Bounds() const;
};

struct Penetration {
    Vec3 normal{0, 1, 0};  // from the second shape towards the first
    float depth = 0;
};

bool Penetrate(const Shape& a, const Shape& b, Penetration& out);
bool Overlap(const Shape& a, const Shape& b);

// `dir` must be unit length. On a hit, `t` is the distance along the ray.
bool RaycastShape(const Shape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t,
                  Vec3& normal);
// Slab test of a ray against a box in world axes; `t` is the entry distance.
bool RaycastAabb(const Aabb& box, const Vec3& origin, const Vec3& invDir, float maxDistance);

// Closest points between the segments p1-q1 and p2-q2: parameters s and t.
void ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, float& s,
                           float& t);
Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p);

}  // namespace sr::physics
