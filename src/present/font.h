#pragma once
// Text: a signed-distance glyph atlas baked from a TrueType font, and the
// layout of UTF-8 strings into glyph quads.
//
// - One atlas serves every size: glyphs are baked once at kBakeSize pixels per
//   em as distance fields, so labels scale and get an outline in the shader.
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

    const std::vector<uint8_t>& atlas() const { return atlas_; }
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const Glyph& glyph(uint32_t codepoint) const;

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
    void Bake();
    std::vector<unsigned char> ttf_;
    struct Impl;
    Impl* impl_ = nullptr;
    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 1024, atlasHeight_ = 512;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
};

// Decodes one UTF-8 sequence at `i`, advancing it; invalid bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

// The game's label font (DejaVu Sans Bold) from the system fonts folder;
// throws with the path tried when it is missing.
std::filesystem::path DefaultFontPath();

}  // namespace sr::present
