#pragma once
// The Recast/Detour side of the navigation service: builds one single-tile
// mesh from triangles and answers the queries the service asks.
//
// - nav_recast.cpp calls the desktop's Recast/Detour libraries;
//   nav_recast_web.cpp calls the browser build of the same libraries
//   (npm's @recast-navigation/wasm) through JavaScript. Both run the same
//   steps with the same settings, so both builds walk the same paths.
// - A failed or empty build gives no mesh (null) and logs which step failed.

#include <memory>
#include <vector>

namespace sr::nav {

struct BuildSettings {
    float cs = 0.15f, ch = 0.05f;  // cell size and height
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    int width = 0, height = 0;  // grid cells
    float walkableSlopeAngle = 45;
    int walkableHeight = 3, walkableClimb = 0, walkableRadius = 0;  // in cells
    int maxEdgeLen = 0;
    float maxSimplificationError = 1.3f;
    int minRegionArea = 16, mergeRegionArea = 400;
    int maxVertsPerPoly = 6;
    float detailSampleDist = 0.9f, detailSampleMaxError = 0.05f;
    // In world units, for Detour.
    float agentHeight = 2, agentRadius = 0.3f, maxClimb = 0.4f;
};

// A convex footprint (x, y, z points; y unused) never walked between two heights.
struct Footprint {
    std::vector<float> hull;
    float ymin = 0, ymax = 0;
};

struct BuildInput {
    std::vector<float> verts;  // x, y, z
    std::vector<int> tris;     // floors' first, then obstacles'
    int floorTris = 0;         // the first floorTris triangles may be walkable
    std::vector<Footprint> footprints;
    BuildSettings settings;
};

// The built mesh and its query.
class Mesh {
public:
    virtual ~Mesh() = default;
    // The point of the mesh nearest `pos` within the box of half extents `ext`.
    virtual bool Nearest(const float pos[3], const float ext[3], float out[3]) const = 0;
    // Corners of a path from the point nearest `from` to the one nearest `to`
    // (each within `ext`); a goal that cannot be reached ends the path at the
    // reachable point nearest to it, with `partial` set.
    virtual bool Path(const float from[3], const float to[3], const float ext[3],
                      std::vector<float>& corners, bool& partial) const = 0;
    // The walkable polygons as triangles (9 floats each).
    virtual std::vector<float> Triangles() const = 0;
};

std::unique_ptr<Mesh> BuildMesh(const BuildInput& input);

// Limits of one query.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr unsigned short kWalkFlag = 1;

}  // namespace sr::nav
