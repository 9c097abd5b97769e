// Narrow-phase tests between boxes, spheres and capsules, and ray casts.
//
// - Every test works in world space on Shape values; nothing here knows about
//   components or the world.
// - Box against box is a separating-axis test over the 15 candidate axes; the
//   axis of least overlap gives the push-out. Face axes win ties against edge
//   axes, so a box lying on another pushes straight out of the face.
// - Boxes against round shapes go through the box's signed distance: a sphere
//   is its centre with a radius, a capsule is the point of its segment that is
//   deepest inside (the signed distance of a box is convex, so that point is
//   found by a one-dimensional search).

#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace sr::physics {

namespace {

constexpr float kEpsilon = 1e-6f;

// Signed distance from a point in box space to a box of half extents h, and
// the outward direction of the nearest surface there.
float BoxDistance(const Vec3& p, const Vec3& h, Vec3& dir) {
    Vec3 q = glm::abs(p) - h;
    if (q.x > 0 || q.y > 0 || q.z > 0) {
        Vec3 outside = p - glm::clamp(p, -h, h);
        float len = glm::length(outside);
        dir = len > kEpsilon ? outside / len : Vec3(0, 1, 0);
        return len;
    }
    // Inside: the nearest face is the one with the largest (least negative) q.
    int axis = 0;
    if (q.y > q[axis]) axis = 1;
    if (q.z > q[axis]) axis = 2;
    dir = Vec3(0);
    dir[axis] = p[axis] >= 0 ? 1.0f : -1.0f;
    return q[axis];
}

bool SphereSphere(const Vec3& ca, float ra, const Vec3& cb, float rb, Penetration& out) {
    Vec3 d = ca - cb;
    float dist2 = glm::dot(d, d);
    float r = ra + rb;
    if (dist2 >= r * r) return false;
    float dist = std::sqrt(dist2);
    out.normal = dist > kEpsilon ? d / dist : Vec3(0, 1, 0);
    out.depth = r - dist;
    return out.depth > 0;
}

// A sphere (centre in world space) against a box.
bool SphereBox(const Vec3& center, float radius, const Shape& box, Penetration& out) {
    Vec3 local = glm::transpose(box.axes) * (center - box.center);
    Vec3 dir;
    float dist = BoxDistance(local, box.half, dir);
    if (dist >= radius) return false;
    out.normal = box.axes * dir;
    out.depth = radius - dist;
    return true;
}

bool CapsuleBox(const Shape& cap, const Shape& box, Penetration& out) {
    glm::mat3 toLocal = glm::transpose(box.axes);
    Vec3 a = toLocal * (cap.SegmentA() - box.center);
    Vec3 b = toLocal * (cap.SegmentB() - box.center);
    Vec3 dir;
    auto f = [&](float t) { return BoxDistance(a + (b - a) * t, box.half, dir); };
    // Golden-section search for the deepest point of the segment.
    constexpr float kInvPhi = 0.6180339887f;
    float lo = 0, hi = 1;
    float x1 = hi - (hi - lo) * kInvPhi, x2 = lo + (hi - lo) * kInvPhi;
    float f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 32 && hi - lo > 1e-5f; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - (hi - lo) * kInvPhi;
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + (hi - lo) * kInvPhi;
            f2 = f(x2);
        }
    }
    // The ends are checked exactly: a capsule standing on a box touches with one.
    float best = 0.5f * (lo + hi), fb = f(best);
    if (float f0 = f(0); f0 <= fb) best = 0, fb = f0;
    if (float f1e = f(1); f1e < fb) best = 1, fb = f1e;
    Vec3 p = box.center + box.axes * (a + (b - a) * best);
    return SphereBox(p, cap.radius, box, out);
}

// Whether a capsule and a box meet, as CapsuleBox says, mostly without its
// search: a segment that, widened by the radius, lies wholly beyond one face
// of the box misses it, and one with an end or its middle within the radius
// meets it (the search would find a point at least as deep).
bool CapsuleBoxOverlap(const Shape& cap, const Shape& box) {
    glm::mat3 toLocal = glm::transpose(box.axes);
    Vec3 a = toLocal * (cap.SegmentA() - box.center);
    Vec3 b = toLocal * (cap.SegmentB() - box.center);
    const Vec3 reach = box.half + Vec3(cap.radius);
    const Vec3 lo = glm::min(a, b), hi = glm::max(a, b);
    for (int i = 0; i < 3; ++i)
        if (lo[i] >= reach[i] || hi[i] <= -reach[i]) return false;
    Vec3 dir;
    for (float t : {0.0f, 1.0f, 0.5f})
        if (BoxDistance(a + (b - a) * t, box.half, dir) < cap.radius) return true;
    Penetration p;
    return CapsuleBox(cap, box, p);
}

bool BoxBox(const Shape& a, const Shape& b, Penetration& out) {
    Vec3 d = a.center - b.center;
    float best = INFINITY;
    Vec3 bestAxis(0, 1, 0);
    auto test = [&](Vec3 axis, bool edge) {
        float len2 = glm::dot(axis, axis);
        if (len2 < 1e-8f) return true;  // parallel edges: covered by the face axes
        axis /= std::sqrt(len2);
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::abs(glm::dot(a.axes[i], axis));
            rb += b.half[i] * std::abs(glm::dot(b.axes[i], axis));
        }
        float dist = glm::dot(d, axis);
        float overlap = ra + rb - std::abs(dist);
        if (overlap <= 0) return false;
        // Edge axes must be clearly better to win over a face.
        float score = edge ? overlap * 1.05f + 1e-4f : overlap;
        if (score < best) {
            best = score;
            out.depth = overlap;
            bestAxis = dist >= 0 ? axis : -axis;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(a.axes[i], false)) return false;
    for (int i = 0; i < 3; ++i)
        if (!test(b.axes[i], false)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(glm::cross(a.axes[i], b.axes[j]), true)) return false;
    out.normal = bestAxis;
    return true;
}

// The yes-or-no form of BoxBox: the same 15 axes, unnormalised, no depth.
bool BoxBoxOverlap(const Shape& a, const Shape& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kEpsilon;  // parallel edges give a zero axis
        }
    Vec3 d = b.center - a.center;
    Vec3 t(glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2]));
    const Vec3& ea = a.half;
    const Vec3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) >= ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >= ra + eb[j]) return false;
    }
    // Axis a_i x b_j, for i, j in 0..2 (i1, i2 and j1, j2 are the other two).
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) >= ra + rb) return false;
        }
    }
    return true;
}

bool RaySphere(const Vec3& center, float r, const Vec3& o, const Vec3& d, float& t) {
    Vec3 m = o - center;
    float c = glm::dot(m, m) - r * r;
    if (c <= 0) return false;  // starts inside
    float b = glm::dot(m, d);
    if (b > 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}

}  // namespace

Shape Shape::Box(const Vec3& center, const glm::mat3& axes, const Vec3& half) {
    Shape s;
    s.type = ShapeType::Box;
    s.center = center;
    s.axes = axes;
    s.half = half;
    return s;
}

Shape Shape::Sphere(const Vec3& center, float radius) {
    Shape s;
    s.type = ShapeType::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

Shape Shape::Capsule(const Vec3& a, const Vec3& b, float radius) {
    Shape s;
    s.type = ShapeType::Capsule;
    s.center = (a + b) * 0.5f;
    Vec3 ab = b - a;
    float len = glm::length(ab);
    s.halfSegment = len * 0.5f;
    Vec3 axis = len > kEpsilon ? ab / len : Vec3(0, 1, 0);
    // Any orthonormal frame with the segment on column 0.
    Vec3 other = std::abs(axis.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 c1 = glm::normalize(glm::cross(axis, other));
    s.axes = glm::mat3(axis, c1, glm::cross(axis, c1));
    s.radius = radius;
    return s;
}

Aabb Shape::Bounds() const {
    switch (type) {
        case ShapeType::Box: {
            Vec3 e(0);
            for (int j = 0; j < 3; ++j) e += glm::abs(axes[j]) * half[j];
            return {center - e, center + e};
        }
        case ShapeType::Sphere:
            return {center - Vec3(radius), center + Vec3(radius)};
        case ShapeType::Capsule: {
            Vec3 a = SegmentA(), b = SegmentB();
            return {glm::min(a, b) - Vec3(radius), glm::max(a, b) + Vec3(radius)};
        }
    }
    return {};
}

Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 < kEpsilon) return a;
    float t = math::Clamp01(glm::dot(p - a, ab) / len2);
    return a + ab * t;
}

void ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, float& s,
                           float& t) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    if (a <= kEpsilon && e <= kEpsilon) {
        s = t = 0;
        return;
    }
    if (a <= kEpsilon) {
        s = 0;
        t = math::Clamp01(f / e);
        return;
    }
    float c = glm::dot(d1, r);
    if (e <= kEpsilon) {
        t = 0;
        s = math::Clamp01(-c / a);
        return;
    }
    float b = glm::dot(d1, d2);
    float denom = a * e - b * b;
    s = denom > kEpsilon ? math::Clamp01((b * f - c * e) / denom) : 0.0f;
    t = (b * s + f) / e;
    if (t < 0) {
        t = 0;
        s = math::Clamp01(-c / a);
    } else if (t > 1) {
        t = 1;
        s = math::Clamp01((b - c) / a);
    }
}

bool Penetrate(const Shape& a, const Shape& b, Penetration& out) {
    auto flipped = [&out](bool hit) {
        out.normal = -out.normal;
        return hit;
    };
    switch (a.type) {
        case ShapeType::Box:
            switch (b.type) {
                case ShapeType::Box:
                    return BoxBox(a, b, out);
                case ShapeType::Sphere:
                    return SphereBox(b.center, b.radius, a, out) && flipped(true);
                case ShapeType::Capsule:
                    return CapsuleBox(b, a, out) && flipped(true);
            }
            break;
        case ShapeType::Sphere:
            switch (b.type) {
                case ShapeType::Box:
                    return SphereBox(a.center, a.radius, b, out);
                case ShapeType::Sphere:
                    return SphereSphere(a.center, a.radius, b.center, b.radius, out);
                case ShapeType::Capsule: {
                    Vec3 p = ClosestPointOnSegment(b.SegmentA(), b.SegmentB(), a.center);
                    return SphereSphere(a.center, a.radius, p, b.radius, out);
                }
            }
            break;
        case ShapeType::Capsule:
            switch (b.type) {
                case ShapeType::Box:
                    return CapsuleBox(a, b, out);
                case ShapeType::Sphere: {
                    Vec3 p = ClosestPointOnSegment(a.SegmentA(), a.SegmentB(), b.center);
                    return SphereSphere(p, a.radius, b.center, b.radius, out);
                }
                case ShapeType::Capsule: {
                    Vec3 a0 = a.SegmentA(), a1 = a.SegmentB();
                    Vec3 b0 = b.SegmentA(), b1 = b.SegmentB();
                    float s, t;
                    ClosestSegmentSegment(a0, a1, b0, b1, s, t);
                    return SphereSphere(a0 + (a1 - a0) * s, a.radius, b0 + (b1 - b0) * t, b.radius,
                                        out);
                }
            }
            break;
    }
    return false;
}

bool Overlap(const Shape& a, const Shape& b) {
    if (a.type == ShapeType::Box && b.type == ShapeType::Box) return BoxBoxOverlap(a, b);
    if (a.type == ShapeType::Capsule && b.type == ShapeType::Box) return CapsuleBoxOverlap(a, b);
    if (a.type == ShapeType::Box && b.type == ShapeType::Capsule) return CapsuleBoxOverlap(b, a);
    Penetration p;
    return Penetrate(a, b, p);
}

bool RaycastAabb(const Aabb& box, const Vec3& origin, const Vec3& invDir, float maxDistance) {
    float tmin = 0, tmax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::isinf(invDir[i])) {  // parallel to the slab
            if (origin[i] < box.min[i] || origin[i] > box.max[i]) return false;
            continue;
        }
        float t1 = (box.min[i] - origin[i]) * invDir[i];
        float t2 = (box.max[i] - origin[i]) * invDir[i];
        tmin = std::max(tmin, std::min(t1, t2));
        tmax = std::min(tmax, std::max(t1, t2));
    }
    return tmin <= tmax;
}

bool RaycastShape(const Shape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t,
                  Vec3& normal) {
    switch (s.type) {
        case ShapeType::Box: {
            glm::mat3 toLocal = glm::transpose(s.axes);
            Vec3 o = toLocal * (origin - s.center);
            Vec3 d = toLocal * dir;
            if (std::abs(o.x) <= s.half.x && std::abs(o.y) <= s.half.y && std::abs(o.z) <= s.half.z)
                return false;
            float tmin = 0, tmax = maxDistance;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(d[i]) < kEpsilon) {
                    if (std::abs(o[i]) > s.half[i]) return false;
                    continue;
                }
                float inv = 1.0f / d[i];
                float t1 = (-s.half[i] - o[i]) * inv, t2 = (s.half[i] - o[i]) * inv;
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > tmin) {
                    tmin = t1;
                    axis = i;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            if (axis < 0) return false;
            Vec3 n(0);
            n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
            t = tmin;
            normal = s.axes * n;
            return true;
        }
        case ShapeType::Sphere: {
            if (!RaySphere(s.center, s.radius, origin, dir, t) || t > maxDistance) return false;
            normal = glm::normalize(origin + dir * t - s.center);
            return true;
        }
        case ShapeType::Capsule: {
            Vec3 a = s.SegmentA(), b = s.SegmentB();
            Vec3 onSeg = ClosestPointOnSegment(a, b, origin);
            if (glm::distance(onSeg, origin) <= s.radius) return false;
            float best = INFINITY;
            Vec3 u = s.axes[0];
            float len = s.halfSegment * 2;
            Vec3 m = origin - a;
            Vec3 md = m - u * glm::dot(m, u), dd = dir - u * glm::dot(dir, u);
            float qa = glm::dot(dd, dd);
            if (qa > kEpsilon) {
                float qb = glm::dot(md, dd), qc = glm::dot(md, md) - s.radius * s.radius;
                float disc = qb * qb - qa * qc;
                if (disc >= 0) {
                    float tc = (-qb - std::sqrt(disc)) / qa;
                    float along = glm::dot(m + dir * tc, u);
                    if (tc >= 0 && along >= 0 && along <= len) best = tc;
                }
            }
            float ts;
            if (RaySphere(a, s.radius, origin, dir, ts)) best = std::min(best, ts);
            if (RaySphere(b, s.radius, origin, dir, ts)) best = std::min(best, ts);
            if (best == INFINITY || best > maxDistance) return false;
            t = best;
            Vec3 p = origin + dir * t;
            normal = glm::normalize(p - ClosestPointOnSegment(a, b, p));
            return true;
        }
    }
    return false;
}

}  // namespace sr::physics
