#pragma once
// Text: a signed-distance glyph atlas baked from a TrueType font, and the
// layout of UTF-8 strings into glyph quads.
//
// - One atlas serves every size: glyphs are baked once at kBakeSize pixels per
//   em as distance fields, so labels scale and get an outline in the shader.
// - A glyph is baked when a text first needs it, or ahead of that on a quiet
//   frame (BakeAhead): the first picture waits only for its own letters. The
//   atlas lives on the GPU alone; each baked glyph is handed over once as a
//   patch (TakeAtlasPatches), so no copy of the atlas stays in memory.
// - Layout works in pixels with a bottom-left origin: a line's baseline is at
//   its y, glyph quads extend up from it.
// - Characters the font lacks are drawn as '?'.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sr::present {

struct Glyph {
    float advance = 0;     // pixels at bake size
    float x0 = 0, y0 = 0;  // quad corners relative to the pen, y up, bake size
    float x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates (v down)
    bool visible = false;
};

struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels, bottom-left origin
    float u0, v0, u1, v1;
    int line;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<float> lineWidths;  // pixels, trailing spaces excluded
    float width = 0;                // widest line, pixels
    float height = 0;               // all lines, pixels
};

class Font {
public:
    static constexpr float kBakeSize = 48;
    static constexpr int kPadding = 8;  // distance field reach in atlas pixels

    // Throws std::runtime_error naming the file when it cannot be read or parsed.
    explicit Font(const std::filesystem::path& ttf);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    // Bakes the glyph the first time it is asked for.
    const Glyph& glyph(uint32_t codepoint) const;

    // A glyph baked since the last TakeAtlasPatches: its place in the atlas
    // and its distance field, rows top down (v grows with the row).
    struct AtlasPatch {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };
    std::vector<AtlasPatch> TakeAtlasPatches() const;
    // Bakes up to `count` glyphs of the game's character set that no text has
    // needed yet; false once every one is baked.
    bool BakeAhead(int count) const;
    int bakedGlyphs() const { return int(glyphs_.size()); }

    // Line metrics at `size` pixels per em.
    float ascent(float size) const { return ascent_ * size / kBakeSize; }
    float descent(float size) const { return descent_ * size / kBakeSize; }  // negative
    float lineHeight(float size) const { return lineHeight_ * size / kBakeSize; }

    float Measure(std::string_view utf8, float size) const;
    // Lays out `utf8` with its first baseline at y = 0 and x from 0; with a
    // positive `wrapWidth`, breaks lines at spaces to stay within it.
    // Explicit '\n' always breaks.
    TextLayout Layout(std::string_view utf8, float size, float wrapWidth = 0) const;

    // Threshold of the distance field for an outline `emFraction` wide.
    static float OutlineEdge(float emFraction);

    // A coverage bitmap (0 ... 255) of one character at `size` pixels, for
    // sprite looks; `w` and `h` receive its size.
    std::vector<uint8_t> Rasterize(uint32_t codepoint, float size, int& w, int& h) const;

private:
    // Bakes a codepoint of the character set into the atlas (once).
    const Glyph& Bake(uint32_t codepoint) const;
    std::vector<unsigned char> ttf_;
    struct Impl;
    Impl* impl_ = nullptr;
    int atlasWidth_ = 1024, atlasHeight_ = 512;
    // Baking on demand fills these from const lookups; the font is used from
    // one thread.
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
    mutable std::vector<AtlasPatch> patches_;
    mutable int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    mutable size_t aheadNext_ = 0;  // index into the character set
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
};

// Decodes one UTF-8 sequence at `i`, advancing it; invalid bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

// The game's label font (DejaVu Sans Bold) from the system fonts folder;
// throws with the path tried when it is missing.
std::filesystem::path DefaultFontPath();

}  // namespace sr::present
