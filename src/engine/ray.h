#pragma once
// A ray in world space: cameras make them from screen points, physics casts them.

#include "engine/math.h"

namespace sr {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace sr
