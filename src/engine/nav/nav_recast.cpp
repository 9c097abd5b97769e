// The navigation mesh on the desktop's Recast/Detour libraries (see
// nav_backend.h; the browser build has nav_recast_web.cpp instead).

#ifndef __EMSCRIPTEN__

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <string>

#include "engine/log.h"
#include "engine/nav/nav_backend.h"

namespace sr::nav {

namespace {

// Frees a Recast object on every way out of BuildMesh, including the early failures. Copying is
// disabled because two owners would free it twice. The pointer may be null after a failed
// allocation, so p is tested before * is used.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* x) : p(x) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T& operator*() const { return *p; }
};

// Logs the step and returns null, so that a failing stage can end BuildMesh with a single return.
std::unique_ptr<Mesh> Fail(const char* step) {
    Debug::LogWarning(std::string("navigation mesh: ") + step + " failed; no mesh was built");
    return nullptr;
}

class DetourMesh : public Mesh {
public:
    ~DetourMesh() override {
        // The query refers to the mesh, so it goes first. Either may still be null when BuildMesh
        // gives up halfway, which Detour's free functions accept.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;

    bool Nearest(const float pos[3], const float ext[3], float out[3]) const override {
        dtPolyRef ref = 0;
        query->findNearestPoly(pos, ext, &filter, &ref, out);
        // Finding nothing is not an error to Detour; it leaves the reference at 0. The reference
        // therefore decides, and out has meaning only when this returns true.
        return ref != 0;
    }

    // Works in two stages: findPath gives the chain of polygons from start to goal, then
    // findStraightPath pulls a line tight through that chain and yields the corners. Both ends are
    // first moved onto the mesh, and the call fails if either has no polygon within ext.
    bool Path(const float from[3], const float to[3], const float ext[3],
              std::vector<float>& corners, bool& partial) const override {
        const dtNavMeshQuery& q = *query;
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        q.findNearestPoly(from, ext, &filter, &startRef, start);
        q.findNearestPoly(to, ext, &filter, &endRef, end);
        if (!startRef || !endRef) return false;

        dtPolyRef polys[kMaxPathPolys];
        int npolys = 0;
        dtStatus st =
            q.findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
        if (dtStatusFailed(st) || npolys == 0) return false;
        // findPath can succeed without reaching the goal, and then returns the chain to the
        // polygon it found nearest. A chain cut short by the buffer size also ends on another
        // polygon, so the last entry is compared as well.
        partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
        if (polys[npolys - 1] != endRef) {
            // The goal is not reachable: head for the nearest point of the last polygon.
            float closest[3];
            if (dtStatusSucceed(q.closestPointOnPoly(polys[npolys - 1], end, closest, nullptr)))
                dtVcopy(end, closest);
        }
        float points[kMaxCorners * 3];
        int ncorners = 0;
        st = q.findStraightPath(start, end, polys, npolys, points, nullptr, nullptr, &ncorners,
                                kMaxCorners);
        if (dtStatusFailed(st) || ncorners == 0) return false;
        corners.assign(points, points + ncorners * 3);
        return true;
    }

    std::vector<float> Triangles() const override {
        std::vector<float> out;
        for (int t = 0; t < mesh->getMaxTiles(); ++t) {
            const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh)->getTile(t);
            if (!tile || !tile->header) continue;
            for (int i = 0; i < tile->header->polyCount; ++i) {
                const dtPoly& p = tile->polys[i];
                // Skips off-mesh connections, which are links and have no surface to draw.
                if (p.getType() != DT_POLYTYPE_GROUND) continue;
                auto v = [&](int k) {
                    const float* f = &tile->verts[p.verts[k] * 3];
                    out.insert(out.end(), {f[0], f[1], f[2]});
                };
                // Splits the convex polygon into a fan around vertex 0: five vertices give
                // (0,1,2), (0,2,3) and (0,3,4).
                for (int k = 2; k < p.vertCount; ++k) v(0), v(k - 1), v(k);
            }
        }
        return out;
    }
};

}  // namespace

// Runs the Recast stages in their fixed order, each consuming the one before: height field,
// compact field, regions, contours, polygons, detail mesh. Detour's tile is then made from the
// last two. Any failure returns null and releases what was built so far.
std::unique_ptr<Mesh> BuildMesh(const BuildInput& in) {
    const BuildSettings& s = in.settings;
    const int nverts = int(in.verts.size() / 3), ntris = int(in.tris.size() / 3);
    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> hf(rcAllocHeightfield());
    if (!hf.p || !rcCreateHeightfield(&ctx, *hf, s.width, s.height, s.bmin, s.bmax, s.cs, s.ch))
        return Fail("the height field");
    // Everything starts out blocked. The slope test covers only the first floorTris triangles, so
    // obstacle triangles stay blocked however flat they are.
    std::vector<unsigned char> areas(size_t(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.walkableSlopeAngle, in.verts.data(), nverts, in.tris.data(),
                            in.floorTris, areas.data());
    // Floors first: where an obstacle stands on a floor, the merged span keeps
    // the obstacle's (unwalkable) top only when the obstacle comes second.
    if (!rcRasterizeTriangles(&ctx, in.verts.data(), nverts, in.tris.data(), areas.data(), ntris,
                              *hf, s.walkableClimb))
        return Fail("rasterising");
    // This filter can turn a blocked span walkable when it is within climb height of walkable
    // floor, so it runs before the two that take spans away. A low obstacle's top may become
    // walkable here; the footprints marked below block it again.
    rcFilterLowHangingWalkableObstacles(&ctx, s.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, s.walkableHeight, s.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, s.walkableHeight, *hf);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, s.walkableHeight, s.walkableClimb, *hf, *chf))
        return Fail("the compact height field");
    // Has to come before the erosion. Erosion shrinks the walkable area from every blocked edge,
    // and that is what keeps the agent radius clear around obstacles.
    for (const Footprint& f : in.footprints)
        rcMarkConvexPolyArea(&ctx, f.hull.data(), int(f.hull.size() / 3), f.ymin, f.ymax,
                             RC_NULL_AREA, *chf);
    if (!rcErodeWalkableArea(&ctx, s.walkableRadius, *chf)) return Fail("eroding");
    // The region step reads these distances, so they must be computed after the walkable area is
    // final. Its border size of 0 fits a mesh made of a single tile.
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail("the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, s.minRegionArea, s.mergeRegionArea))
        return Fail("the regions");

    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset.p || !rcBuildContours(&ctx, *chf, s.maxSimplificationError, s.maxEdgeLen, *cset))
        return Fail("the contours");
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, s.maxVertsPerPoly, *pmesh))
        return Fail("the polygons");
    // An empty result is not treated as a failed step, so it returns null without a warning.
    if (pmesh.p->npolys == 0) return nullptr;  // nothing walkable
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, s.detailSampleDist,
                                           s.detailSampleMaxError, *dmesh))
        return Fail("the detail mesh");
    // The query filter accepts only polygons carrying kWalkFlag. Without this loop the mesh would
    // build, yet no query would find a polygon.
    for (int i = 0; i < pmesh.p->npolys; ++i)
        pmesh.p->flags[i] = pmesh.p->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // Zeroed at the start, so the fields not set below, such as those for off-mesh connections,
    // mean none.
    dtNavMeshCreateParams params{};
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    // These three are in world units, unlike the cell counts given to Recast above.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = s.cs;
    params.ch = s.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) return Fail("the Detour data");

    auto mesh = std::make_unique<DetourMesh>();
    mesh->mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh takes over navData once init succeeds and frees it along
    // with itself.
    if (!mesh->mesh || dtStatusFailed(mesh->mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);
        return Fail("the Detour mesh");
    }
    mesh->query = dtAllocNavMeshQuery();
    // The second argument caps the nodes one search may use. A search that runs out can still
    // succeed with a partial path, which Path reports through partial.
    if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->mesh, 2048)))
        return Fail("the Detour query");
    mesh->filter.setIncludeFlags(kWalkFlag);
    mesh->filter.setExcludeFlags(0);
    return mesh;
}

}  // namespace sr::nav

#endif
