// Signed-distance glyph atlas and text layout.
//
// - The character set is printable ASCII plus the symbols the game's labels
//   use (multiply and divide signs, bullets, a few shapes); each glyph of it is
//   baked once, on first use, and packed left to right, row by row.
// - Layout is deterministic and independent of GL, so it is tested headless.

#include "present/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "engine/assert.h"

namespace sr::present {

struct Font::Impl {
    stbtt_fontinfo info{};
    float scale = 1;  // font units to bake pixels
};

namespace {

// Printable ASCII, then the symbols. The browser build ships the font cut
// down to these (and Latin-1): a new symbol goes into cmake/emscripten.cmake too.
constexpr uint32_t kAsciiFirst = 32, kAsciiEnd = 127;

const std::vector<uint32_t>& CharacterSet() {
    static const std::vector<uint32_t> cps = [] {
        std::vector<uint32_t> v;
        for (uint32_t c = kAsciiFirst; c < kAsciiEnd; ++c) v.push_back(c);
        for (uint32_t c : {0x00D7u, 0x00F7u, 0x2022u, 0x2026u, 0x2212u, 0x20ACu, 0x00A3u, 0x2605u,
                           0x2606u, 0x2665u, 0x2713u, 0x2715u, 0x25B6u, 0x00B0u, 0x00E9u, 0x2192u})
            v.push_back(c);
        return v;
    }();
    return cps;
}

bool InCharacterSet(uint32_t cp) {
    if (cp >= kAsciiFirst && cp < kAsciiEnd) return true;
    const auto& set = CharacterSet();
    return std::find(set.begin() + (kAsciiEnd - kAsciiFirst), set.end(), cp) != set.end();
}

// A glyph's signed distance field as stb_truetype's stbtt_GetGlyphSDF lays it
// out (the same box, padding and values: `onEdge` on the outline,
// `perPixel` more for each pixel inside), computed a row at a time: the
// outline is cut into short straight pieces, each row finds where it crosses
// them once (inside or out for the whole row), and each pixel measures only
// the pieces near enough to change its value. About ten times faster than
// testing every piece of the outline at every pixel.
std::vector<uint8_t> GlyphField(const stbtt_fontinfo& info, int glyph, float scale, int padding,
                                float onEdge, float perPixel, int& w, int& h, int& xoff,
                                int& yoff) {
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, 0, 0, &ix0, &iy0, &ix1, &iy1);
    if (ix0 == ix1 || iy0 == iy1) return {};
    ix0 -= padding;
    iy0 -= padding;
    ix1 += padding;
    iy1 += padding;
    w = ix1 - ix0;
    h = iy1 - iy0;
    xoff = ix0;
    yoff = iy0;

    // The outline in pixels, y down, as straight pieces.
    struct Piece {
        float x0, y0, x1, y1;
    };
    std::vector<Piece> pieces;
    stbtt_vertex* verts = nullptr;
    const int count = stbtt_GetGlyphShape(&info, glyph, &verts);
    constexpr float kFlat = 0.02f;  // pixels a piece may stray from the curve
    float px = 0, py = 0;
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = verts[i];
        const float x = float(v.x) * scale, y = -float(v.y) * scale;
        auto add = [&](float ax, float ay, float bx, float by) {
            if (ax != bx || ay != by) pieces.push_back({ax, ay, bx, by});
        };
        if (v.type == STBTT_vline) {
            add(px, py, x, y);
        } else if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) {
            const float cx = float(v.cx) * scale, cy = -float(v.cy) * scale;
            const float cx1 = float(v.cx1) * scale, cy1 = -float(v.cy1) * scale;
            const bool cubic = v.type == STBTT_vcubic;
            const float bend = cubic ? std::hypot(px - 2 * cx + cx1, py - 2 * cy + cy1) +
                                           std::hypot(cx - 2 * cx1 + x, cy - 2 * cy1 + y)
                                     : std::hypot(px - 2 * cx + x, py - 2 * cy + y);
            const int n = std::clamp(int(std::ceil(std::sqrt(bend / (8 * kFlat)))), 1, 64);
            float lx = px, ly = py;
            for (int k = 1; k <= n; ++k) {
                const float t = float(k) / float(n), u = 1 - t;
                float qx, qy;
                if (cubic) {
                    qx = u * u * u * px + 3 * u * u * t * cx + 3 * u * t * t * cx1 + t * t * t * x;
                    qy = u * u * u * py + 3 * u * u * t * cy + 3 * u * t * t * cy1 + t * t * t * y;
                } else {
                    qx = u * u * px + 2 * u * t * cx + t * t * x;
                    qy = u * u * py + 2 * u * t * cy + t * t * y;
                }
                add(lx, ly, qx, qy);
                lx = qx;
                ly = qy;
            }
        }
        px = x;
        py = y;
    }
    stbtt_FreeShape(&info, verts);

    // Beyond this distance every value is clamped to 0 or 255.
    const float reach = std::max(onEdge, 255 - onEdge) / perPixel + 1;
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    std::vector<std::pair<float, int>> crossings;
    std::vector<const Piece*> near;
    for (int y = 0; y < h; ++y) {
        const float sy = float(iy0 + y) + 0.5f;
        crossings.clear();
        near.clear();
        for (const Piece& p : pieces) {
            if ((p.y0 > sy) != (p.y1 > sy))
                crossings.push_back(
                    {p.x0 + (sy - p.y0) * (p.x1 - p.x0) / (p.y1 - p.y0), p.y1 > p.y0 ? 1 : -1});
            if (std::min(p.y0, p.y1) - reach < sy && std::max(p.y0, p.y1) + reach > sy)
                near.push_back(&p);
        }
        std::sort(crossings.begin(), crossings.end());
        // Winding to the right of each pixel: all crossings, less those passed.
        int winding = 0;
        for (const auto& c : crossings) winding += c.second;
        size_t next = 0;
        for (int x = 0; x < w; ++x) {
            const float sx = float(ix0 + x) + 0.5f;
            while (next < crossings.size() && crossings[next].first < sx)
                winding -= crossings[next++].second;
            float best = reach, best2 = reach * reach;
            for (const Piece* p : near) {
                if (std::min(p->x0, p->x1) - best > sx || std::max(p->x0, p->x1) + best < sx)
                    continue;
                const float dx = p->x1 - p->x0, dy = p->y1 - p->y0;
                const float t = std::clamp(
                    ((sx - p->x0) * dx + (sy - p->y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                const float ex = p->x0 + t * dx - sx, ey = p->y0 + t * dy - sy;
                if (const float d2 = ex * ex + ey * ey; d2 < best2) {
                    best2 = d2;
                    best = std::sqrt(d2);
                }
            }
            const float value = onEdge + perPixel * (winding != 0 ? best : -best);
            out[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::clamp(value, 0.0f, 255.0f));
        }
    }
    return out;
}

// Stands for a character of the set the font lacks, and for any character
// outside the set.
const Glyph kNoGlyph{};

}  // namespace

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = byte(i + size_t(k));
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

std::filesystem::path DefaultFontPath() {
    std::filesystem::path p = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(p))
        throw std::runtime_error("font not found: " + p.string() +
                                 " (install the Debian package fonts-dejavu-core)");
    return p;
}

Font::Font(const std::filesystem::path& ttf) : impl_(new Impl) {
    std::ifstream in(ttf, std::ios::binary);
    if (!in) {
        delete impl_;
        throw std::runtime_error("cannot read font file " + ttf.string());
    }
    ttf_.assign(std::istreambuf_iterator<char>(in), {});
    if (ttf_.empty() || !stbtt_InitFont(&impl_->info, ttf_.data(), 0)) {
        delete impl_;
        throw std::runtime_error("not a TrueType font: " + ttf.string());
    }
    impl_->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    ascent_ = float(asc) * impl_->scale;
    descent_ = float(desc) * impl_->scale;
    lineHeight_ = float(asc - desc + gap) * impl_->scale;
}

Font::~Font() {
    delete impl_;
}

const Glyph& Font::Bake(uint32_t cp) const {
    auto found = glyphs_.find(cp);
    if (found != glyphs_.end()) return found->second;
    int glyphIndex = stbtt_FindGlyphIndex(&impl_->info, int(cp));
    if (glyphIndex == 0 && cp != ' ') return glyphs_[cp] = kNoGlyph;  // the font lacks it
    Glyph g;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyphIndex, &adv, &lsb);
    g.advance = float(adv) * impl_->scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    const float distScale = 128.0f / float(kPadding);
    std::vector<uint8_t> sdf = GlyphField(impl_->info, glyphIndex, impl_->scale, kPadding, 128,
                                          distScale, w, h, xoff, yoff);
    if (!sdf.empty()) {
        if (penX_ + w + 1 > atlasWidth_) {
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        // The atlas holds the whole character set of the game's font with
        // room to spare.
        SR_ASSERT(penY_ + h + 1 <= atlasHeight_, "glyph atlas too small: make it taller");
        patches_.push_back({penX_, penY_, w, h, std::move(sdf)});
        g.visible = true;
        g.x0 = float(xoff);
        g.x1 = float(xoff + w);
        g.y1 = float(-yoff);  // stb's y grows down from the baseline
        g.y0 = float(-(yoff + h));
        g.u0 = float(penX_) / float(atlasWidth_);
        g.u1 = float(penX_ + w) / float(atlasWidth_);
        g.v0 = float(penY_) / float(atlasHeight_);
        g.v1 = float(penY_ + h) / float(atlasHeight_);
        penX_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
    }
    return glyphs_[cp] = g;
}

const Glyph& Font::glyph(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    const Glyph* g = it != glyphs_.end()         ? &it->second
                     : InCharacterSet(codepoint) ? &Bake(codepoint)
                                                 : nullptr;
    // The set's characters the font lacks, and those outside the set, fall back.
    if (g && (g->visible || g->advance > 0)) return *g;
    if (codepoint == 0x2212) return glyph('-');
    return codepoint == '?' ? kNoGlyph : glyph('?');
}

std::vector<Font::AtlasPatch> Font::TakeAtlasPatches() const {
    return std::exchange(patches_, {});
}

bool Font::BakeAhead(int count) const {
    const auto& set = CharacterSet();
    for (; aheadNext_ < set.size() && count > 0; ++aheadNext_)
        if (!glyphs_.count(set[aheadNext_])) {
            Bake(set[aheadNext_]);
            --count;
        }
    return aheadNext_ < set.size();
}

float Font::Measure(std::string_view utf8, float size) const {
    return Layout(utf8, size).width;
}

TextLayout Font::Layout(std::string_view utf8, float size, float wrapWidth) const {
    const float k = size / kBakeSize;
    std::vector<std::vector<uint32_t>> lines(1);
    // Split into lines first: explicit breaks, then word wrap.
    {
        std::vector<uint32_t> cps;
        for (size_t i = 0; i < utf8.size();) cps.push_back(NextCodepoint(utf8, i));
        float x = 0;
        size_t lastSpace = SIZE_MAX;  // index in the current line
        for (uint32_t cp : cps) {
            if (cp == '\r') continue;
            if (cp == '\n') {
                lines.emplace_back();
                x = 0;
                lastSpace = SIZE_MAX;
                continue;
            }
            auto& line = lines.back();
            float adv = glyph(cp).advance * k;
            if (wrapWidth > 0 && x + adv > wrapWidth && cp != ' ' && lastSpace != SIZE_MAX) {
                std::vector<uint32_t> rest(line.begin() + long(lastSpace) + 1, line.end());
                line.resize(lastSpace);
                lines.push_back(std::move(rest));
                x = 0;
                for (uint32_t r : lines.back()) x += glyph(r).advance * k;
                lastSpace = SIZE_MAX;
            }
            auto& cur = lines.back();
            if (cp == ' ') lastSpace = cur.size();
            cur.push_back(cp);
            x += adv;
        }
    }
    TextLayout out;
    const float lh = lineHeight(size);
    for (size_t li = 0; li < lines.size(); ++li) {
        float x = 0, y = -float(li) * lh;
        uint32_t prev = 0;
        for (uint32_t cp : lines[li]) {
            if (prev) {
                int kern = stbtt_GetCodepointKernAdvance(&impl_->info, int(prev), int(cp));
                x += float(kern) * impl_->scale * k;
            }
            const Glyph& g = glyph(cp);
            if (g.visible)
                out.quads.push_back({x + g.x0 * k, y + g.y0 * k, x + g.x1 * k, y + g.y1 * k, g.u0,
                                     g.v0, g.u1, g.v1, int(li)});
            x += g.advance * k;
            prev = cp;
        }
        // Trailing spaces do not count toward the width.
        float w = x;
        for (auto it = lines[li].rbegin(); it != lines[li].rend() && *it == ' '; ++it)
            w -= glyph(' ').advance * k;
        out.lineWidths.push_back(w);
        out.width = std::max(out.width, w);
    }
    out.height = float(lines.size()) * lh;
    return out;
}

float Font::OutlineEdge(float emFraction) {
    const float distScale = 128.0f / float(kPadding);
    float px = std::min(emFraction * kBakeSize, float(kPadding) - 1);
    return std::max(0.5f - px * distScale / 255.0f, 0.02f);
}

std::vector<uint8_t> Font::Rasterize(uint32_t codepoint, float size, int& w, int& h) const {
    float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
    int xoff = 0, yoff = 0;
    unsigned char* bmp =
        stbtt_GetCodepointBitmap(&impl_->info, scale, scale, int(codepoint), &w, &h, &xoff, &yoff);
    std::vector<uint8_t> out;
    if (bmp) out.assign(bmp, bmp + size_t(w) * size_t(h));
    stbtt_FreeBitmap(bmp, nullptr);
    return out;
}

}  // namespace sr::present
