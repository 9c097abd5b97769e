// Narrow-phase tests, ray casts and the grid broad phase on plain shapes.

#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "engine/physics/broadphase.h"

namespace sr::physics {
namespace {

// Checks the geometry code on bare shapes, bounding boxes and a grid, without a world or
// colliders. Tables of hand-worked cases drive the penetration and ray tests, and each case's name
// becomes part of its test name. Random sweeps then hold two ways of getting an answer against
// each other: Overlap against Penetrate for boxes and capsules, and grid queries against a plain
// scan of all boxes. The sweeps also count results where needed, so that agreement on one outcome
// alone cannot pass.
const glm::mat3 kIdentity(1.0f);
constexpr float kInf() {
    return std::numeric_limits<float>::infinity();
}

// Turns about y, with the angle in degrees, and returns the matrix form that Shape::Box takes.
glm::mat3 Yaw(float degrees) {
    return glm::mat3_cast(math::Euler(0, degrees, 0));
}
glm::mat3 Roll(float degrees) {
    return glm::mat3_cast(math::Euler(0, 0, degrees));
}

// The ground: a 20 x 1 x 20 box whose top face is y = 0.
Shape Ground() {
    // The last argument holds half extents: 0.5 up from a centre at -0.5 puts the top face at y =
    // 0.
    return Shape::Box({0, -0.5f, 0}, kIdentity, {10, 0.5f, 10});
}

// The normal and depth are read only when overlaps is true, so separated cases leave them empty or
// zero.
struct PenetrationCase {
    const char* name;
    Shape a, b;
    bool overlaps;
    Vec3 normal;  // expected push-out direction of a, when overlapping
    float depth;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of raw bytes, so
// it must stay in the same namespace as the case type.
void PrintTo(const PenetrationCase& c, std::ostream* os) {
    *os << c.name;
}

class PenetrationTest : public ::testing::TestWithParam<PenetrationCase> {};

TEST_P(PenetrationTest, PushesTheFirstShapeOutOfTheSecond) {
    const PenetrationCase& c = GetParam();
    Penetration p;
    ASSERT_EQ(Penetrate(c.a, c.b, p), c.overlaps);
    // A separated pair has no push-out answer to check, so p is not read.
    if (!c.overlaps) return;
    EXPECT_NEAR(p.depth, c.depth, 1e-4f);
    EXPECT_NEAR(p.normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(p.normal.y, c.normal.y, 1e-4f);
    EXPECT_NEAR(p.normal.z, c.normal.z, 1e-4f);
    // Moving a by the answer separates the pair (up to rounding).
    Shape moved = c.a;
    // The normal points the way a must move, so it is added to a's centre. Moving by the depth
    // alone would leave the shapes just touching, where rounding could tip Overlap either way; the
    // extra 0.001 clears that.
    moved.center += p.normal * (p.depth + 1e-3f);
    EXPECT_FALSE(Overlap(moved, c.b));
}

const float kCos45 = 0.70710678f;

// In SphereOnEdgeOfStep the centre (1.3, 1.3) is 0.3 * sqrt(2) = 0.424 from the edge at (1, 1), so
// a radius of 0.5 sinks 0.076 along the diagonal. In SphereCentreInsideBox the centre is 0.1 under
// the top face, and that adds to the radius to give 0.6. BoxUnderSphere passes the ground first,
// so the normal turns downwards. The lambda's names must be unique and use only characters valid
// in a test name.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PenetrationTest,
    ::testing::Values(
        // A thin bill sunk 1 cm into the ground comes straight up, not sideways.
        PenetrationCase{"BillOnGround",
                        Shape::Box({3, 0.0f, 2}, Yaw(37), {0.15f, 0.01f, 0.07f}),
                        Ground(),
                        true,
                        {0, 1, 0},
                        0.01f},
        PenetrationCase{"BoxAboveGround",
                        Shape::Box({0, 0.52f, 0}, kIdentity, Vec3(0.5f)),
                        Ground(),
                        false,
                        {},
                        0},
        // A cube standing on one edge (rolled 45 degrees) reaches 0.5 * sqrt(2) down.
        PenetrationCase{"CubeOnEdge",
                        Shape::Box({0, 0.6f, 0}, Roll(45), Vec3(0.5f)),
                        Ground(),
                        true,
                        {0, 1, 0},
                        0.5f * 1.41421356f - 0.6f},
        PenetrationCase{"BoxIntoWallSideways",
                        Shape::Box({-0.9f, 0, 0}, kIdentity, Vec3(0.5f)),
                        Shape::Box({0, 0, 0}, kIdentity, {0.5f, 2, 2}),
                        true,
                        {-1, 0, 0},
                        0.1f},
        PenetrationCase{
            "SphereOnGround", Shape::Sphere({1, 0.3f, 1}, 0.5f), Ground(), true, {0, 1, 0}, 0.2f},
        PenetrationCase{"SphereOnEdgeOfStep",
                        Shape::Sphere({1.3f, 1.3f, 0}, 0.5f),
                        Shape::Box({0, 0.5f, 0}, kIdentity, {1, 0.5f, 1}),
                        true,
                        {kCos45, kCos45, 0},
                        0.5f - 0.3f * 1.41421356f},
        PenetrationCase{"SphereCentreInsideBox",
                        Shape::Sphere({0, -0.1f, 0}, 0.5f),
                        Ground(),
                        true,
                        {0, 1, 0},
                        0.6f},
        PenetrationCase{"SphereSphere",
                        Shape::Sphere({0, 0, 0.8f}, 0.5f),
                        Shape::Sphere({0, 0, 0}, 0.5f),
                        true,
                        {0, 0, 1},
                        0.2f},
        // A standing character capsule (radius 0.5, 2 tall) 5 cm into the floor.
        PenetrationCase{"StandingCapsule",
                        Shape::Capsule({0, 0.45f, 0}, {0, 1.45f, 0}, 0.5f),
                        Ground(),
                        true,
                        {0, 1, 0},
                        0.05f},
        PenetrationCase{"LyingCapsule",
                        Shape::Capsule({-1, 0.4f, 0}, {1, 0.4f, 0}, 0.5f),
                        Ground(),
                        true,
                        {0, 1, 0},
                        0.1f},
        PenetrationCase{"CapsuleClearOfBox",
                        Shape::Capsule({0, 0.6f, 0}, {0, 2, 0}, 0.5f),
                        Ground(),
                        false,
                        {},
                        0},
        PenetrationCase{"CapsuleSphere",
                        Shape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.5f),
                        Shape::Sphere({0.5f, 0.9f, 0}, 0.5f),
                        true,
                        {0, -1, 0},
                        0.1f},
        PenetrationCase{"CapsuleCapsuleCrossed",
                        Shape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.25f),
                        Shape::Capsule({0, 0.4f, -1}, {0, 0.4f, 1}, 0.25f),
                        true,
                        {0, -1, 0},
                        0.1f},
        PenetrationCase{
            "BoxUnderSphere", Ground(), Shape::Sphere({0, 0.3f, 0}, 0.5f), true, {0, -1, 0}, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxBoxTest, RotatedBoxesSeparateOnlyWhenAnAxisSeparatesThem) {
    // Two unit cubes, one turned 45 degrees about y: the corner reaches 0.707.
    Shape a = Shape::Box({0, 0, 0}, kIdentity, Vec3(0.5f));
    Shape b = Shape::Box({1.15f, 0, 0}, Yaw(45), Vec3(0.5f));
    EXPECT_TRUE(Overlap(a, b));  // 0.5 + 0.707 > 1.15
    // The reach is still 1.207, so a distance of 1.25 leaves a gap of about 0.04.
    b.center.x = 1.25f;
    EXPECT_FALSE(Overlap(a, b));
    // Edge against edge: turned about two axes, the cross-product axes decide.
    Shape c = Shape::Box({0.95f, 0.95f, 0}, glm::mat3_cast(math::Euler(45, 0, 45)), Vec3(0.5f));
    // No expected answer is worked out for this pose; the check is only that swapping the
    // arguments does not change the result.
    EXPECT_EQ(Overlap(a, c), Overlap(c, a));
}

// The yes-or-no overlap test of boxes and the push-out test must agree, away
// from exact touching.
TEST(BoxBoxTest, OverlapAgreesWithPenetration) {
    // The seed is fixed, but the distributions and the order in which function arguments are
    // evaluated depend on the toolchain. A reported case number therefore stands for the same
    // shapes only within one build setup.
    std::mt19937 rng(11);
    // Centres within 1.5 of the origin and half extents up to 1 give a mix of overlapping and
    // separate pairs. The minimum of 0.05 keeps boxes from being flat.
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f), ext(0.05f, 1), ang(0, 360);
    int overlapping = 0;
    for (int i = 0; i < 5000; ++i) {
        Shape a = Shape::Box({pos(rng), pos(rng), pos(rng)},
                             glm::mat3_cast(math::Euler(ang(rng), ang(rng), ang(rng))),
                             {ext(rng), ext(rng), ext(rng)});
        Shape b = Shape::Box({pos(rng), pos(rng), pos(rng)},
                             glm::mat3_cast(math::Euler(ang(rng), ang(rng), ang(rng))),
                             {ext(rng), ext(rng), ext(rng)});
        Penetration p;
        bool deep = Penetrate(a, b, p);
        // At such a depth rounding decides the result, so the pair is skipped and not counted.
        // Pairs that Penetrate calls separate are still compared.
        if (deep && p.depth < 1e-4f) continue;  // touching: either answer will do
        ASSERT_EQ(Overlap(a, b), deep) << "case " << i;
        // Adds 1 for an overlap and 0 otherwise.
        overlapping += deep;
    }
    // If nearly all pairs were apart, the loop could pass while hardly testing overlaps.
    EXPECT_GT(overlapping, 500);  // both answers were well represented
}

// The same for capsules against boxes, either way round (the overlap test
// skips the search for a capsule clear of a face or with an end or its middle
// inside the box's reach).
TEST(CapsuleBoxTest, OverlapAgreesWithPenetration) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f), ext(0.05f, 1), ang(0, 360),
        radius(0.05f, 0.6f);
    int overlapping = 0;
    for (int i = 0; i < 5000; ++i) {
        Shape box = Shape::Box({pos(rng), pos(rng), pos(rng)},
                               glm::mat3_cast(math::Euler(ang(rng), ang(rng), ang(rng))),
                               {ext(rng), ext(rng), ext(rng)});
        // Both ends are drawn independently, so lengths run from almost nothing, close to a
        // sphere, to about 5.2 across the whole range.
        Shape cap = Shape::Capsule({pos(rng), pos(rng), pos(rng)}, {pos(rng), pos(rng), pos(rng)},
                                   radius(rng));
        Penetration p;
        bool deep = Penetrate(cap, box, p);
        if (deep && p.depth < 1e-4f) continue;  // touching: either answer will do
        // Penetrate is asked once, with the capsule first, and its answer must match Overlap in
        // both argument orders.
        ASSERT_EQ(Overlap(cap, box), deep) << "case " << i;
        ASSERT_EQ(Overlap(box, cap), deep) << "case " << i;
        overlapping += deep;
    }
    EXPECT_GT(overlapping, 500);
    // The upper bound makes sure that more than 500 cases were apart or barely touching, so the
    // early exits for clear capsules get exercised too.
    EXPECT_LT(overlapping, 4500);
}

// The distance t and the normal are read only when hits is true.
struct RayCase {
    const char* name;
    Shape shape;
    Vec3 origin, dir;
    float maxDistance;
    bool hits;
    float t;
    Vec3 normal;
};
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class RayTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayTest, FindsTheFirstSurfaceOnTheRay) {
    const RayCase& c = GetParam();
    float t = -1;
    Vec3 n;
    // The direction is normalised so that t comes out as a distance in world units, comparable
    // with maxDistance.
    ASSERT_EQ(RaycastShape(c.shape, c.origin, glm::normalize(c.dir), c.maxDistance, t, n), c.hits);
    if (!c.hits) return;
    EXPECT_NEAR(t, c.t, 1e-4f);
    // The length of the difference checks all three components of the normal at once.
    EXPECT_NEAR(glm::distance(n, c.normal), 0, 1e-4f);
    // The quick box test never rejects a real hit.
    Vec3 inv = 1.0f / glm::normalize(c.dir);
    EXPECT_TRUE(RaycastAabb(c.shape.Bounds(), c.origin, inv, c.maxDistance));
}

// A ray starting inside a shape reports no hit, and one sliding exactly in the plane of the top
// face does hit: from x = -20 it meets the side at -10, so t is 10. TooShort needs 3 but is
// allowed 2.5. CapsuleTop starts at 5 and meets the cap at 2 + 0.5, so t is 2.5. CapsuleMiss
// passes 0.6 from the axis of a capsule with radius 0.5.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayTest,
    ::testing::Values(
        RayCase{"DownOntoGround", Ground(), {2, 3, 1}, {0, -1, 0}, kInf(), true, 3, {0, 1, 0}},
        RayCase{"TooShort", Ground(), {2, 3, 1}, {0, -1, 0}, 2.5f, false, 0, {}},
        RayCase{"StartsInside", Ground(), {0, -0.2f, 0}, {0, -1, 0}, kInf(), false, 0, {}},
        RayCase{"AlongTheTopFace", Ground(), {-20, 0, 0}, {1, 0, 0}, kInf(), true, 10, {-1, 0, 0}},
        RayCase{"TurnedStep",
                Shape::Box({0, 0.5f, 0}, Yaw(30), {1, 0.5f, 1}),
                {0.2f, 5, 0.1f},
                {0, -1, 0},
                kInf(),
                true,
                4,
                {0, 1, 0}},
        RayCase{"Sphere",
                Shape::Sphere({0, 0, 5}, 1),
                {0, 0, 0},
                {0, 0, 1},
                kInf(),
                true,
                4,
                {0, 0, -1}},
        RayCase{"SphereBehind",
                Shape::Sphere({0, 0, -5}, 1),
                {0, 0, 0},
                {0, 0, 1},
                kInf(),
                false,
                0,
                {}},
        RayCase{"CapsuleSide",
                Shape::Capsule({0, 0, 0}, {0, 2, 0}, 0.5f),
                {-3, 1, 0},
                {1, 0, 0},
                kInf(),
                true,
                2.5f,
                {-1, 0, 0}},
        RayCase{"CapsuleTop",
                Shape::Capsule({0, 0, 0}, {0, 2, 0}, 0.5f),
                {0, 5, 0},
                {0, -1, 0},
                kInf(),
                true,
                2.5f,
                {0, 1, 0}},
        RayCase{"CapsuleMiss",
                Shape::Capsule({0, 0, 0}, {0, 2, 0}, 0.5f),
                {-3, 1, 0.6f},
                {1, 0, 0},
                kInf(),
                false,
                0,
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The grid must report exactly the proxies a brute-force test finds, of the
// kinds asked for, while proxies move across cells, grow into large ones,
// change kind and are removed.
TEST(GridTest, QueriesMatchBruteForceWhileProxiesMoveAndLeave) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-30, 30), ext(0.05f, 3), big(0, 1);
    auto randomBox = [&] {
        // Heights are squeezed to a fifth of the spread, from -6 to 6, so the boxes lie mostly in
        // a broad flat layer.
        Vec3 c(pos(rng), pos(rng) * 0.2f, pos(rng));
        Vec3 e(ext(rng), ext(rng), ext(rng));
        // About one box in twenty is enlarged, to half extents between 1 and 60. Queries use the
        // same generator, so they are sometimes this large too.
        if (big(rng) < 0.05f) e *= 20.0f;  // now and then a ground-sized one
        return Aabb{c - e, c + e};
    };
    Grid grid(2.0f);
    // These four arrays mirror what the grid should hold, indexed by slot. Each change to the grid
    // must be made here too, or the scan below compares against the wrong state.
    std::vector<uint32_t> ids;
    std::vector<Aabb> boxes(400);
    std::vector<bool> present(400, false);
    std::vector<Grid::Kind> kinds(400, Grid::kStill);
    // Each round makes 40 changes and then runs 10 queries, so a broken update shows up soon after
    // it happens.
    for (int round = 0; round < 60; ++round) {
        for (int k = 0; k < 40; ++k) {
            size_t i = rng() % boxes.size();
            if (i >= ids.size()) {
                // Slots are first reached in random order, so gaps get a filler id. It is never
                // passed to the grid, because present is false until Add has supplied a real one.
                ids.resize(i + 1, UINT32_MAX);
            }
            if (!present[i]) {
                boxes[i] = randomBox();
                kinds[i] = rng() % 2 ? Grid::kMoving : Grid::kStill;
                // The slot takes whatever id Add returns, since the one from before a removal is
                // no longer valid.
                ids[i] = grid.Add(boxes[i], kinds[i]);
                present[i] = true;
            } else if (rng() % 5 == 0) {
                // Of the picks that are already present, a fifth are removed, two fifteenths
                // change kind and the remaining two thirds just move.
                grid.Remove(ids[i]);
                present[i] = false;
            } else if (rng() % 6 == 0) {  // a body is added or taken away
                kinds[i] = kinds[i] == Grid::kStill ? Grid::kMoving : Grid::kStill;
                // The box moves in the same call that changes the kind, so SetKind has to apply
                // both at once.
                boxes[i] = boxes[i].Moved(Vec3(pos(rng) * 0.05f, 0, 0));
                grid.SetKind(ids[i], kinds[i], boxes[i]);
            } else {
                // Mostly small moves, as bodies make from step to step.
                Vec3 d(pos(rng) * 0.05f, 0, pos(rng) * 0.05f);
                boxes[i] = boxes[i].Moved(d);
                // Each axis shifts by at most 1.5, so some moves stay near their old place while
                // others cross into new cells.
                grid.Move(ids[i], boxes[i]);
            }
        }
        for (int q = 0; q < 10; ++q) {
            Aabb query = randomBox();
            // Gives 1, 2 or 3, so at least one kind is asked for. The scan below treats a kind as
            // a bit position in this mask.
            int mask = int(rng() % 3) + 1;
            std::vector<uint32_t> got, want;
            grid.Query(query, mask, [&](uint32_t id) { got.push_back(id); });
            for (size_t i = 0; i < ids.size(); ++i)
                if (present[i] && (mask >> kinds[i] & 1) && boxes[i].Overlaps(query))
                    want.push_back(ids[i]);
            // The grid may report ids in any order, so both lists are sorted first. Duplicates are
            // kept on purpose: a box spanning several cells that was reported twice would make the
            // lists differ.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            ASSERT_EQ(got, want) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace sr::physics
