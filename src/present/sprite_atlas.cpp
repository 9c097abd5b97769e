// Painting of the particle and icon sheets.
//
// - Shapes are described as inside-tests in cell coordinates (-1 ... 1, y up)
//   and painted with 4 x 4 supersampling, so edges are smooth at any cell size.
// - Colours are baked where the look is fixed (a coin is gold); shapes meant
//   to be tinted (soft dots, confetti, most icons) are white.

#include "present/sprite_atlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/assert.h"
#include "present/font.h"
#include "present/gl.h"

namespace sr::present {

namespace {

// Paints small pictures into square cells of an RGBA sheet on the CPU and puts them on the GPU as
// one mipmapped row texture. Shape functions return an inside-test with a bounding box, Painter
// turns these and font glyphs into pixel coverage, and its blend step lays each colour over what
// the cell already holds, so the order of the calls is the stacking order. The sheet functions
// paint every look at once. SpriteAtlas instead starts transparent and paints a cell when it is
// first asked for, or takes a finished sheet. In both cases each cell is halved by itself for the
// smaller levels, and painted_ and unpainted_ track what is left to do.
constexpr float kPi = 3.14159265358979f;
// A shape as an inside-test and a box (cell coordinates) that holds all of
// it: painting tests only the pixels the box covers.
struct Inside {
    // The box must never be smaller than the shape, since Fill does not test pixels beyond it and
    // would cut the shape off. A box that is too large only costs time. The default covers the
    // whole cell.
    std::function<bool(Vec2)> test;
    Vec2 lo{-1}, hi{1};
    bool operator()(Vec2 p) const { return test(p); }
};

// Takes red from the top byte, then green, then blue, and alpha separately: 0xffd23f gives 255,
// 210 and 63, so about (1, 0.82, 0.25).
Vec4 Hex(int hex, float a = 1) {
    return Vec4(float((hex >> 16) & 255) / 255.f, float((hex >> 8) & 255) / 255.f,
                float(hex & 255) / 255.f, a);
}

// Bound to one cell of a sheet that it holds by reference, so the sheet must outlive it. Painting
// adds to what is in the cell and cannot erase, which is why holes are cut with Minus before
// filling.
class Painter {
public:
    Painter(SpriteSheet& sheet, int cell) : sheet_(sheet), cell_(cell) {}

    // Counts how many of 16 sample points in each pixel lie inside the shape and uses that share
    // as coverage. Parts of a shape outside the cell are cut off and do not reach the neighbouring
    // cell.
    void Fill(const Inside& inside, Vec4 color) {
        const int n = sheet_.cellSize;
        // The pixels whose samples may fall in the box, with a pixel to spare.
        const float half = 0.5f * float(n);
        // Maps -1 ... 1 to 0 ... n and clamps to the cell. With n = 64, a box from -0.5 to 0.5
        // maps to 16 and 48, so columns 15 to 49 are tested.
        const int x0 = std::max(0, int(std::floor((inside.lo.x + 1) * half)) - 1);
        const int x1 = std::min(n - 1, int(std::ceil((inside.hi.x + 1) * half)) + 1);
        // Rows count downwards while y points up, so the box's upper edge gives the first row and
        // its lower edge the last.
        const int y0 = std::max(0, int(std::floor((1 - inside.hi.y) * half)) - 1);
        const int y1 = std::min(n - 1, int(std::ceil((1 - inside.lo.y) * half)) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on both axes, so they
                        // are symmetric about its centre and none lies on its border.
                        Vec2 p((float(x) + (float(sx) + 0.5f) / 4) / float(n) * 2 - 1,
                               1 - (float(y) + (float(sy) + 0.5f) / 4) / float(n) * 2);
                        hits += inside(p) ? 1 : 0;
                    }
                // Eight hits of 16 blend at half the colour's alpha. Pixels without a hit are left
                // as they are.
                if (hits) Blend(x, y, color, float(hits) / 16.0f);
            }
    }

    // Radial falloff from the centre.
    void Soft(Vec4 color) {
        const int n = sheet_.cellSize;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                Vec2 p((float(x) + 0.5f) / float(n) * 2 - 1, 1 - (float(y) + 0.5f) / float(n) * 2);
                float r = glm::length(p);
                // The clamp matters in the corners, where r exceeds 1: a negative base with a
                // fractional exponent would give NaN. Halfway out the result is 0.5 to the power
                // 1.6, about 0.33.
                float a = std::pow(std::max(0.0f, 1 - r), 1.6f);
                if (a > 0) Blend(x, y, color, a);
            }
    }

    // A character of the font, centred, `em` of the cell high, with an outline.
    void Glyph(const Font& font, uint32_t cp, float em, Vec4 color, Vec4 outline) {
        const int n = sheet_.cellSize;
        int w = 0, h = 0;
        // The size asked for is in pixels, so em = 0.85 in a 64 pixel cell asks for 54.4. An empty
        // bitmap leaves the cell unchanged, outline included.
        auto bmp = font.Rasterize(cp, em * float(n), w, h);
        if (bmp.empty()) return;
        // Looks up the bitmap as if it were centred in the cell, by its own width and height and
        // not by a baseline. Anything outside reads as 0, so the outline loop may ask for
        // positions beyond the cell, and a bitmap larger than the cell is cropped evenly.
        auto coverage = [&](int x, int y) -> float {
            int bx = x - (n - w) / 2, by = y - (n - h) / 2;
            if (bx < 0 || by < 0 || bx >= w || by >= h) return 0;
            return float(bmp[size_t(by) * size_t(w) + size_t(bx)]) / 255.0f;
        };
        // The outline is the glyph grown by r pixels: each pixel takes the highest coverage found
        // within a disc around it. It goes first so that the glyph covers its middle. An outline
        // with alpha 0 skips this costly pass.
        if (outline.w > 0) {
            // The width follows the cell size, 4 pixels at 96 and 2 at 64, and never drops below
            // 1.
            int r = std::max(1, n / 24);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    float c = 0;
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx)
                            if (dx * dx + dy * dy <= r * r)
                                c = std::max(c, coverage(x + dx, y + dy));
                    if (c > 0) Blend(x, y, outline, c);
                }
        }
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (float c = coverage(x, y); c > 0) Blend(x, y, color, c);
    }

private:
    // Source-over blending with colours stored unmultiplied by alpha. x and y are relative to the
    // cell and are not checked, so callers must keep them within 0 ... cellSize - 1.
    void Blend(int x, int y, Vec4 color, float coverage) {
        // A row of the sheet spans all the cells, so the stride is the sheet's width and the cell
        // adds an offset in x. In a sheet of four 64 pixel cells, cell 2 starts at column 128 of a
        // 256 pixel row.
        size_t i = (size_t(y) * size_t(sheet_.width()) + size_t(cell_ * sheet_.cellSize + x)) * 4;
        uint8_t* d = &sheet_.rgba[i];
        float sa = color.w * coverage;
        float da = float(d[3]) / 255.0f;
        float oa = sa + da * (1 - sa);
        for (int k = 0; k < 3; ++k) {
            float dc = float(d[k]) / 255.0f;
            // Dividing by the resulting alpha restores the unmultiplied colour. Half coverage on
            // an empty texel gives the full colour at alpha 0.5, whatever colour that texel had;
            // on an opaque texel it gives the even mix at alpha 1. The check avoids dividing by
            // zero.
            float oc = oa > 0 ? (color[k] * sa + dc * da * (1 - sa)) / oa : 0;
            d[k] = uint8_t(std::lround(std::clamp(oc, 0.0f, 1.0f) * 255));
        }
        d[3] = uint8_t(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255));
    }

    SpriteSheet& sheet_;
    int cell_;
};

// ---- shape tests --------------------------------------------------------------

Inside Circle(Vec2 c, float r) {
    // The test captures its values by copy, as in the other shape functions, so the returned shape
    // stays valid after the arguments are gone.
    return {[=](Vec2 p) { return glm::length(p - c) <= r; }, c - Vec2(r), c + Vec2(r)};
}
Inside Ring(Vec2 c, float r0, float r1) {
    return {[=](Vec2 p) {
                float d = glm::length(p - c);
                return d >= r0 && d <= r1;
            },
            c - Vec2(r1), c + Vec2(r1)};
}
// Scales the ellipse to a unit circle and tests there, so both radii must be non-zero.
Inside Ellipse(Vec2 c, Vec2 r) {
    return {[=](Vec2 p) {
                Vec2 q = (p - c) / r;
                return glm::dot(q, q) <= 1;
            },
            c - r, c + r};
}
// Shrinks the rectangle by the radius and accepts points within that radius of the inner part. For
// a box of 0.7 by 1.4 with radius 0.1 the inner half-size is (0.25, 0.6); the outer corner is then
// (0.1, 0.1) away, a distance of 0.14, and falls outside. Radius 0 gives a plain rectangle.
Inside RoundRect(Vec2 lo, Vec2 hi, float radius) {
    return {[=](Vec2 p) {
                Vec2 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f - Vec2(radius);
                Vec2 q = glm::max(glm::abs(p - c) - h, Vec2(0));
                return glm::length(q) <= radius && std::abs(p.x - c.x) <= h.x + radius &&
                       std::abs(p.y - c.y) <= h.y + radius;
            },
            lo, hi};
}
// Segment with round caps.
Inside Capsule(Vec2 a, Vec2 b, float r) {
    return {[=](Vec2 p) {
                Vec2 ab = b - a;
                // Finds the nearest point on the segment as a fraction from a to b; the clamp
                // makes the round ends. The small minimum keeps the division valid when a equals
                // b, where the shape becomes a disc.
                float t =
                    std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
                return glm::length(p - (a + ab * t)) <= r;
            },
            glm::min(a, b) - Vec2(r), glm::max(a, b) + Vec2(r)};
}
// Even-odd test: a point is inside when a ray from it towards positive x crosses the outline an
// odd number of times. The winding direction does not matter, and the last point joins the first
// by itself.
Inside Polygon(std::vector<Vec2> pts) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (Vec2 v : pts) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The points are moved into the test here, so the box has to be worked out before this line.
    auto test = [pts = std::move(pts)](Vec2 p) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            // The first condition holds only for edges whose ends lie on different sides of p.y.
            // It therefore also skips horizontal edges, for which the division below would be by
            // zero.
            if (((pts[i].y > p.y) != (pts[j].y > p.y)) &&
                (p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x))
                in = !in;
        }
        return in;
    };
    return {std::move(test), lo, hi};
}
// Alternates outer and inner corners, starting with an outer one straight up when rot is 0. Five
// points give ten corners, 36 degrees apart. rot is in radians and turns the star
// counterclockwise.
std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rot = 0) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi / 2 + rot + kPi * float(i) / float(points);
        float r = i % 2 ? inner : outer;
        v.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}
Inside Heart(Vec2 c, float s) {
    // The curve reaches 1.14 to each side and from 1.1 below to 1.14 above.
    return {[=](Vec2 p) {
                Vec2 q = (p - c) / s;
                // Moves the curve down by a tenth of its scale, so that its reach above and below
                // c is nearly equal and the square box holds it.
                q.y += 0.1f;
                float a = q.x * q.x + q.y * q.y - 1;
                return a * a * a - q.x * q.x * q.y * q.y * q.y <= 0;
            },
            c - Vec2(1.2f * s), c + Vec2(1.2f * s)};
}
// Counts a sample once even where the parts overlap. Filling two parts separately would blend a
// shared edge pixel twice: two half coverages give alpha 0.75 instead of 0.5.
Inside Union(Inside a, Inside b) {
    return {[=](Vec2 p) { return a(p) || b(p); }, glm::min(a.lo, b.lo), glm::max(a.hi, b.hi)};
}
// Taking b away can only shrink the shape, so the box of a is enough.
Inside Minus(Inside a, Inside b) {
    return {[=](Vec2 p) { return a(p) && !b(p); }, a.lo, a.hi};
}
// Angles are compared directly with the result of atan2, so they must lie in -pi ... pi with a0 <=
// a1; an arc cannot run across the negative x axis. The ends are cut straight along the radius,
// and the box is that of the full circle.
Inside Arc(Vec2 c, float r0, float r1, float a0, float a1) {
    return {[=](Vec2 p) {
                Vec2 d = p - c;
                float r = glm::length(d), a = std::atan2(d.y, d.x);
                return r >= r0 && r <= r1 && a >= a0 && a <= a1;
            },
            c - Vec2(r1), c + Vec2(r1)};
}

// Moods 0 to 2 are happy, sad and wow; any other value draws love. The features come after the two
// discs, which would otherwise cover them.
void Face(Painter& pt, int mood) {
    const Vec4 skin = Hex(0xffd23f), rim = Hex(0xe8a200), dark = Hex(0x5a3a12);
    pt.Fill(Circle({0, 0}, 0.92f), rim);
    pt.Fill(Circle({0, 0}, 0.84f), skin);
    switch (mood) {
        case 0:  // happy
            pt.Fill(Ellipse({-0.3f, 0.25f}, {0.1f, 0.16f}), dark);
            pt.Fill(Ellipse({0.3f, 0.25f}, {0.1f, 0.16f}), dark);
            // From -162 to -18 degrees is the lower part of the ring, which makes a smile.
            pt.Fill(Arc({0, 0.05f}, 0.38f, 0.52f, -kPi * 0.9f, -kPi * 0.1f), dark);
            break;
        case 1:  // sad
            pt.Fill(Ellipse({-0.3f, 0.2f}, {0.1f, 0.14f}), dark);
            pt.Fill(Ellipse({0.3f, 0.2f}, {0.1f, 0.14f}), dark);
            // The upper part of a ring, 27 to 153 degrees, curves the mouth downwards. The centre
            // sits low at -0.62 so that the arc's top ends up at -0.2, below the eyes.
            pt.Fill(Arc({0, -0.62f}, 0.3f, 0.42f, kPi * 0.15f, kPi * 0.85f), dark);
            pt.Fill(Ellipse({0.45f, -0.05f}, {0.08f, 0.14f}), Hex(0x4fb3ff));
            break;
        case 2:  // wow
            pt.Fill(Ellipse({-0.3f, 0.28f}, {0.12f, 0.18f}), dark);
            pt.Fill(Ellipse({0.3f, 0.28f}, {0.12f, 0.18f}), dark);
            pt.Fill(Ellipse({0, -0.35f}, {0.18f, 0.24f}), dark);
            break;
        default:  // love
            pt.Fill(Heart({-0.32f, 0.22f}, 0.2f), Hex(0xe8253f));
            pt.Fill(Heart({0.32f, 0.22f}, 0.2f), Hex(0xe8253f));
            pt.Fill(Arc({0, 0.0f}, 0.36f, 0.5f, -kPi * 0.85f, -kPi * 0.15f), dark);
            break;
    }
}

// The next smaller mip level of a square cell of `n` pixels (n even): each
// texel the mean of the four it covers.
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& rgba, int n) {
    const int h = n / 2;
    std::vector<uint8_t> out(size_t(h) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < h; ++x)
            for (int k = 0; k < 4; ++k) {
                auto at = [&](int dx, int dy) {
                    return int(rgba[(size_t(2 * y + dy) * size_t(n) + size_t(2 * x + dx)) * 4 +
                                    size_t(k)]);
                };
                out[(size_t(y) * size_t(h) + size_t(x)) * 4 + size_t(k)] =
                    uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
            }
    return out;
}

// Mip levels of a cell of `cellSize` that keep whole cells: halving while the
// size stays even.
int TopLevel(int cellSize) {
    int top = 0;
    // Size 64 gives 6 levels below the base, down to a single pixel. Size 96 gives 5, because it
    // stops at the odd size 3. An odd cell size has only its base level.
    for (int n = cellSize; n % 2 == 0 && n > 1; n /= 2) ++top;
    return top;
}

}  // namespace

SpriteSheet BlankSheet(int cellSize, int cells) {
    SpriteSheet s;
    s.cellSize = cellSize;
    s.cells = cells;
    s.rgba.assign(size_t(cellSize) * size_t(cellSize * cells) * 4, 0);
    // Transparent texels keep a white colour so filtering at edges stays clean.
    for (size_t i = 0; i < s.rgba.size(); i += 4) s.rgba[i] = s.rgba[i + 1] = s.rgba[i + 2] = 255;
    return s;
}

// Paints over what the cell holds, so the cell should be blank beforehand. A value without a case
// leaves it untouched.
void PaintParticle(const Font& font, ParticleSprite sprite, SpriteSheet& sheet, int cell) {
    Painter p(sheet, cell);
    switch (sprite) {
        case ParticleSprite::Soft:
            p.Soft(Vec4(1));
            break;
        case ParticleSprite::Dollar:
            p.Glyph(font, '$', 0.85f, Hex(0x3fbf4a), Hex(0x1d5e24));
            break;
        case ParticleSprite::Heart:
            p.Fill(Heart({0, 0}, 0.7f), Hex(0xff3b6b));
            break;
        case ParticleSprite::Star:
            p.Fill(Polygon(StarPoints({0, 0}, 0.95f, 0.42f, 5)), Hex(0xffd23f));
            break;
        case ParticleSprite::Sparkle:
            p.Fill(Polygon(StarPoints({0, 0}, 0.95f, 0.18f, 4)), Vec4(1));
            break;
        case ParticleSprite::EmojiHappy:
        case ParticleSprite::EmojiSad:
        case ParticleSprite::EmojiWow:
        case ParticleSprite::EmojiLove:
            // Turns the sprite into a mood number by subtraction, so the four emoji values must
            // stay consecutive in the order of the cases in Face. PaintIcon depends on the same
            // order in its own enum.
            Face(p, int(sprite) - int(ParticleSprite::EmojiHappy));
            break;
        case ParticleSprite::Confetti:
            p.Fill(RoundRect({-0.35f, -0.7f}, {0.35f, 0.7f}, 0.1f), Vec4(1));
            break;
        default:
            break;
    }
}

SpriteSheet PaintParticleSheet(const Font& font, int cellSize) {
    SpriteSheet s = BlankSheet(cellSize, int(ParticleSprite::Count));
    for (int i = 0; i < int(ParticleSprite::Count); ++i)
        PaintParticle(font, ParticleSprite(i), s, i);
    return s;
}

// Like PaintParticle, draws over the present content in stacking order and leaves the cell alone
// for a value without a case.
void PaintIcon(const Font& font, Icon icon, SpriteSheet& sheet, int cell) {
    Painter p(sheet, cell);
    const Vec4 white(1), gold = Hex(0xffc93c), goldDark = Hex(0xd18f00);
    auto speaker = [&](Painter& pt) {
        pt.Fill(Polygon({{-0.8f, -0.3f},
                         {-0.4f, -0.3f},
                         {0.05f, -0.7f},
                         {0.05f, 0.7f},
                         {-0.4f, 0.3f},
                         {-0.8f, 0.3f}}),
                white);
    };
    // The screen is cut out of the body instead of painted over it, so it stays transparent and
    // the background shows through.
    auto phone = [&](Painter& pt) {
        pt.Fill(Minus(RoundRect({-0.35f, -0.75f}, {0.35f, 0.75f}, 0.12f),
                      RoundRect({-0.24f, -0.55f}, {0.24f, 0.6f}, 0.04f)),
                white);
    };
    switch (icon) {
        case Icon::Coin: {
            // The discs are stacked from large to small: radius 0.95 under 0.8 leaves a dark rim
            // 0.15 wide. The last argument of the glyph call has alpha 0, which turns its outline
            // off.
            p.Fill(Circle({0, 0}, 0.95f), goldDark);
            p.Fill(Circle({0, 0}, 0.8f), gold);
            p.Fill(Ring({0, 0}, 0.66f, 0.72f), goldDark);
            p.Glyph(font, '$', 0.95f, Hex(0xb87400), Vec4(0));
            break;
        }
        case Icon::Star: {
            // A larger star under a smaller one with the same centre leaves the border. StarEmpty
            // uses the same two outlines, so the two icons can replace each other without a shift.
            p.Fill(Polygon(StarPoints({0, -0.05f}, 0.98f, 0.45f, 5)), Hex(0xe89b00));
            p.Fill(Polygon(StarPoints({0, -0.05f}, 0.8f, 0.37f, 5)), Hex(0xffd23f));
            break;
        }
        case Icon::StarEmpty: {
            p.Fill(Polygon(StarPoints({0, -0.05f}, 0.98f, 0.45f, 5)), Hex(0x9aa0a8));
            p.Fill(Polygon(StarPoints({0, -0.05f}, 0.8f, 0.37f, 5)), Hex(0xd5d9de));
            break;
        }
        case Icon::Heart:
            p.Fill(Heart({0, 0}, 0.8f), Hex(0xff3b6b));
            break;
        case Icon::Lock: {
            // The shackle is the upper half of a ring. Its legs below span the same 0.3 to 0.45
            // from the middle, and they overlap both the ring's ends and the body so that no gap
            // shows.
            p.Fill(Arc({0, 0.2f}, 0.3f, 0.45f, 0, kPi), white);
            p.Fill(RoundRect({-0.45f, 0.05f}, {-0.3f, 0.25f}, 0.0f), white);
            p.Fill(RoundRect({0.3f, 0.05f}, {0.45f, 0.25f}, 0.0f), white);
            p.Fill(RoundRect({-0.65f, -0.85f}, {0.65f, 0.15f}, 0.15f), white);
            p.Fill(Circle({0, -0.3f}, 0.12f), Hex(0x555555));
            break;
        }
        case Icon::Gear: {
            std::vector<Vec2> teeth;
            for (int i = 0; i < 32; ++i) {
                float a = 2 * kPi * float(i) / 32;
                // Corners change radius in pairs, two at 0.92 and then two at 0.68, which gives
                // flat-topped teeth. 32 corners in groups of four make eight teeth.
                float r = (i / 2) % 2 ? 0.68f : 0.92f;
                teeth.push_back(Vec2(std::cos(a), std::sin(a)) * r);
            }
            p.Fill(Minus(Polygon(teeth), Circle({0, 0}, 0.3f)), white);
            break;
        }
        case Icon::Sound: {
            speaker(p);
            p.Fill(Arc({0.05f, 0}, 0.3f, 0.42f, -kPi / 4, kPi / 4), white);
            p.Fill(Arc({0.05f, 0}, 0.58f, 0.7f, -kPi / 4, kPi / 4), white);
            break;
        }
        case Icon::SoundOff: {
            speaker(p);
            p.Fill(Capsule({0.3f, -0.3f}, {0.85f, 0.3f}, 0.08f), white);
            p.Fill(Capsule({0.3f, 0.3f}, {0.85f, -0.3f}, 0.08f), white);
            break;
        }
        case Icon::Vibrate: {
            phone(p);
            // Draws the same zigzag on both sides of the phone by mirroring x. Each stroke starts
            // where the previous one ends, and the round caps close the joints.
            for (float sx : {-1.0f, 1.0f}) {
                p.Fill(Capsule({sx * 0.55f, -0.4f}, {sx * 0.7f, -0.15f}, 0.05f), white);
                p.Fill(Capsule({sx * 0.7f, -0.15f}, {sx * 0.55f, 0.1f}, 0.05f), white);
                p.Fill(Capsule({sx * 0.55f, 0.1f}, {sx * 0.7f, 0.35f}, 0.05f), white);
            }
            break;
        }
        case Icon::VibrateOff: {
            phone(p);
            p.Fill(Capsule({-0.75f, -0.75f}, {0.75f, 0.75f}, 0.08f), white);
            break;
        }
        case Icon::Close: {
            p.Fill(Capsule({-0.6f, -0.6f}, {0.6f, 0.6f}, 0.16f), white);
            p.Fill(Capsule({-0.6f, 0.6f}, {0.6f, -0.6f}, 0.16f), white);
            break;
        }
        case Icon::Play:
            p.Fill(Polygon({{-0.45f, -0.75f}, {0.75f, 0}, {-0.45f, 0.75f}}), white);
            break;
        case Icon::Arrow:
            p.Fill(Polygon({{-0.8f, -0.2f},
                            {0.1f, -0.2f},
                            {0.1f, -0.55f},
                            {0.85f, 0},
                            {0.1f, 0.55f},
                            {0.1f, 0.2f},
                            {-0.8f, 0.2f}}),
                   white);
            break;
        case Icon::Hand: {
            p.Fill(Capsule({-0.05f, 0.1f}, {-0.05f, 0.8f}, 0.14f), white);
            p.Fill(RoundRect({-0.4f, -0.85f}, {0.55f, 0.15f}, 0.25f), white);
            p.Fill(Capsule({0.2f, 0.0f}, {0.2f, 0.25f}, 0.12f), white);
            p.Fill(Capsule({0.42f, -0.05f}, {0.42f, 0.15f}, 0.11f), white);
            p.Fill(Capsule({-0.35f, -0.25f}, {-0.6f, 0.05f}, 0.11f), white);
            break;
        }
        case Icon::Video: {
            p.Fill(RoundRect({-0.85f, -0.5f}, {0.35f, 0.5f}, 0.15f), white);
            p.Fill(Polygon({{0.35f, -0.1f}, {0.85f, -0.45f}, {0.85f, 0.45f}, {0.35f, 0.1f}}),
                   white);
            p.Fill(Polygon({{-0.4f, -0.25f}, {0.0f, 0}, {-0.4f, 0.25f}}), Hex(0x333333));
            break;
        }
        case Icon::Check:
            p.Fill(Union(Capsule({-0.65f, 0.0f}, {-0.2f, -0.5f}, 0.14f),
                         Capsule({-0.2f, -0.5f}, {0.7f, 0.6f}, 0.14f)),
                   white);
            break;
        case Icon::Gift: {
            p.Fill(RoundRect({-0.75f, -0.85f}, {0.75f, 0.25f}, 0.08f), Hex(0xe8453c));
            p.Fill(RoundRect({-0.85f, 0.2f}, {0.85f, 0.5f}, 0.06f), Hex(0xff6a5c));
            // The ribbon must follow the box and the lid, since it runs over both.
            p.Fill(RoundRect({-0.12f, -0.85f}, {0.12f, 0.5f}, 0), Hex(0xffd23f));
            p.Fill(Ellipse({-0.3f, 0.68f}, {0.28f, 0.16f}), Hex(0xffd23f));
            p.Fill(Ellipse({0.3f, 0.68f}, {0.28f, 0.16f}), Hex(0xffd23f));
            break;
        }
        case Icon::Shirt:
            p.Fill(Polygon({{-0.45f, -0.85f},
                            {0.45f, -0.85f},
                            {0.45f, 0.2f},
                            {0.65f, 0.05f},
                            {0.9f, 0.45f},
                            {0.45f, 0.8f},
                            {0.18f, 0.8f},
                            {0, 0.62f},
                            {-0.18f, 0.8f},
                            {-0.45f, 0.8f},
                            {-0.9f, 0.45f},
                            {-0.65f, 0.05f},
                            {-0.45f, 0.2f}}),
                   white);
            break;
        case Icon::Cash: {
            p.Fill(RoundRect({-0.92f, -0.52f}, {0.92f, 0.52f}, 0.1f), Hex(0x2f8f3f));
            p.Fill(RoundRect({-0.8f, -0.4f}, {0.8f, 0.4f}, 0.06f), Hex(0x56b35a));
            p.Fill(Ellipse({0, 0}, {0.3f, 0.3f}), Hex(0x9ee39a));
            p.Glyph(font, '$', 0.55f, Hex(0x1d5e24), Vec4(0));
            break;
        }
        case Icon::Ring:
            p.Fill(Ring({0, 0}, 0.8f, 0.97f), white);
            break;
        case Icon::Logo: {
            p.Fill(Circle({0, 0}, 0.95f), goldDark);
            p.Fill(Circle({0, 0}, 0.82f), gold);
            p.Glyph(font, '$', 1.0f, white, Hex(0xb87400));
            break;
        }
        case Icon::EmojiHappy:
        case Icon::EmojiSad:
        case Icon::EmojiWow:
        case Icon::EmojiLove:
            Face(p, int(icon) - int(Icon::EmojiHappy));
            break;
        case Icon::Needle: {
            // A pointer: a bar ending in a tip at the bottom, with a dark rim so
            // it shows over every zone colour.
            const Vec4 rim = Hex(0x222233);
            // The rim is the same tip and bar drawn larger and first; the white pair then leaves
            // its edge visible.
            p.Fill(Polygon({{-0.75f, -0.25f}, {0, -1.0f}, {0.75f, -0.25f}}), rim);
            p.Fill(RoundRect({-0.5f, -0.4f}, {0.5f, 1.0f}, 0.3f), rim);
            p.Fill(Polygon({{-0.5f, -0.3f}, {0, -0.85f}, {0.5f, -0.3f}}), white);
            p.Fill(RoundRect({-0.3f, -0.4f}, {0.3f, 0.9f}, 0.2f), white);
            break;
        }
        case Icon::Burst:
            p.Fill(Polygon(StarPoints({0, 0}, 0.98f, 0.55f, 14)), white);
            break;
        case Icon::ArrowsLeftRight:
            p.Fill(Polygon({{-0.95f, 0},
                            {-0.45f, -0.55f},
                            {-0.45f, -0.2f},
                            {0.45f, -0.2f},
                            {0.45f, -0.55f},
                            {0.95f, 0},
                            {0.45f, 0.55f},
                            {0.45f, 0.2f},
                            {-0.45f, 0.2f},
                            {-0.45f, 0.55f}}),
                   white);
            break;
        default:
            break;
    }
}

SpriteSheet PaintIconSheet(const Font& font, int cellSize) {
    SpriteSheet s = BlankSheet(cellSize, int(Icon::Count));
    for (int i = 0; i < int(Icon::Count); ++i) PaintIcon(font, Icon(i), s, i);
    return s;
}

SpriteSheet PaintAppIcon(const Font& font, int size) {
    SR_ASSERT(size > 0, "an icon needs a size");
    const Vec4 background = Hex(0x1b1f3b);
    // For size 180 the logo is 144 pixels wide and starts at 18. It is painted at this final size,
    // so it needs no rescaling when copied.
    const int logoSize = std::max(1, int(std::lround(float(size) * 0.8f)));
    SpriteSheet logo = BlankSheet(logoSize, 1);
    PaintIcon(font, Icon::Logo, logo, 0);
    SpriteSheet icon = BlankSheet(size, 1);
    const int at = (size - logoSize) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* d = &icon.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            const int lx = x - at, ly = y - at;
            const bool inLogo = lx >= 0 && ly >= 0 && lx < logoSize && ly < logoSize;
            // Pixels outside the logo have no source; their coverage is then 0 and they get the
            // plain background.
            const uint8_t* l =
                inLogo ? &logo.rgba[(size_t(ly) * size_t(logoSize) + size_t(lx)) * 4] : nullptr;
            const float a = l ? float(l[3]) / 255.0f : 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float over = l ? float(l[k]) / 255.0f : 0.0f;
                // The logo's colour is unmultiplied, so it is weighted by its alpha here. The
                // background counts as opaque, and so the result always is.
                d[k] = uint8_t(std::lround((over * a + background[k] * (1 - a)) * 255));
            }
            d[3] = 255;
        }
    return icon;
}

// Keeps the painter and paints nothing yet. The painter is called later, possibly from a draw, so
// whatever it refers to must live as long as the atlas.
SpriteAtlas::SpriteAtlas(int cellSize, int cells, CellPainter paint)
    : texture_(std::make_unique<gl::Texture>()),
      cellSize_(cellSize),
      cells_(cells),
      topLevel_(TopLevel(cellSize)),
      paint_(std::move(paint)),
      painted_(size_t(cells), false),
      unpainted_(cells) {
    SR_ASSERT(cellSize > 0 && cells > 0 && paint_, "a sprite atlas needs cells and a painter");
    Allocate(nullptr);
}

// All cells are marked as painted and unpainted_ stays 0, so Paint returns before it could reach
// the empty paint_. The sheet is read only during construction.
SpriteAtlas::SpriteAtlas(const SpriteSheet& sheet)
    : texture_(std::make_unique<gl::Texture>()),
      cellSize_(sheet.cellSize),
      cells_(sheet.cells),
      topLevel_(TopLevel(sheet.cellSize)),
      painted_(size_t(sheet.cells), true) {
    Allocate(&sheet);
}

// Defined here because the header only declares gl::Texture, and the unique_ptr needs the complete
// type to delete it.
SpriteAtlas::~SpriteAtlas() = default;

void SpriteAtlas::Allocate(const SpriteSheet* painted) {
    if (!painted) {
        // Every level, transparent: cells are painted into it later.
        for (int level = 0, n = cellSize_; level <= topLevel_; ++level, n /= 2)
            texture_->UploadLevel(level, n * cells_, n, 4, BlankSheet(n, cells_).rgba.data(),
                                  topLevel_);
        return;
    }
    // Every level at once, each cell filtered within itself.
    const SpriteSheet& sheet = *painted;
    // The row is split into separate cells first, so that halving cannot mix texels across a cell
    // border.
    std::vector<std::vector<uint8_t>> cells;
    const size_t cellBytes = size_t(cellSize_) * size_t(cellSize_) * 4;
    for (int c = 0; c < cells_; ++c) {
        std::vector<uint8_t>& cell = cells.emplace_back(cellBytes);
        for (int y = 0; y < cellSize_; ++y)
            std::copy_n(
                &sheet.rgba[(size_t(y) * size_t(sheet.width()) + size_t(c * cellSize_)) * 4],
                size_t(cellSize_) * 4, &cell[size_t(y) * size_t(cellSize_) * 4]);
    }
    for (int level = 0, n = cellSize_; level <= topLevel_; ++level, n /= 2) {
        std::vector<uint8_t> row(size_t(n) * size_t(n * cells_) * 4);
        for (int c = 0; c < cells_; ++c) {
            // Replaces the cell by its next smaller level, made from the one before; n * 2 is that
            // earlier size. The levels must therefore be made in order.
            if (level > 0) cells[size_t(c)] = HalfSize(cells[size_t(c)], n * 2);
            for (int y = 0; y < n; ++y)
                std::copy_n(&cells[size_t(c)][size_t(y) * size_t(n) * 4], size_t(n) * 4,
                            &row[(size_t(y) * size_t(n * cells_) + size_t(c * n)) * 4]);
        }
        texture_->UploadLevel(level, n * cells_, n, 4, row.data(), topLevel_);
    }
}

// Expects a one-cell sheet of the atlas's own cell size and builds the same levels as Allocate,
// for this cell alone.
void SpriteAtlas::UploadCell(const SpriteSheet& oneCell, int cell) const {
    std::vector<uint8_t> level = oneCell.rgba;
    for (int l = 0, n = cellSize_; l <= topLevel_; ++l, n /= 2) {
        if (l > 0) level = HalfSize(level, n * 2);
        // The cell's place shrinks with the level: with 64 pixel cells, cell 3 starts at x = 192
        // on level 0 and at 96 on level 1.
        texture_->UploadRegion(l, cell * n, 0, n, n, 4, level.data());
    }
}

// Does the work at most once per cell. It changes the texture although it is const, so it needs
// the GL context, as do the functions that call it.
void SpriteAtlas::Paint(int cell) const {
    SR_ASSERT(cell >= 0 && cell < cells_, "sprite cell out of range: check the look's number");
    if (painted_[size_t(cell)]) return;
    SpriteSheet one = BlankSheet(cellSize_, 1);
    paint_(one, cell);
    UploadCell(one, cell);
    // Marked only after the upload, so a painter that throws leaves the cell to be tried again.
    // The counter must go down together with the flag, because the loops below stop when it
    // reaches 0.
    painted_[size_t(cell)] = true;
    --unpainted_;
}

// The first request for a cell bears the cost of painting and uploading it; later ones only check
// a flag. Other cells may still be transparent in the texture returned.
const gl::Texture& SpriteAtlas::texture(int cell) const {
    Paint(cell);
    return *texture_;
}

// Once nothing is left to paint, the loop ends at its first check, so calling this for each draw
// stays cheap.
const gl::Texture& SpriteAtlas::texture() const {
    for (int c = 0; c < cells_ && unpainted_ > 0; ++c) Paint(c);
    return *texture_;
}

bool SpriteAtlas::PaintAhead(int count) const {
    // Only cells painted here use up the count; finished ones are passed over, lowest number
    // first. A count of 0 paints nothing and just reports whether work remains.
    for (int c = 0; c < cells_ && unpainted_ > 0 && count > 0; ++c)
        if (!painted_[size_t(c)]) {
            Paint(c);
            --count;
        }
    return unpainted_ > 0;
}

}  // namespace sr::present
