// Building the world's navigation mesh with Recast and answering queries with
// Detour (through nav_backend.h, whose two sides call the desktop's libraries
// or their browser build).
//
// - Input: the boxes of every active, enabled NavMeshSurface (their top faces
//   are walkable where not too steep) and NavMeshObstacle (never walkable;
//   the agent radius is kept clear around them).
// - One single-tile mesh; a failed or empty build leaves no mesh, and every
//   query then fails cleanly.
// - Rebuilt on first need after any surface or obstacle changed; agents with a
//   path plan it again on the new mesh.

#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/nav/nav_backend.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/transform.h"

namespace sr {

// ---- components --------------------------------------------------------------------

void NavMeshSurface::Describe(TypeInfo<NavMeshSurface>& type) {
    type.field("center", &NavMeshSurface::center)
        .field("size", &NavMeshSurface::size)
        .field("agentRadius", &NavMeshSurface::agentRadius)
        .field("agentHeight", &NavMeshSurface::agentHeight)
        .field("maxClimb", &NavMeshSurface::maxClimb)
        .field("maxSlope", &NavMeshSurface::maxSlope)
        .field("cellSize", &NavMeshSurface::cellSize)
        .field("cellHeight", &NavMeshSurface::cellHeight)
        .method("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
}
SR_COMPONENT(NavMeshSurface);

// Builds at once, whether or not anything is marked dirty. The result is dropped here, so a failed
// build shows only in hasMesh() being false. Without a world this does nothing.
void NavMeshSurface::BuildNavMesh() {
    if (World* w = gameObject().world()) w->Service<NavigationService>().Build(*w);
}
// Enabling only sets a flag. Ten surfaces enabled in one frame therefore cost one build, done by
// the next Animate or the next query that calls BuildIfDirty. Editing center or size on an enabled
// surface sets no flag.
void NavMeshSurface::OnEnable() {
    if (World* w = gameObject().world()) w->Service<NavigationService>().MarkDirty(*w);
}
void NavMeshSurface::OnDisable() {
    if (World* w = gameObject().world()) w->Service<NavigationService>().MarkDirty(*w);
}

void NavMeshObstacle::Describe(TypeInfo<NavMeshObstacle>& type) {
    type.field("center", &NavMeshObstacle::center).field("size", &NavMeshObstacle::size);
}
SR_COMPONENT(NavMeshObstacle);

void NavMeshObstacle::OnEnable() {
    if (World* w = gameObject().world()) w->Service<NavigationService>().MarkDirty(*w);
}
void NavMeshObstacle::OnDisable() {
    if (World* w = gameObject().world()) w->Service<NavigationService>().MarkDirty(*w);
}

// Sums the straight legs between neighbouring corners: (0,0,0), (3,0,0), (3,0,4) gives 3 + 4 = 7.
// The loop starts at 1, so an empty path or a single corner gives 0.
float NavMeshPath::Length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

// ---- Recast / Detour data ----------------------------------------------------------------

class NavMeshData {
public:
    std::unique_ptr<nav::Mesh> mesh;

    // The top faces of the floor boxes. Recast's heights sit up to a cell
    // above the floor; points handed out are put back on these faces.
    struct Top {
        std::array<Vec3, 4> quad;  // convex, in order round the face
        Vec3 normal;
    };
    std::vector<Top> tops;
    // Largest height correction GroundHeight may apply. Build replaces this value with one derived
    // from the cell height and climb.
    float maxSnap = 0.5f;

    // Looks for the top face that lies over or under p and is nearest to it in height. Only faces
    // within maxSnap count, so of two stacked floors the closer one wins. When none qualifies, p.y
    // comes back unchanged.
    float GroundHeight(const Vec3& p) const {
        float best = p.y, bestDiff = maxSnap;
        for (const Top& t : tops) {
            // A nearly vertical face has no single height at an (x, z), and the division by
            // normal.y below would blow up.
            if (std::abs(t.normal.y) < 1e-3f) continue;
            bool inside = true;
            float sign = 0;
            for (int i = 0; i < 4 && inside; ++i) {
                const Vec3& a = t.quad[size_t(i)];
                const Vec3& b = t.quad[size_t((i + 1) % 4)];
                // The 2D cross product tells which side of edge a-b the point is on. Inside a
                // convex quad the sign is the same for all four edges, whichever way round they
                // run. A value near zero means the point is on the edge line, which does not rule
                // it out.
                float c = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
                if (std::abs(c) < 1e-6f) continue;
                if (sign == 0)
                    sign = c;
                else if ((c > 0) != (sign > 0))
                    inside = false;
            }
            if (!inside) continue;
            const Vec3& a = t.quad[0];
            // Solves the plane equation through corner a for y at p's x and z. On a level face
            // both slope terms are zero and h is simply a.y.
            float h = a.y - (t.normal.x * (p.x - a.x) + t.normal.z * (p.z - a.z)) / t.normal.y;
            float diff = std::abs(h - p.y);
            if (diff <= bestDiff) best = h, bestDiff = diff;
        }
        return best;
    }
    Vec3 OnGround(const Vec3& p) const { return Vec3(p.x, GroundHeight(p), p.z); }
};

namespace {

// How far from the mesh a start or goal may be and still be projected onto it.
constexpr float kProjectHorizontal = 5.0f;
// Reach above and below the point, smaller than the horizontal reach. CalculatePath hands both to
// the backend as half extents of its search box.
constexpr float kProjectVertical = 3.0f;

// The corners of a box of an object, in world space.
std::array<Vec3, 8> BoxCorners(const Transform& t, const Vec3& center, const Vec3& size) {
    glm::mat4 m = t.localToWorldMatrix();
    std::array<Vec3, 8> out;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 3 (binary
        // 011) is thus +x, +y, -z. AddBox's face table and the top face picked in Build depend on
        // this numbering.
        Vec3 local = center + 0.5f * size * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        out[size_t(i)] = Vec3(m * glm::vec4(local, 1));
    }
    return out;
}

struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;

    // Twelve triangles, each wound so that Recast's normal points out of the box.
    void AddBox(const std::array<Vec3, 8>& c) {
        // Indices in tris are absolute, so each box starts after the vertices already stored: the
        // second box begins at 8.
        int base = int(verts.size() / 3);
        Vec3 mid{0, 0, 0};
        for (const Vec3& p : c) {
            verts.insert(verts.end(), {p.x, p.y, p.z});
            mid += p / 8.0f;
        }
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            for (int half = 0; half < 2; ++half) {
                int a = f[0], b = f[half ? 2 : 1], d = f[half ? 3 : 2];
                Vec3 pa = c[size_t(a)], pb = c[size_t(b)], pd = c[size_t(d)];
                Vec3 n = glm::cross(pb - pa, pd - pa);
                Vec3 out = (pa + pb + pd) / 3.0f - mid;
                // Compares the triangle's normal with the direction from the box's middle to the
                // triangle, and swaps two vertices if they disagree. This also copes with mirrored
                // scales, which reverse the winding. The slope test relies on it, since only
                // normals pointing up can pass as walkable.
                if (glm::dot(n, out) < 0) std::swap(b, d);
                tris.insert(tris.end(), {base + a, base + b, base + d});
            }
        }
    }
};

// 2D convex hull (x, z) of points, counter-clockwise; monotone chain.
std::vector<Vec3> FootprintHull(std::vector<Vec3> pts) {
    std::sort(pts.begin(), pts.end(),
              [](const Vec3& a, const Vec3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto cross = [](const Vec3& o, const Vec3& a, const Vec3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<Vec3> hull(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    // The second pass ends on the point the first one began with, so the repeated last entry is
    // cut off.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

}  // namespace

// ---- the service -----------------------------------------------------------------------

NavigationService::NavigationService() = default;
NavigationService::~NavigationService() = default;

bool NavigationService::hasMesh() const {
    return data_ && data_->mesh;
}

// Keeps the world as well as the flag, since Animate receives no world and can rebuild only
// through world_.
void NavigationService::MarkDirty(World& world) {
    world_ = &world;
    dirty_ = true;
}

void NavigationService::SceneUnloading() {
    data_.reset();
    dirty_ = true;
}

void NavigationService::BuildIfDirty(World& world) {
    world_ = &world;
    if (dirty_) Build(world);
}

bool NavigationService::Build(World& world) {
    world_ = &world;
    // Cleared before the work starts, for two reasons. A failed build is not retried every frame,
    // only after the next change. And the agents replanned at the end call BuildIfDirty, which
    // would otherwise start Build again from inside itself.
    dirty_ = false;
    data_.reset();
    ++buildCount_;

    std::vector<NavMeshSurface*> surfaces;
    for (NavMeshSurface* s : world.FindObjectsOfType<NavMeshSurface>())
        if (s->enabled()) surfaces.push_back(s);
    if (surfaces.empty()) return false;
    const NavMeshSurface& cfgFrom = *surfaces.front();

    Geometry floors, obstacles;
    std::vector<std::pair<std::vector<Vec3>, Vec2>> footprints;  // hull, (ymin, ymax)
    for (NavMeshSurface* s : surfaces)
        floors.AddBox(BoxCorners(s->transform(), s->center, s->size));
    for (NavMeshObstacle* o : world.FindObjectsOfType<NavMeshObstacle>()) {
        if (!o->enabled()) continue;
        auto c = BoxCorners(o->transform(), o->center, o->size);
        obstacles.AddBox(c);
        float lo = c[0].y, hi = c[0].y;
        for (const Vec3& p : c) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        footprints.push_back({FootprintHull({c.begin(), c.end()}), Vec2(lo, hi)});
    }

    // Obstacle triangles follow the floors' in one vertex list.
    Geometry all = floors;
    // The backend treats the first floorTris triangles as candidates for walking and the rest as
    // blocked, so floors must stay in front. With two surfaces and one obstacle, floorTris is 24
    // of 36 triangles and the obstacle's indices are shifted by 16.
    int floorTris = int(floors.tris.size() / 3);
    int vertOffset = int(all.verts.size() / 3);
    all.verts.insert(all.verts.end(), obstacles.verts.begin(), obstacles.verts.end());
    for (int i : obstacles.tris) all.tris.push_back(i + vertOffset);

    nav::BuildInput input;
    input.verts = all.verts;
    input.tris = all.tris;
    input.floorTris = floorTris;
    for (auto& [hull, span] : footprints) {
        nav::Footprint f;
        for (const Vec3& p : hull) f.hull.insert(f.hull.end(), {p.x, p.y, p.z});
        // Stretches the blocked range below and above the obstacle. With the default settings, an
        // obstacle from y 0 to 1 blocks surfaces from -0.4 to 3, which includes its own top.
        f.ymin = span.x - cfgFrom.maxClimb;
        f.ymax = span.y + cfgFrom.agentHeight;
        input.footprints.push_back(std::move(f));
    }
    nav::BuildSettings& cfg = input.settings;
    cfg.cs = std::max(0.01f, cfgFrom.cellSize);
    cfg.ch = std::max(0.01f, cfgFrom.cellHeight);
    for (int i = 0; i < 3; ++i) cfg.bmin[i] = cfg.bmax[i] = all.verts[size_t(i)];
    for (size_t v = 0; v < all.verts.size(); v += 3)
        for (size_t i = 0; i < 3; ++i) {
            cfg.bmin[i] = std::min(cfg.bmin[i], all.verts[v + i]);
            cfg.bmax[i] = std::max(cfg.bmax[i], all.verts[v + i]);
        }
    // Steps by 2 to widen x and z only. In y just the top is raised, by the agent's height.
    for (int i = 0; i < 3; i += 2) cfg.bmin[i] -= 1, cfg.bmax[i] += 1;
    cfg.bmax[1] += cfgFrom.agentHeight;
    auto gridSize = [&] {
        cfg.width = int((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs + 0.5f);
        cfg.height = int((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs + 0.5f);
    };
    gridSize();
    // Keep the grid to a size that builds in well under a second.
    while (double(cfg.width) * cfg.height > 4.0e6) {
        // Each round cuts the cell count to about 1/2.25. A 400 by 400 floor at 0.15 needs 2680 x
        // 2680, about 7.2 million cells, and one round to 0.225 brings it to about 3.2 million.
        // The product is taken as double so that it cannot overflow an int. This has to finish
        // before the settings below, which divide by cs.
        cfg.cs *= 1.5f;
        gridSize();
    }
    cfg.walkableSlopeAngle = cfgFrom.maxSlope;
    // Recast wants these in whole cells. Height and radius round up and climb rounds down, so
    // rounding never lets an agent through where it would not fit. The defaults give 40 cells of
    // height, 8 of climb and a radius of 2.
    cfg.walkableHeight = std::max(3, int(std::ceil(cfgFrom.agentHeight / cfg.ch)));
    cfg.walkableClimb = std::max(0, int(std::floor(cfgFrom.maxClimb / cfg.ch)));
    cfg.walkableRadius = std::max(0, int(std::ceil(cfgFrom.agentRadius / cfg.cs)));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4 * 4;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    // The same three sizes again in world units, which Detour takes instead of cells.
    cfg.agentHeight = cfgFrom.agentHeight;
    cfg.agentRadius = cfgFrom.agentRadius;
    cfg.maxClimb = cfgFrom.maxClimb;

    auto data = std::make_unique<NavMeshData>();
    data->mesh = nav::BuildMesh(input);
    if (!data->mesh) return false;
    for (NavMeshSurface* s : surfaces) {
        auto c = BoxCorners(s->transform(), s->center, s->size);
        // Corners 2, 3, 7, 6 make the face on the local +y side, in order.
        NavMeshData::Top top{{c[2], c[3], c[7], c[6]}, {}};
        // For an unrotated box this is +x cross +z, which points down, so the normal is flipped
        // below. A face without area gets a plain up vector, as a zero vector cannot be
        // normalised.
        Vec3 n = glm::cross(c[3] - c[2], c[6] - c[2]);
        top.normal = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
        if (top.normal.y < 0) top.normal = -top.normal;
        data->tops.push_back(top);
    }
    // With the defaults this is 2 * 0.05 + 0.4 = 0.5.
    data->maxSnap = 2 * cfg.ch + cfgFrom.maxClimb;
    data_ = std::move(data);

    // Must come after data_ is set, because replanning queries the new mesh. Entries are null for
    // agents that left during the current pass.
    for (NavMeshAgent* a : agents_)
        if (a) a->Replan();
    return true;
}

NavMeshHit NavigationService::SamplePosition(const Vec3& position, float maxDistance) const {
    NavMeshHit hit;
    if (!hasMesh() || maxDistance <= 0) return hit;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    float nearest[3];
    if (!data_->mesh->Nearest(&position.x, ext, nearest)) return hit;
    Vec3 p = data_->OnGround(Vec3(nearest[0], nearest[1], nearest[2]));
    float d = glm::length(p - position);
    // The backend searches a cube, whose corners are farther away than maxDistance. With a limit
    // of 2, a point offset by 1.5 on each axis is inside the cube but about 2.6 away, and is
    // refused here.
    if (d > maxDistance) return hit;
    hit.hit = true;
    hit.position = p;
    hit.distance = d;
    return hit;
}

// The path is cleared first, so after a failure it holds no corners and reads PathInvalid, never
// the previous route. Like SamplePosition, this uses the mesh as it stands; callers run
// BuildIfDirty beforehand.
bool NavigationService::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    if (!hasMesh()) return false;
    const float ext[3] = {kProjectHorizontal, kProjectVertical, kProjectHorizontal};
    std::vector<float> corners;
    bool partial = false;
    if (!data_->mesh->Path(&from.x, &to.x, ext, corners, partial)) return false;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        path.corners.push_back(data_->OnGround(Vec3(corners[i], corners[i + 1], corners[i + 2])));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

std::vector<Vec3> NavigationService::Triangles() const {
    std::vector<Vec3> out;
    if (!hasMesh()) return out;
    std::vector<float> f = data_->mesh->Triangles();
    // These keep the mesh's own heights; they are not put back on the floor faces as sampled
    // points and path corners are.
    for (size_t i = 0; i + 2 < f.size(); i += 3) out.emplace_back(f[i], f[i + 1], f[i + 2]);
    return out;
}

void NavigationService::Register(NavMeshAgent& agent, World& world) {
    world_ = &world;
    agents_.push_back(&agent);
}

void NavigationService::Unregister(NavMeshAgent& agent) {
    auto it = std::find(agents_.begin(), agents_.end(), &agent);
    if (it == agents_.end()) return;
    // While Animate is walking the list, erasing would shift later agents under its index and one
    // would miss its step. The slot is emptied instead and removed after the pass.
    if (walking_) {
        *it = nullptr;
        removed_ = true;
    } else {
        agents_.erase(it);
    }
}

void NavigationService::Animate(float dt) {
    if (world_) BuildIfDirty(*world_);
    if (agents_.empty()) return;
    walking_ = true;
    // The count is fixed up front, so an agent that registers during the pass first steps next
    // frame. Access by index stays valid even if that registration reallocates the vector.
    const size_t n = agents_.size();
    for (size_t i = 0; i < n; ++i)
        if (NavMeshAgent* a = agents_[i]) a->Step(dt);
    walking_ = false;
    if (removed_) {
        agents_.erase(std::remove(agents_.begin(), agents_.end(), nullptr), agents_.end());
        removed_ = false;
    }
}

// ---- facade -----------------------------------------------------------------------------

namespace NavMesh {
bool Build() {
    World& w = World::Current();
    return w.Service<NavigationService>().Build(w);
}
bool SamplePosition(const Vec3& position, NavMeshHit& hit, float maxDistance) {
    World& w = World::Current();
    auto& nav = w.Service<NavigationService>();
    nav.BuildIfDirty(w);
    hit = nav.SamplePosition(position, maxDistance);
    return hit.hit;
}
// Rebuilds first if something changed, so game code querying right after enabling an obstacle
// already gets a path around it.
bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) {
    World& w = World::Current();
    auto& nav = w.Service<NavigationService>();
    nav.BuildIfDirty(w);
    return nav.CalculatePath(from, to, path);
}
}  // namespace NavMesh

}  // namespace sr
