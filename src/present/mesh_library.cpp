// The procedural mesh library.
//
// - Each mesh is built once, on first use, and kept for the process.
// - Faces are flat shaded: every triangle has its own vertices and normal.
// - Triangles are counter-clockwise on screen seen from outside: with the
//   world's left-handed axes that is when cross(b - a, c - a) points inward.

#include "present/mesh_library.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <map>

namespace sr::present {

namespace {
// Builds meshes out of a few solids and hands them out by name. Each factory fills a MeshBuilder,
// whose shapes all end in Triangle, the single place that fixes winding and normals; Finish then
// adds the bounds and gives the data away. A requested name is normalized, matched against the
// catalogue and then the aliases, and its factory runs the first time the mesh is needed. The
// lookup maps are shared and have no lock, so calls must not overlap between threads.
constexpr float kPi = 3.14159265358979f;

// Splits 0xRRGGBB into 0 ... 1 parts: 0xffb13b gives 255, 177 and 59, so about (1, 0.69, 0.23).
Vec3 Rgb(int hex) {
    return Vec3(float((hex >> 16) & 255) / 255.f, float((hex >> 8) & 255) / 255.f,
                float(hex & 255) / 255.f);
}
}  // namespace

// `outward` only has to point roughly away from the solid, since just the sign of the dot product
// counts; callers may therefore list corners in either direction. Example: a = (0,0,0), b =
// (1,0,0), c = (0,0,1) has the cross product (0,-1,0). With outward up, the dot product is -1, the
// order stays, and the stored normal is (0,1,0).
void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Vec3 color) {
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // The length is twice the triangle's area. Collapsed triangles are dropped, which also keeps
    // the division below away from zero.
    if (len < 1e-12f) return;
    if (glm::dot(n, outward) > 0) {
        // Swapping two corners reverses the cross product, so `n` is negated to match without
        // computing it again.
        std::swap(b, c);
        n = -n;
    }
    Vec3 normal = -n / len;
    // Taken before the pushes, so it is the index of this triangle's first vertex.
    auto base = uint32_t(data_.vertices.size());
    data_.vertices.push_back({a, normal, color});
    data_.vertices.push_back({b, normal, color});
    data_.vertices.push_back({c, normal, color});
    data_.indices.insert(data_.indices.end(), {base, base + 1, base + 2});
}

// The corners must run around the edge, as the quad is split along a-c; a crossed order would fold
// it. If the four are not in one plane, each half gets its own normal.
void MeshBuilder::QuadFace(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Vec3 color) {
    Triangle(a, b, c, outward, color);
    Triangle(a, c, d, outward, color);
}

// `size` holds full edge lengths and the rotation turns the box about its own center. The outward
// hints are rotated along with the corners; unrotated ones could make Triangle flip faces inward.
void MeshBuilder::Box(Vec3 center, Vec3 size, Vec3 color, const Quat& rotation) {
    Vec3 h = size * 0.5f;
    auto P = [&](float x, float y, float z) { return center + rotation * Vec3(x, y, z); };
    auto N = [&](Vec3 n) { return rotation * n; };
    QuadFace(P(-h.x, h.y, -h.z), P(h.x, h.y, -h.z), P(h.x, h.y, h.z), P(-h.x, h.y, h.z),
             N({0, 1, 0}), color);
    // The underside is darkened in the vertex colour itself, as in Cylinder and Cone.
    QuadFace(P(-h.x, -h.y, -h.z), P(h.x, -h.y, -h.z), P(h.x, -h.y, h.z), P(-h.x, -h.y, h.z),
             N({0, -1, 0}), color * 0.8f);
    QuadFace(P(-h.x, -h.y, h.z), P(h.x, -h.y, h.z), P(h.x, h.y, h.z), P(-h.x, h.y, h.z),
             N({0, 0, 1}), color);
    QuadFace(P(-h.x, -h.y, -h.z), P(h.x, -h.y, -h.z), P(h.x, h.y, -h.z), P(-h.x, h.y, -h.z),
             N({0, 0, -1}), color);
    QuadFace(P(h.x, -h.y, -h.z), P(h.x, h.y, -h.z), P(h.x, h.y, h.z), P(h.x, -h.y, h.z),
             N({1, 0, 0}), color);
    QuadFace(P(-h.x, -h.y, -h.z), P(-h.x, h.y, -h.z), P(-h.x, h.y, h.z), P(-h.x, -h.y, h.z),
             N({-1, 0, 0}), color);
}

// The body takes 95% of the height and is lowered so that its bottom stays in place. For a height
// of 1 it spans -0.5 ... 0.45, and the coloured lid lies at 0.5, clear of the body's own top face,
// so the two cannot flicker against each other.
void MeshBuilder::TopBox(Vec3 center, Vec3 size, Vec3 side, Vec3 top) {
    Vec3 h = size * 0.5f;
    Box(center - Vec3(0, h.y * 0.05f, 0), Vec3(size.x, size.y * 0.95f, size.z), side);
    QuadFace(center + Vec3(-h.x, h.y, -h.z), center + Vec3(h.x, h.y, -h.z),
             center + Vec3(h.x, h.y, h.z), center + Vec3(-h.x, h.y, h.z), {0, 1, 0}, top);
}

// `base` is the center of the bottom disc, and the shape grows upward from it. It takes at least 3
// segments: with 2, opposite points cancel out and the side direction cannot be normalized.
void MeshBuilder::Cylinder(Vec3 base, float radius, float height, int segments, Vec3 color,
                           Vec3 topColor) {
    Vec3 top = base + Vec3(0, height, 0);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * float(i) / float(segments);
        float a1 = 2 * kPi * float(i + 1) / float(segments);
        Vec3 d0(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        Vec3 d1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        // The direction through the middle of the side panel serves as its outward hint.
        Vec3 mid = glm::normalize(d0 + d1);
        QuadFace(base + d0, base + d1, top + d1, top + d0, mid, color);
        Triangle(top, top + d0, top + d1, {0, 1, 0}, topColor);
        Triangle(base, base + d0, base + d1, {0, -1, 0}, color * 0.8f);
    }
}

void MeshBuilder::Cone(Vec3 base, float radius, float height, int segments, Vec3 color) {
    Vec3 tip = base + Vec3(0, height, 0);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * float(i) / float(segments);
        float a1 = 2 * kPi * float(i + 1) / float(segments);
        Vec3 d0(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        Vec3 d1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        // The side of a cone leans upward by radius / height: a radius of 0.5 and a height of 1
        // give 0.5. The lower limit on the height keeps a flat cone from dividing by zero.
        Vec3 out = glm::normalize(d0 + d1) + Vec3(0, radius / std::max(height, 1e-3f), 0);
        Triangle(base + d0, base + d1, tip, out, color);
        Triangle(base, base + d0, base + d1, {0, -1, 0}, color * 0.8f);
    }
}

// Points are computed on a unit sphere and scaled by `radii` afterwards, so unequal radii give an
// ellipsoid. It needs at least 2 rings to enclose any volume.
void MeshBuilder::Sphere(Vec3 center, Vec3 radii, int rings, int segments, Vec3 color) {
    auto P = [&](int r, int s) {
        // Ring 0 is the top pole and ring `rings` the bottom one; `theta` runs down between them.
        float theta = kPi * float(r) / float(rings);
        float phi = 2 * kPi * float(s) / float(segments);
        return Vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                    std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vec3 a = P(r, s), b = P(r, s + 1), c = P(r + 1, s + 1), d = P(r + 1, s);
            Vec3 out = glm::normalize(a + b + c + d);
            Vec3 A = center + a * radii, B = center + b * radii, C = center + c * radii,
                 D = center + d * radii;
            // At the top pole A and B are the same point, and at the bottom pole C and D are, so
            // one triangle covers the patch there and a quad covers it elsewhere.
            if (r == 0)
                Triangle(A, C, D, out, color);
            else if (r == rings - 1)
                Triangle(A, B, C, out, color);
            else
                QuadFace(A, B, C, D, out, color);
        }
}

// The ring lies flat, around the y axis. `u` walks around the ring and `v` around the tube, and
// `radius` reaches to the middle of the tube, so the outer edge is at radius + tube.
void MeshBuilder::Torus(Vec3 center, float radius, float tube, int segments, int sides,
                        Vec3 color) {
    auto P = [&](int i, int j, Vec3* ringCenter) {
        float u = 2 * kPi * float(i) / float(segments);
        float v = 2 * kPi * float(j) / float(sides);
        Vec3 dir(std::cos(u), 0, std::sin(u));
        if (ringCenter) *ringCenter = center + dir * radius;
        return center + dir * (radius + tube * std::cos(v)) + Vec3(0, tube * std::sin(v), 0);
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            Vec3 rc0, rc1;
            Vec3 a = P(i, j, &rc0), b = P(i + 1, j, &rc1), c = P(i + 1, j + 1, nullptr),
                 d = P(i, j + 1, nullptr);
            // Outward is measured from the middle of the tube, not of the ring; on the inner half
            // of the ring a face points toward the ring's center.
            Vec3 out = (a + b + c + d) * 0.25f - (rc0 + rc1) * 0.5f;
            QuadFace(a, b, c, d, out, color);
        }
}

// A flat piece of a ring, facing up at height `y` above the center, with no sides or underside.
// Its arcs are straight chords between the angles `a0` and `a1`, given in radians, so a full
// circle takes several wedges.
void MeshBuilder::Wedge(Vec3 center, float inner, float outer, float a0, float a1, float y,
                        Vec3 color) {
    Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    Vec3 c = center + Vec3(0, y, 0);
    QuadFace(c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner, {0, 1, 0}, color);
}

// Moves the data out, so the builder is used up afterwards.
MeshData MeshBuilder::Finish() {
    if (!data_.vertices.empty()) {
        // Starting from a real vertex and not from zero keeps the origin out of the bounds of a
        // mesh that does not touch it. An empty mesh keeps its default bounds.
        data_.boundsMin = data_.boundsMax = data_.vertices[0].position;
        for (auto& v : data_.vertices) {
            data_.boundsMin = glm::min(data_.boundsMin, v.position);
            data_.boundsMax = glm::max(data_.boundsMax, v.position);
        }
    }
    return std::move(data_);
}

namespace {

const Vec3 kWhite(1, 1, 1);

// ---- plain shapes ---------------------------------------------------------------

MeshData Cube() {
    MeshBuilder b;
    b.Box({0, 0, 0}, {1, 1, 1}, kWhite);
    return b.Finish();
}

MeshData SphereMesh() {
    MeshBuilder b;
    b.Sphere({0, 0, 0}, Vec3(0.5f), 8, 12, kWhite);
    return b.Finish();
}

// 2 units tall, from y = -1 to 1, and 1 across.
MeshData CylinderMesh() {
    MeshBuilder b;
    b.Cylinder({0, -1, 0}, 0.5f, 2, 14, kWhite, kWhite);
    return b.Finish();
}

// The tube spans -0.5 ... 0.5 and the spheres add 0.5 at each end, for 2 units in all. Tube and
// spheres share 14 segments so their edges line up; a different count on one of them would leave
// small steps at the seam.
MeshData CapsuleMesh() {
    MeshBuilder b;
    b.Cylinder({0, -0.5f, 0}, 0.5f, 1, 14, kWhite, kWhite);
    b.Sphere({0, 0.5f, 0}, Vec3(0.5f), 6, 14, kWhite);
    b.Sphere({0, -0.5f, 0}, Vec3(0.5f), 6, 14, kWhite);
    return b.Finish();
}

MeshData ConeMesh() {
    MeshBuilder b;
    b.Cone({0, -0.5f, 0}, 0.5f, 1, 14, kWhite);
    return b.Finish();
}

// 10 x 10 units and visible from above only.
MeshData PlaneMesh() {
    MeshBuilder b;
    b.QuadFace({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0}, kWhite);
    return b.Finish();
}

// One-sided, facing -z.
MeshData QuadMesh() {
    MeshBuilder b;
    b.QuadFace({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1},
               kWhite);
    return b.Finish();
}

// ---- the track --------------------------------------------------------------------

// One unit of road: top at y = 0, x and z in -0.5 ... 0.5, with white kerbs;
// scaled along z by the level (nothing on it stretches visibly).
MeshData Track() {
    MeshBuilder b;
    Vec3 road = Rgb(0xc3ceda), side = Rgb(0x55657a), kerb = Rgb(0xffffff), lip = Rgb(0xffb13b);
    // A deck with a deep side, so the road reads as a causeway above the world.
    b.Box({0, -0.4f, 0}, {1, 0.8f, 1}, side);
    // The road is raised 0.001 above the deck's top at y = 0 so the two surfaces do not flicker.
    // It ends at x = 0.44 on either side, where the kerbs begin: 0.47 less half their width of
    // 0.06.
    b.QuadFace({-0.44f, 0.001f, -0.5f}, {0.44f, 0.001f, -0.5f}, {0.44f, 0.001f, 0.5f},
               {-0.44f, 0.001f, 0.5f}, {0, 1, 0}, road);
    for (float x : {-0.47f, 0.47f}) {
        b.Box({x, 0.025f, 0}, {0.06f, 0.05f, 1}, kerb);
        b.Box({x * 1.02f, -0.06f, 0}, {0.03f, 0.12f, 1}, lip);
    }
    return b.Finish();
}

MeshData Ground() {
    MeshBuilder b;
    b.QuadFace({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0},
               Rgb(0x8fd17a));
    return b.Finish();
}

// ---- cash ------------------------------------------------------------------------------

// A banknote lying flat: 0.5 x 0.04 x 0.25, long side along x.
MeshData Bill() {
    MeshBuilder b;
    Vec3 paper = Rgb(0x56b35a), band = Rgb(0x9ee39a), seal = Rgb(0x2f7d3a);
    b.Box({0, 0, 0}, {0.5f, 0.04f, 0.25f}, paper);
    // The paper's top is at 0.02, the band at 0.0205 and the seal at 0.021; each layer needs its
    // own height to stay visible over the one below.
    b.QuadFace({-0.17f, 0.0205f, -0.11f}, {0.17f, 0.0205f, -0.11f}, {0.17f, 0.0205f, 0.11f},
               {-0.17f, 0.0205f, 0.11f}, {0, 1, 0}, band);
    b.QuadFace({-0.05f, 0.021f, -0.06f}, {0.05f, 0.021f, -0.06f}, {0.05f, 0.021f, 0.06f},
               {-0.05f, 0.021f, 0.06f}, {0, 1, 0}, seal);
    return b.Finish();
}

// The disc is 0.1 thick, centered on y = 0. The raised ring sits on the upper face alone, so the
// two faces can be told apart.
MeshData CoinMesh() {
    MeshBuilder b;
    b.Cylinder({0, -0.05f, 0}, 0.5f, 0.1f, 18, Rgb(0xe0a526), Rgb(0xffd54a));
    b.Torus({0, 0.05f, 0}, 0.38f, 0.03f, 18, 4, Rgb(0xe0a526));
    return b.Finish();
}

// Eight points at y = 0.1 form the girdle, joined to a tip at 0.45 above and one at -0.5 below.
// Alternating brightness makes neighbouring facets stand out under flat light.
MeshData Gem() {
    MeshBuilder b;
    Vec3 c = Rgb(0x4fd1ff);
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        float a0 = 2 * kPi * float(i) / n, a1 = 2 * kPi * float(i + 1) / n;
        Vec3 p0(std::cos(a0) * 0.5f, 0.1f, std::sin(a0) * 0.5f);
        Vec3 p1(std::cos(a1) * 0.5f, 0.1f, std::sin(a1) * 0.5f);
        Vec3 out = glm::normalize(p0 + p1);
        // The outward hint mixes the sideways direction with up for the crown, and with down for
        // the lower half.
        b.Triangle(p0, p1, {0, 0.45f, 0}, out + Vec3(0, 1, 0), c * (i % 2 ? 1.0f : 0.85f));
        b.Triangle(p0, p1, {0, -0.5f, 0}, out - Vec3(0, 0.5f, 0), c * (i % 2 ? 0.8f : 0.7f));
    }
    return b.Finish();
}

// ---- walls ----------------------------------------------------------------------------

// A gate panel: 1 x 1 x 0.05, coloured by its material (often see-through).
MeshData Panel() {
    MeshBuilder b;
    b.Box({0, 0, 0}, {1, 1, 0.05f}, kWhite);
    return b.Finish();
}

// Posts and a top beam of a gate 1 unit wide and 1 tall, base at y = 0.
MeshData WallFrame() {
    MeshBuilder b;
    Vec3 post = Rgb(0xffffff), beam = Rgb(0xf2f2f2);
    b.Box({-0.5f, 0.5f, 0}, {0.06f, 1, 0.08f}, post);
    b.Box({0.5f, 0.5f, 0}, {0.06f, 1, 0.08f}, post);
    // The thinner middle post divides the gate into two openings.
    b.Box({0, 0.5f, 0}, {0.03f, 1, 0.06f}, post);
    // At 1.06 wide, the beam ends flush with the outer faces of the side posts, which reach 0.53
    // from the middle.
    b.Box({0, 1.02f, 0}, {1.06f, 0.06f, 0.1f}, beam);
    return b.Finish();
}

// ---- gambling objects ----------------------------------------------------------------

MeshData Roulette() {
    MeshBuilder b;
    b.Cylinder({0, 0, 0}, 0.5f, 0.12f, 24, Rgb(0x7a4a22), Rgb(0x5c3518));
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        float a0 = 2 * kPi * float(i) / n, a1 = 2 * kPi * float(i + 1) / n;
        // Pocket 0 is green, odd ones are red and the other even ones black. With 12 pockets the
        // last is red and meets the green one, so no two neighbours share a colour.
        Vec3 col = i == 0 ? Rgb(0x2bb24c) : (i % 2 ? Rgb(0xd93030) : Rgb(0x222222));
        // The disc's top is at 0.12, so the pockets at 0.121 and the gold rim at 0.1215 lie just
        // above it. The pockets start at 0.18, the radius of the hub added below.
        b.Wedge({0, 0, 0}, 0.18f, 0.44f, a0, a1, 0.121f, col);
        b.Wedge({0, 0, 0}, 0.44f, 0.47f, a0, a1, 0.1215f, Rgb(0xf5d36b));
    }
    b.Cylinder({0, 0.12f, 0}, 0.18f, 0.02f, 12, Rgb(0xc99a3a), Rgb(0xe8be5a));
    b.Cone({0, 0.14f, 0}, 0.06f, 0.12f, 8, Rgb(0xf5d36b));
    return b.Finish();
}

MeshData ChessBoard() {
    MeshBuilder b;
    // The base is 1.08 wide and the 8 squares of 0.125 cover exactly 1, which leaves a border of
    // 0.04 on each side.
    b.Box({0, 0.03f, 0}, {1.08f, 0.06f, 1.08f}, Rgb(0x6b3f1f));
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z) {
            float x0 = -0.5f + 0.125f * float(x), z0 = -0.5f + 0.125f * float(z);
            // The square at x = 0, z = 0 is dark, and the parity of x + z alternates from there.
            Vec3 col = (x + z) % 2 ? Rgb(0xf0d9b5) : Rgb(0x8b5a2b);
            b.QuadFace({x0, 0.061f, z0}, {x0 + 0.125f, 0.061f, z0},
                       {x0 + 0.125f, 0.061f, z0 + 0.125f}, {x0, 0.061f, z0 + 0.125f}, {0, 1, 0},
                       col);
        }
    return b.Finish();
}

// A chess king: base at y = 0, 1 unit tall, white (the material tints it).
MeshData ChessPiece() {
    MeshBuilder b;
    // The parts overlap so no gap shows between them: the cone ends at 0.72 inside the head, which
    // spans 0.56 ... 0.84, and the cross starts at 0.82.
    b.Cylinder({0, 0, 0}, 0.3f, 0.12f, 12, kWhite, kWhite);
    b.Cone({0, 0.12f, 0}, 0.22f, 0.6f, 12, kWhite);
    b.Sphere({0, 0.7f, 0}, Vec3(0.14f), 5, 10, kWhite);
    b.Box({0, 0.9f, 0}, {0.05f, 0.16f, 0.05f}, kWhite);
    b.Box({0, 0.9f, 0}, {0.14f, 0.05f, 0.05f}, kWhite);
    return b.Finish();
}

// A die 1 unit on a side, resting on y = 0.
MeshData Dice() {
    MeshBuilder b;
    b.Box({0, 0.5f, 0}, {1, 1, 1}, Rgb(0xfafafa));
    Vec3 pip = Rgb(0x222222);
    // `n` is the way the face looks, and `u` and `v` are the directions along it in which the
    // spots are measured from its middle.
    auto Pips = [&](Vec3 n, Vec3 u, Vec3 v, std::initializer_list<Vec2> spots) {
        for (Vec2 s : spots) {
            // The face is 0.5 from the die's center and the pip 0.502, so it lies just above the
            // surface. The added 0.5 in y matches the raised cube.
            Vec3 c = Vec3(0, 0.5f, 0) + n * 0.502f + u * s.x + v * s.y;
            float r = 0.08f;
            b.QuadFace(c - u * r - v * r, c + u * r - v * r, c + u * r + v * r, c - u * r + v * r,
                       n, pip);
        }
    };
    float o = 0.25f;
    // Opposite faces add up to seven: 1 and 6 on top and bottom, 2 and 5 along z, 3 and 4 along x.
    // Keep the pairs when changing a face.
    Pips({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {{0, 0}});
    Pips({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {{-o, -o}, {o, -o}, {-o, o}, {o, o}, {-o, 0}, {o, 0}});
    Pips({0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {{-o, -o}, {o, o}});
    Pips({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {{-o, -o}, {o, o}, {-o, o}, {o, -o}, {0, 0}});
    Pips({1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {{-o, -o}, {0, 0}, {o, o}});
    Pips({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {{-o, -o}, {o, o}, {-o, o}, {o, -o}});
    return b.Finish();
}

// Centered on the origin, unlike the die, which rests on y = 0. The seam's tube is centered on the
// ball's radius, so about half of it stands out, and the bounds reach 0.525 sideways.
MeshData Basketball() {
    MeshBuilder b;
    b.Sphere({0, 0, 0}, Vec3(0.5f), 8, 12, Rgb(0xf07b22));
    b.Torus({0, 0, 0}, 0.5f, 0.025f, 16, 3, Rgb(0x3a2410));
    return b.Finish();
}

// Pole, backboard and ring; base at y = 0, ring at about 2.3 units facing -z.
MeshData BasketballHoop() {
    MeshBuilder b;
    b.Cylinder({0, 0, 0.35f}, 0.05f, 2.6f, 8, Rgb(0x9aa4ad), Rgb(0x9aa4ad));
    b.Box({0, 2.6f, 0.3f}, {1.1f, 0.75f, 0.05f}, Rgb(0xffffff));
    // The target's front is at z = 0.26, ahead of the board's front at 0.275, so it shows.
    b.Box({0, 2.5f, 0.27f}, {0.4f, 0.3f, 0.02f}, Rgb(0xe0393e));
    // The ring's back edge reaches z = 0.285 (0.02 + 0.24 + 0.025), just into the board, so it
    // looks attached.
    b.Torus({0, 2.3f, 0.02f}, 0.24f, 0.025f, 16, 4, Rgb(0xe0393e));
    return b.Finish();
}

// Coin for the coin flip: a gold coin 1 across standing on its edge on y = 0
// (face toward -z).
MeshData FlipCoin() {
    MeshBuilder b;
    Quat upright = math::Euler(90, 0, 0);
    // The coin's radius is 0.5, so lifting it by that much puts its lowest edge on y = 0.
    const Vec3 lift(0, 0.5f, 0);
    MeshData coin = CoinMesh();
    // Indices come in threes, one triangle each. The coin is built anew through Triangle, which
    // recomputes the normals for the turned shape; the turned old normal serves as the outward
    // hint. One vertex's colour is enough, as a triangle's three vertices share it.
    for (size_t i = 0; i < coin.indices.size(); i += 3) {
        const auto& a = coin.vertices[coin.indices[i]];
        const auto& c1 = coin.vertices[coin.indices[i + 1]];
        const auto& c2 = coin.vertices[coin.indices[i + 2]];
        b.Triangle(upright * a.position + lift, upright * c1.position + lift,
                   upright * c2.position + lift, upright * a.normal, a.color);
    }
    return b.Finish();
}

// ---- the staircase and the finish ----------------------------------------------------

// One step: 1 x 1 x 1 with a lighter top; coloured by its material.
MeshData Step() {
    MeshBuilder b;
    // Centered on the origin, so the step spans -0.5 ... 0.5 in height.
    b.TopBox({0, 0, 0}, {1, 1, 1}, Vec3(0.85f), kWhite);
    return b.Finish();
}

// A chequered strip across the track: 1 x 0.02 x 0.4.
MeshData FinishLine() {
    MeshBuilder b;
    // Posts and a chequered banner over the line: 3.2 up, the banner 0.5 deep.
    const Vec3 post = Rgb(0xffffff), pole = Rgb(0xe8453c);
    for (float x : {-0.5f, 0.5f}) {
        b.Box({x, 1.6f, 0}, {0.035f, 3.2f, 0.14f}, pole);
        b.Box({x, 0.1f, 0}, {0.06f, 0.2f, 0.24f}, post);
    }
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 2; ++y) {
            // The cell's lower left corner; the box below is placed by its center, hence the added
            // half cell. Cell x = 0, y = 1 starts at (-0.5, 3.25) and is centered at (-0.45,
            // 3.375). The two rows together cover 3.0 ... 3.5.
            float x0 = -0.5f + 0.1f * float(x), y0 = 3.0f + 0.25f * float(y);
            Vec3 col = (x + y) % 2 ? Rgb(0x111111) : Rgb(0xffffff);
            b.Box({x0 + 0.05f, y0 + 0.125f, 0}, {0.1f, 0.25f, 0.08f}, col);
        }
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 2; ++z) {
            // Two rows of squares, -0.2 ... 0 and 0 ... 0.2, centered on the line.
            float x0 = -0.5f + 0.1f * float(x), z0 = -0.2f + 0.2f * float(z);
            Vec3 col = (x + z) % 2 ? Rgb(0x111111) : Rgb(0xffffff);
            b.QuadFace({x0, 0.01f, z0}, {x0 + 0.1f, 0.01f, z0}, {x0 + 0.1f, 0.01f, z0 + 0.2f},
                       {x0, 0.01f, z0 + 0.2f}, {0, 1, 0}, col);
        }
    return b.Finish();
}

// ---- the store -------------------------------------------------------------------------

MeshData ShoppingBag() {
    MeshBuilder b;
    b.Box({0, 0.2f, 0}, {0.3f, 0.4f, 0.15f}, Rgb(0xff8fb1));
    b.Torus({0, 0.42f, 0}, 0.08f, 0.012f, 10, 3, Rgb(0x9c3b5c));
    return b.Finish();
}

// A display table with a rail: 1 x 1 footprint, base at y = 0.
MeshData Stall() {
    MeshBuilder b;
    // The table fills 0 ... 0.7, so the posts, centered at 1.0 and 0.6 long, stand on its top and
    // end at 1.3 inside the rail.
    b.TopBox({0, 0.35f, 0}, {1, 0.7f, 0.6f}, Rgb(0xc8874a), Rgb(0xe2a766));
    b.Box({-0.45f, 1.0f, 0}, {0.04f, 0.6f, 0.04f}, Rgb(0x888888));
    b.Box({0.45f, 1.0f, 0}, {0.04f, 0.6f, 0.04f}, Rgb(0x888888));
    b.Box({0, 1.3f, 0}, {0.94f, 0.04f, 0.04f}, Rgb(0x888888));
    return b.Finish();
}

MeshData Counter() {
    MeshBuilder b;
    b.TopBox({0, 0.45f, 0}, {1, 0.9f, 0.5f}, Rgb(0x5d6d7e), Rgb(0xaab7c4));
    return b.Finish();
}

// A changing cubicle 1 x 2 x 1 with its door on the -z side.
MeshData TryRoom() {
    MeshBuilder b;
    Vec3 wall = Rgb(0xe8d8f0);
    // Walls 0.04 thick centered at 0.48 end exactly at 0.5, inside the footprint. The -z side
    // stays open: Door is a mesh of its own, and its width of 0.9 fits the 0.92 between these
    // walls.
    b.Box({-0.48f, 1, 0}, {0.04f, 2, 1}, wall);
    b.Box({0.48f, 1, 0}, {0.04f, 2, 1}, wall);
    b.Box({0, 1, 0.48f}, {1, 2, 0.04f}, wall);
    b.Box({0, 2.02f, 0}, {1, 0.04f, 1}, Rgb(0xb59cc4));
    return b.Finish();
}

// The origin is the middle of the door's lower edge, not a hinge, so a plain turn about y spins it
// around its middle.
MeshData Door() {
    MeshBuilder b;
    b.Box({0, 0.9f, 0}, {0.9f, 1.8f, 0.05f}, Rgb(0x9b6bb3));
    b.Sphere({0.3f, 0.9f, -0.04f}, Vec3(0.04f), 3, 6, Rgb(0xf5d36b));
    return b.Finish();
}

// ---- scenery beside the track -------------------------------------------------------------

// A flat white sheet 1 x 1 at y = 0, coloured by its instance (water, ground).
MeshData Sheet() {
    MeshBuilder b;
    b.QuadFace({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0},
               kWhite);
    return b.Finish();
}

// A low island 1 across, top at y = 0.
MeshData Island() {
    MeshBuilder b;
    b.Cylinder({0, -0.6f, 0}, 0.5f, 0.6f, 12, Rgb(0xe9d3a0), Rgb(0xf6e3b4));
    return b.Finish();
}

MeshData Palm() {
    MeshBuilder b;
    // Each of the five trunk pieces starts 0.5 higher and 0.03 further along x than the one before
    // and is 0.01 thinner, which makes the trunk lean and taper.
    for (int i = 0; i < 5; ++i)
        b.Cylinder({0.03f * float(i), 0.5f * float(i), 0}, 0.11f - 0.01f * float(i), 0.5f, 6,
                   Rgb(i % 2 ? 0x9c6b3f : 0x8a5a33), Rgb(0x8a5a33));
    // The place where a sixth trunk piece would start (0.03 * 5 and 0.5 * 5), so the leaves grow
    // from the trunk's end. Change it together with the loop above.
    const Vec3 top(0.15f, 2.5f, 0);
    for (int i = 0; i < 6; ++i) {
        float a = 6.2831853f * float(i) / 6;
        Vec3 dir(std::cos(a), -0.35f, std::sin(a));
        // The leaf tip hangs 0.385 below the crown (0.35 * 1.1), and `side` is half the leaf's
        // width, level and at right angles to it.
        Vec3 tip = top + dir * 1.1f, side = glm::normalize(glm::cross(dir, Vec3(0, 1, 0))) * 0.22f;
        // A leaf has no thickness, so it is drawn twice with opposite outward hints, to be seen
        // from above and from below; the underside is darker.
        b.Triangle(top, tip + side, tip - side, Vec3(0, 1, 0), Rgb(i % 2 ? 0x3fae4a : 0x2f9440));
        b.Triangle(top, tip - side, tip + side, Vec3(0, -1, 0), Rgb(0x2a7f38));
    }
    return b.Finish();
}

MeshData Pine() {
    MeshBuilder b;
    b.Cylinder({0, 0, 0}, 0.12f, 0.5f, 6, Rgb(0x7a4f2d), Rgb(0x7a4f2d));
    // The cones overlap, each starting below the tip of the last: 0.4 ... 1.5, 1.1 ... 2.05 and
    // 1.75 ... 2.55.
    b.Cone({0, 0.4f, 0}, 0.75f, 1.1f, 8, Rgb(0x2e7d5b));
    b.Cone({0, 1.1f, 0}, 0.58f, 0.95f, 8, Rgb(0x35906a));
    b.Cone({0, 1.75f, 0}, 0.4f, 0.8f, 8, Rgb(0x3fa477));
    return b.Finish();
}

MeshData Rock() {
    MeshBuilder b;
    // Few rings and segments give large flat facets. Both lumps reach below y = 0, so the rock
    // looks sunk into the ground.
    b.Sphere({0, 0.2f, 0}, {0.6f, 0.45f, 0.5f}, 3, 6, Rgb(0x8d93a0));
    b.Sphere({0.35f, 0.12f, 0.2f}, {0.3f, 0.25f, 0.3f}, 3, 6, Rgb(0x767c8a));
    return b.Finish();
}

// A round lollipop tree, white stick and a bright top (tinted by its instance).
MeshData CandyTree() {
    MeshBuilder b;
    b.Cylinder({0, 0, 0}, 0.06f, 1.4f, 6, Rgb(0xffffff), Rgb(0xffffff));
    // The top starts at 1.2 and the stick ends at 1.4, hidden inside it.
    b.Sphere({0, 1.75f, 0}, Vec3(0.55f), 5, 10, Rgb(0xffffff));
    return b.Finish();
}

MeshData Buoy() {
    MeshBuilder b;
    // The body spans -0.2 ... 0.15, so a surface at y = 0 cuts through it as if it floated.
    b.Cylinder({0, -0.2f, 0}, 0.25f, 0.35f, 10, Rgb(0xe8453c), Rgb(0xffffff));
    b.Cone({0, 0.15f, 0}, 0.18f, 0.4f, 8, Rgb(0xffffff));
    return b.Finish();
}

MeshData Tree() {
    MeshBuilder b;
    b.Cylinder({0, 0, 0}, 0.08f, 0.5f, 6, Rgb(0x8a5a33), Rgb(0x8a5a33));
    b.Cone({0, 0.4f, 0}, 0.45f, 0.7f, 7, Rgb(0x4caf50));
    b.Cone({0, 0.8f, 0}, 0.35f, 0.6f, 7, Rgb(0x66c46a));
    return b.Finish();
}

using Factory = MeshData (*)();

// The names and their factories, in the order in which ProceduralMeshNames lists them. Lookups
// take the first entry that fits, so names must still differ once case and separators are removed.
// Listing a mesh here builds nothing.
const std::vector<std::pair<std::string, Factory>>& Catalog() {
    static const std::vector<std::pair<std::string, Factory>> list = {
        {"Cube", Cube},
        {"Sphere", SphereMesh},
        {"Cylinder", CylinderMesh},
        {"Capsule", CapsuleMesh},
        {"Cone", ConeMesh},
        {"Plane", PlaneMesh},
        {"Quad", QuadMesh},
        {"Track", Track},
        {"Ground", Ground},
        {"Bill", Bill},
        {"Coin", CoinMesh},
        {"Gem", Gem},
        {"Panel", Panel},
        {"WallFrame", WallFrame},
        {"Roulette", Roulette},
        {"ChessBoard", ChessBoard},
        {"ChessPiece", ChessPiece},
        {"Dice", Dice},
        {"Basketball", Basketball},
        {"BasketballHoop", BasketballHoop},
        {"FlipCoin", FlipCoin},
        {"Step", Step},
        {"FinishLine", FinishLine},
        {"ShoppingBag", ShoppingBag},
        {"Stall", Stall},
        {"Counter", Counter},
        {"TryRoom", TryRoom},
        {"Door", Door},
        {"Tree", Tree},
        {"Sheet", Sheet},
        {"Island", Island},
        {"Palm", Palm},
        {"Pine", Pine},
        {"Rock", Rock},
        {"CandyTree", CandyTree},
        {"Buoy", Buoy},
    };
    return list;
}

}  // namespace

// "Math_Wall", "math wall" and "MathWall" all become "mathwall". Other characters, such as a
// slash, are kept and will prevent a match.
std::string NormalizeMeshName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '_' || c == '-' || c == ' ' || c == '.') continue;
        out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// Returns the catalogue's own spelling, or an empty string for an unknown name. The catalogue is
// searched first, so an alias cannot hide a real mesh. "Cash Counter" becomes "cashcounter", fits
// no entry, and ends as "Counter" through the alias.
std::string CanonicalMeshName(std::string_view name) {
    // Keys must be written as NormalizeMeshName leaves them, or they are never found. Values must
    // be exact catalogue names, as ProceduralMesh compares them letter for letter.
    static const std::map<std::string, std::string, std::less<>> aliases = {
        {"cash", "Bill"},           {"money", "Bill"},
        {"banknote", "Bill"},       {"road", "Track"},
        {"floor", "Ground"},        {"grass", "Ground"},
        {"gate", "WallFrame"},      {"wall", "WallFrame"},
        {"mathwall", "WallFrame"},  {"mathpanel", "Panel"},
        {"side", "Panel"},          {"wallside", "Panel"},
        {"stair", "Step"},          {"stairs", "Step"},
        {"chess", "ChessBoard"},    {"die", "Dice"},
        {"coinflip", "FlipCoin"},   {"ball", "Basketball"},
        {"hoop", "BasketballHoop"}, {"diamond", "Gem"},
        {"bag", "ShoppingBag"},     {"shelf", "Stall"},
        {"cashcounter", "Counter"}, {"table", "Counter"},
        {"finish", "FinishLine"},   {"king", "ChessPiece"},
        {"pawn", "ChessPiece"},
    };
    std::string key = NormalizeMeshName(name);
    for (auto& [n, make] : Catalog())
        if (NormalizeMeshName(n) == key) return n;
    auto it = aliases.find(key);
    return it == aliases.end() ? std::string() : it->second;
}

// The returned reference stays valid, since map nodes do not move when others are added and
// nothing is erased. Each spelling is remembered separately but points to a shared mesh: "cash"
// and "Money" both lead to the one "Bill".
const MeshData& ProceduralMesh(std::string_view name) {
    static std::map<std::string, MeshData, std::less<>> meshes;         // by catalogue name
    static std::map<std::string, const MeshData*, std::less<>> byName;  // as asked for
    auto it = byName.find(name);
    if (it != byName.end()) return *it->second;
    std::string canonical = CanonicalMeshName(name);
    // Unknown and empty names get a cube, so the caller always has something to draw; use Known to
    // tell the difference.
    if (canonical.empty()) canonical = "Cube";
    auto m = meshes.find(canonical);
    if (m == meshes.end()) {
        // This must find an entry, as the name came from the catalogue, an alias or the cube
        // fallback. An alias to a missing mesh would leave `m` at the end, and the lines below
        // would then dereference it.
        for (auto& [n, make] : Catalog())
            if (n == canonical) m = meshes.emplace(n, make()).first;
    }
    byName.emplace(std::string(name), &m->second);
    return m->second;
}

// Asks whether a name leads to a real mesh, without building it.
bool Known(std::string_view name) {
    return !CanonicalMeshName(name).empty();
}
// Catalogue names only, without aliases, collected once on the first call.
const std::vector<std::string>& ProceduralMeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [n, make] : Catalog()) v.push_back(n);
        return v;
    }();
    return names;
}

}  // namespace sr::present
