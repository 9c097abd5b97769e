// Formulas of the engine layer: Euler angles, rounding, random ranges, curves,
// gradients and the shortest float in JSON.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "engine/json_util.h"

namespace sr {
namespace {

// Checks the engine's numeric helpers against values worked out by hand, and its float text
// against std::to_chars. The tests share no state: each builds its own inputs, and the random ones
// use fixed seeds so that a failure repeats. Results of trigonometry are compared within a
// tolerance, while rounding and text must match exactly.
TEST(Math, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    // Negative angles come back with 360 added: -10 reads as 350 and -20 as 340.
    for (auto c : {Case{{0, -10, 0}, {0, 350, 0}}, Case{{30, 45, 0}, {30, 45, 0}},
                   Case{{0, 0, 90}, {0, 0, 90}}, Case{{-20, 200, 10}, {340, 200, 10}}}) {
        Vec3 e = math::ToEuler(math::Euler(c.in));
        EXPECT_NEAR(e.x, c.out.x, 1e-3);
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
}

TEST(Math, YawTurnsForwardTowardPlusX) {
    Vec3 f = math::Euler(0, 90, 0) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-6);
    Quat q = math::LookRotation({1, 0, 0});
    EXPECT_NEAR(math::ToEuler(q).y, 90, 1e-3);
}

TEST(Math, RoundIsHalfToEvenAndLerpClamps) {
    // Ties go to the even neighbour. Rounding halves away from zero would give 3 and -3 for the
    // first and third.
    EXPECT_EQ(math::RoundToInt(2.5f), 2);
    EXPECT_EQ(math::RoundToInt(3.5f), 4);
    EXPECT_EQ(math::RoundToInt(-2.5f), -2);
    EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 1.5f), 10);
    EXPECT_FLOAT_EQ(math::LerpUnclamped(0.0f, 10.0f, 1.5f), 15);
}

TEST(Random, IntegerRangeExcludesTheTopFloatRangeIncludesBoth) {
    Random r;
    r.Seed(42);
    // With 2000 draws, missing 0 or 2 by chance is practically impossible, so both ends of the
    // integer range are really reached.
    bool sawZero = false, sawTwo = false;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawZero |= v == 0;
        sawTwo |= v == 2;
        float f = r.Range(1.0f, 3.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_TRUE(sawZero && sawTwo);
    // An empty range returns its bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a, b;
    a.Seed(7);
    b.Seed(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
}

TEST(Curve, HermiteBetweenKeysClampedOutside) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 2);
    AnimationCurve e = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(e.Evaluate(0.5f), 0.5f);
    // Flat tangents at both ends give 3t^2 - 2t^3, which is 0.028 at t = 0.1, well under the
    // straight line.
    EXPECT_LT(e.Evaluate(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
}

TEST(Gradient, BlendsAndHolds) {
    Gradient g;
    g.colorKeys = {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
    Color m = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(m.r, 0.5f);
    EXPECT_FLOAT_EQ(m.b, 0.5f);
    // Fixed mode does not blend: between two keys it takes the colour of the later one, here the
    // blue at 1.
    g.mode = Gradient::Mode::Fixed;
    EXPECT_FLOAT_EQ(g.Evaluate(0.5f).b, 1);
    EXPECT_FLOAT_EQ(g.Evaluate(-3).r, 1);
}

TEST(Json, FloatsWriteInTheirShortestForm) {
    // Widened to a double, 0.1f would print as 0.10000000149011612.
    EXPECT_EQ(nlohmann::json(JsonFloat(0.1f)).dump(), "0.1");
    EXPECT_EQ(nlohmann::json(JsonFloat(1.0f / 3.0f)).dump(), "0.33333334");
    EXPECT_EQ(nlohmann::json(JsonFloat(2.0f)).dump(), "2.0");
    EXPECT_EQ(float(JsonFloat(16777217.0f)), 16777217.0f);
}

// The browser build writes floats through ShortestFloatText; a save file or a
// summary line must hold the same bytes as the desktop's std::to_chars gives.
TEST(Json, ShortestFloatTextMatchesToChars) {
    std::vector<float> floats = {0.1f,     1.0f / 3.0f, 2.0f,  16777217.0f,     1e-45f,
                                 -1e-45f,  3.4e38f,     -0.5f, 1.17549435e-38f, 9.999999e-5f,
                                 123456.7f};
    // Runs from the smallest subnormal, whose lower neighbour is 0, up to the largest finite power
    // of two.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);  // powers of two: uneven gaps either side
        floats.insert(floats.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)});
    }
    std::mt19937 rng(18);
    for (int i = 0; i < 100000; ++i) {
        // Random bits reach the whole range of exponents, including infinities and NaNs, which are
        // dropped; the uniform draws add everyday magnitudes.
        const uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) floats.push_back(f);
        floats.push_back(std::uniform_real_distribution<float>(-1000, 1000)(rng));
    }
    int mismatches = 0;
    for (float f : floats) {
        char buf[64];
        // to_chars writes no terminator, so one byte of the buffer is held back for it.
        auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
        *r.ptr = '\0';
        // Every mismatch is counted, but only the first five are printed.
        if (ShortestFloatText(f) != buf && ++mismatches <= 5)
            ADD_FAILURE() << buf << " came out as " << ShortestFloatText(f);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace sr
