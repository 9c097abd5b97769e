// The navigation mesh in the browser build: the same Recast/Detour steps as
// nav_recast.cpp, run by npm's @recast-navigation/wasm through the page's
// JavaScript (web/library_stackrun.js).

#ifdef __EMSCRIPTEN__

#include <string>

#include "engine/log.h"
#include "engine/nav/nav_backend.h"

extern "C" {
// Sends navigation work to page-side functions and keeps only an integer id for each built mesh.
// BuildMesh flattens its input into plain arrays, calls the build function and wraps a positive id
// in a WebMesh. The mesh passes that id with each query and hands it to the free function in its
// destructor, so an id must belong to one WebMesh. Data crosses as raw pointers and counts, so the
// order and layout of the arrays must match what the other side reads.
int stackrun_nav_build(const float* settings, const float* verts, int nverts, const int* tris,
                       int ntris, int floorTris, const float* footprints, int footprintFloats);
void stackrun_nav_free(int id);
unsigned stackrun_nav_nearest(int id, const float* pos, const float* ext, float* out);
int stackrun_nav_path(int id, const float* from, const float* to, const float* ext, int maxPolys,
                      float* corners, int maxCorners, int* partial);
int stackrun_nav_triangles(int id, float* out);
}

namespace sr::nav {

namespace {

class WebMesh : public Mesh {
public:
    explicit WebMesh(int id) : id_(id) {}
    ~WebMesh() override { stackrun_nav_free(id_); }

    bool Nearest(const float pos[3], const float ext[3], float out[3]) const override {
        return stackrun_nav_nearest(id_, pos, ext, out) != 0;
    }
    bool Path(const float from[3], const float to[3], const float ext[3],
              std::vector<float>& corners, bool& partial) const override {
        // The callee writes through a raw pointer and cannot grow the vector, so room for
        // kMaxCorners points of three floats must exist before the call.
        corners.assign(size_t(kMaxCorners) * 3, 0.0f);
        int isPartial = 0;
        const int n = stackrun_nav_path(id_, from, to, ext, kMaxPathPolys, corners.data(),
                                        kMaxCorners, &isPartial);
        // Trims the buffer to the corners reported: 4 corners leave 12 floats, and 0 leave it
        // empty.
        corners.resize(size_t(n) * 3);
        partial = isPartial != 0;
        return n > 0;
    }
    std::vector<float> Triangles() const override {
        // The first call, with a null buffer, returns the number of floats; the second fills a
        // buffer of that size.
        std::vector<float> out(size_t(stackrun_nav_triangles(id_, nullptr)));
        if (!out.empty()) stackrun_nav_triangles(id_, out.data());
        return out;
    }

private:
    int id_;
};

}  // namespace

std::unique_ptr<Mesh> BuildMesh(const BuildInput& in) {
    const BuildSettings& s = in.settings;
    // The values carry no names and no length is passed, so each is known only by its position; a
    // new setting must not shift the others.
    const float settings[] = {s.cs,
                              s.ch,
                              s.bmin[0],
                              s.bmin[1],
                              s.bmin[2],
                              s.bmax[0],
                              s.bmax[1],
                              s.bmax[2],
                              float(s.width),
                              float(s.height),
                              s.walkableSlopeAngle,
                              float(s.walkableHeight),
                              float(s.walkableClimb),
                              float(s.walkableRadius),
                              float(s.maxEdgeLen),
                              s.maxSimplificationError,
                              float(s.minRegionArea),
                              float(s.mergeRegionArea),
                              float(s.maxVertsPerPoly),
                              s.detailSampleDist,
                              s.detailSampleMaxError,
                              s.agentHeight,
                              s.agentRadius,
                              s.maxClimb,
                              0,
                              0,
                              0,
                              0,
                              0};
    std::vector<float> footprints;
    for (const Footprint& f : in.footprints) {
        // Each record starts with its point count, so a reader can tell where the next one begins:
        // a hull of 4 points takes 3 + 12 = 15 floats.
        footprints.insert(footprints.end(), {float(f.hull.size() / 3), f.ymin, f.ymax});
        footprints.insert(footprints.end(), f.hull.begin(), f.hull.end());
    }
    // Vertices and triangles are counted in threes, but footprints by total floats, because their
    // records differ in length.
    const int id = stackrun_nav_build(settings, in.verts.data(), int(in.verts.size() / 3),
                                      in.tris.data(), int(in.tris.size() / 3), in.floorTris,
                                      footprints.data(), int(footprints.size()));
    if (id > 0) return std::make_unique<WebMesh>(id);
    // An id of 0 also returns null, but without a warning.
    if (id < 0) {
        static const char* const steps[] = {
            "the height field", "rasterising",        "the compact height field",
            "eroding",          "the distance field", "the regions",
            "the contours",     "the polygons",       "the detail mesh",
            "the Detour data",  "the Detour mesh",    "the Detour query"};
        // Maps -1 to the first name and -12 to the last; a lower id is logged as "a step".
        const int step = -id - 1;
        Debug::LogWarning(std::string("navigation mesh: ") + (step < 12 ? steps[step] : "a step") +
                          " failed; no mesh was built");
    }
    return nullptr;
}

}  // namespace sr::nav

#endif
