// The interface pass.
//
// - Everything is one vertex stream per frame, in command order, so later
//   elements cover earlier ones as the canvas lists them; it is drawn in runs
//   of one kind of quad, each kind by a program that does only its own work
//   (a software renderer pays per pixel for every instruction).
// - Shapes are signed-distance rounded rects evaluated per pixel (crisp at
//   any scale); text samples the glyph distance field with an outline.
// - A big shape is cut in nine: its edges and corners take the distance math,
//   its middle, where that math gives the plain colour, is drawn plain.
// - Fill fractions cut horizontal and vertical fills in the geometry; radial
//   fills are cut per pixel, clockwise from the top.

#include "present/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/device.h"
#include "engine/log.h"
#include "present/font.h"
#include "present/image.h"
#include "present/sprite_atlas.h"

namespace sr::present {

namespace {

// One source for every kind of quad; KIND picks what a program keeps, so
// plain colour costs no distance math, and only radial fills pay for atan.
// What is the same over a quad (colours, sizes, the fill) is flat.
const char* kUiVs = R"(
layout(location = 0) in vec4 aPosUv;
layout(location = 1) in vec4 aLocal;
layout(location = 2) in vec4 aParams;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aColor2;
uniform vec2 uScreen;
flat out vec4 vColor;
#if KIND != KIND_FLAT
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec4 vColor2;
#endif
#if RADIAL
flat out float vRadial;
#endif
void main() {
    vColor = aColor;
#if KIND != KIND_FLAT
    vUv = aPosUv.zw;
    vLocal = aLocal.xy;
    vShape = vec4(aLocal.zw, aParams.x, aParams.z);
    vColor2 = aColor2;
#endif
#if RADIAL
    vRadial = aParams.w;
#endif
    gl_Position = vec4(aPosUv.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
flat in vec4 vColor;
#if KIND != KIND_FLAT
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vShape;  // half width, half height, corner radius, border or outline edge
flat in vec4 vColor2;
uniform sampler2D uTex;
#endif
#if RADIAL
flat in float vRadial;
#endif
layout(location = 0) out vec4 fragColor;

#if KIND == KIND_SHAPE
float roundRect(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#endif

void main() {
#if KIND == KIND_FLAT
    fragColor = vColor;
#else
    vec4 color;
#if KIND == KIND_SHAPE
    float d = roundRect(vLocal, vShape.xy, vShape.z);
    float a = clamp(0.5 - d, 0.0, 1.0);
    color = vColor;
    if (vColor2.a > 0.0) {
        float b = clamp(0.5 - (d + vShape.w), 0.0, 1.0);
        color = mix(vColor2, vColor, b);
    }
    color.w *= a;
#elif KIND == KIND_TEXT
    float s = texture(uTex, vUv).r;
    float w = max(fwidth(s) * 0.75, 0.004);
    float fill = smoothstep(0.5 - w, 0.5 + w, s);
    float edge = vShape.w;
    float line = edge < 0.5 ? smoothstep(edge - w, edge + w, s) : 0.0;
    vec4 outline = vec4(vColor2.rgb, vColor2.a * line);
    color = vec4(mix(outline.rgb, vColor.rgb, fill),
                 vColor.a * fill + outline.w * (1.0 - fill));
#else
    color = texture(uTex, vUv) * vColor;
#endif
#if RADIAL
    // Clockwise from the top, as radial fills of timers and dials go.
    float angle = atan(vLocal.x, vLocal.y) / 6.2831853;
    if (angle < 0.0) angle += 1.0;
    if (angle > vRadial) discard;
#endif
    if (color.w <= 0.003) discard;
    fragColor = color;
#endif
}
)";

uint32_t Pack(const Vec4& c) {
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return b(c.x) | (b(c.y) << 8) | (b(c.z) << 16) | (b(c.w) << 24);
}

}  // namespace

UiRenderer::UiRenderer(const Font& font, const SpriteAtlas& icons) : font_(font), icons_(icons) {
    // Empty until glyphs are baked into it (UploadGlyphs).
    const std::vector<uint8_t> blank(size_t(font.atlasWidth()) * size_t(font.atlasHeight()), 0);
    fontTexture_.Upload(font.atlasWidth(), font.atlasHeight(), 1, blank.data());
    vao_.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 6, nullptr, GL_DYNAMIC_DRAW);
    gl::FloatAttribute(0, 4, sizeof(Vertex), offsetof(Vertex, x));
    gl::FloatAttribute(1, 4, sizeof(Vertex), offsetof(Vertex, lx));
    gl::FloatAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, radius));
    gl::ByteColorAttribute(3, sizeof(Vertex), offsetof(Vertex, color));
    gl::ByteColorAttribute(4, sizeof(Vertex), offsetof(Vertex, color2));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() = default;

gl::Program& UiRenderer::ProgramFor(Kind kind) {
    std::unique_ptr<gl::Program>& p = programs_[size_t(kind)];
    if (p) return *p;
    static const char* const kNames[] = {"ui flat",    "ui shape",        "ui text",
                                         "ui picture", "ui radial shape", "ui radial picture"};
    int base = 0;
    bool radial = false;
    switch (kind) {
        case Kind::Flat:
            base = 0;
            break;
        case Kind::Shape:
            base = 1;
            break;
        case Kind::Text:
            base = 2;
            break;
        case Kind::Picture:
            base = 3;
            break;
        case Kind::RadialShape:
            base = 1;
            radial = true;
            break;
        default:
            base = 3;
            radial = true;
            break;
    }
    const std::string defines =
        "#define KIND_FLAT 0\n#define KIND_SHAPE 1\n#define KIND_TEXT 2\n#define KIND_PICTURE 3\n"
        "#define KIND " +
        std::to_string(base) + "\n#define RADIAL " + (radial ? "1" : "0") + "\n";
    const std::string vs = defines + kUiVs, fs = defines + kUiFs;
    p = std::make_unique<gl::Program>(kNames[size_t(kind)], vs.c_str(), fs.c_str());
    return *p;
}

void UiRenderer::Quad(Kind kind, const gl::Texture* texture, const Vertex (&c)[4]) {
    const bool opaque = kind == Kind::Flat && (c[0].color >> 24) == 255;
    if (batches_.empty() || batches_.back().kind != kind || batches_.back().texture != texture)
        batches_.push_back({vertices_.size(), kind, texture, opaque});
    else
        batches_.back().opaque = batches_.back().opaque && opaque;
    vertices_.insert(vertices_.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
}

void UiRenderer::AddRect(const UiRect& r) {
    PixelRect box = r.rect;
    if (box.width() <= 0 || box.height() <= 0 || r.color.w <= 0) return;
    float cx = (box.x0 + box.x1) * 0.5f, cy = (box.y0 + box.y1) * 0.5f;
    float hw = box.width() * 0.5f, hh = box.height() * 0.5f;
    // The drawn part: horizontal and vertical fills shrink the quad.
    PixelRect part = box;
    float amount = std::clamp(r.fillAmount, 0.0f, 1.0f);
    if (r.fill == FillMethod::Horizontal) {
        if (r.fillOrigin == 0)
            part.x1 = box.x0 + box.width() * amount;
        else
            part.x0 = box.x1 - box.width() * amount;
    } else if (r.fill == FillMethod::Vertical) {
        if (r.fillOrigin == 0)
            part.y1 = box.y0 + box.height() * amount;
        else
            part.y0 = box.y1 - box.height() * amount;
    }
    if (part.width() <= 0 || part.height() <= 0) return;
    const bool radialCut = r.fill == FillMethod::Radial && amount < 0.999f;
    float radial = r.fill == FillMethod::Radial ? amount : 1.0f;
    if (radial <= 0) return;

    float radius = 0, u0 = 0, u1 = 0;
    const gl::Texture* picture = r.image.empty() ? nullptr : ImageTexture(r.image);
    const gl::Texture* texture = nullptr;
    Kind kind = radialCut ? Kind::RadialShape : Kind::Shape;
    if (picture || r.icon != Icon::None) {
        kind = radialCut ? Kind::RadialPicture : Kind::Picture;
        texture = picture ? picture : &icons_.texture(int(r.icon));
        if (picture) {
            u1 = 1;
        } else {
            u0 = float(int(r.icon)) / float(icons_.cells());
            u1 = float(int(r.icon) + 1) / float(icons_.cells());
        }
    } else {
        radius = r.circle ? std::min(hw, hh) : std::min(r.cornerRadius, std::min(hw, hh));
    }
    const uint32_t color = Pack(r.color), color2 = Pack(r.border);
    float border = std::max(2.0f, std::min(hw, hh) * 0.08f);
    float c = std::cos(r.rotation), s = std::sin(r.rotation);
    Vec2 about = r.rotation != 0 ? r.pivot : Vec2(cx, cy);
    auto corner = [&](float x, float y) {
        Vertex v{};
        float lx = x - cx, ly = y - cy;
        float px = x - about.x, py = y - about.y;
        v.x = about.x + c * px - s * py;
        v.y = about.y + s * px + c * py;
        v.u = u0 + (u1 - u0) * (x - box.x0) / box.width();
        v.v = 1 - (y - box.y0) / box.height();
        v.lx = lx;
        v.ly = ly;
        v.hw = hw;
        v.hh = hh;
        v.radius = radius;
        v.param = border;
        v.radial = radial;
        v.color = color;
        v.color2 = color2;
        return v;
    };
    auto quad = [&](Kind k, float x0, float y0, float x1, float y1) {
        Vertex q[4] = {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)};
        Quad(k, texture, q);
    };
    // Inside the rounding and the rim by more than the half pixel of the edge's
    // smoothing, the distance field gives the plain colour: a shape big enough
    // to have such a middle draws it plain and the rest on a three by three grid
    // (no corner of one cell on the side of another, so no pixel is missed or
    // drawn twice).
    const float inset = radius + (color2 >> 24 ? border : 0.0f) + 1.0f;
    const PixelRect middle{std::max(part.x0, box.x0 + inset), std::max(part.y0, box.y0 + inset),
                           std::min(part.x1, box.x1 - inset), std::min(part.y1, box.y1 - inset)};
    constexpr float kWorthCutting = 24;  // pixels each way
    if (kind != Kind::Shape || middle.width() < kWorthCutting || middle.height() < kWorthCutting) {
        quad(kind, part.x0, part.y0, part.x1, part.y1);
        return;
    }
    const float xs[4] = {part.x0, middle.x0, middle.x1, part.x1};
    const float ys[4] = {part.y0, middle.y0, middle.y1, part.y1};
    quad(Kind::Flat, middle.x0, middle.y0, middle.x1, middle.y1);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if ((i != 1 || j != 1) && xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                quad(Kind::Shape, xs[i], ys[j], xs[i + 1], ys[j + 1]);
}

void UiRenderer::AddText(const UiText& t) {
    if (t.text.empty() || t.color.w <= 0 || t.size <= 0) return;
    float size = t.size;
    float wrap = t.wrap ? t.box.width() : 0;
    TextLayout layout = font_.Layout(t.text, size, wrap);
    if (t.shrinkToFit && t.box.width() > 0 &&
        (layout.width > t.box.width() || layout.height > t.box.height())) {
        float k = std::min(t.box.width() / std::max(layout.width, 1.0f),
                           t.box.height() / std::max(layout.height, 1.0f));
        size *= std::max(k, 0.05f);
        layout = font_.Layout(t.text, size, wrap);
    }
    const float ascent = font_.ascent(size), descent = font_.descent(size);
    const float lh = font_.lineHeight(size);
    const float lines = float(layout.lineWidths.size());
    float firstBaseline;
    switch (t.valign) {
        case TextVAlign::Top:
            firstBaseline = t.box.y1 - ascent;
            break;
        case TextVAlign::Bottom:
            firstBaseline = t.box.y0 - descent + (lines - 1) * lh;
            break;
        default: {
            float block = ascent - descent + (lines - 1) * lh;
            firstBaseline = (t.box.y0 + t.box.y1) * 0.5f + block * 0.5f - ascent;
            break;
        }
    }
    float edge = t.outlineWidth > 0 && t.outline.w > 0 ? Font::OutlineEdge(t.outlineWidth) : 1.0f;
    uint32_t fill = Pack(t.color), outline = Pack(t.outline);
    PixelRect drawn{1e9f, 1e9f, -1e9f, -1e9f};
    for (const GlyphQuad& g : layout.quads) {
        float lineWidth = layout.lineWidths[size_t(g.line)];
        float x = t.box.x0;
        if (t.align == TextAlign::Center)
            x = (t.box.x0 + t.box.x1 - lineWidth) * 0.5f;
        else if (t.align == TextAlign::Right)
            x = t.box.x1 - lineWidth;
        float y = firstBaseline;
        auto v = [&](float px, float py, float u, float vv) {
            Vertex out{};
            out.x = x + px;
            out.y = y + py;
            out.u = u;
            out.v = vv;
            out.param = edge;
            out.radial = 1;
            out.color = fill;
            out.color2 = outline;
            return out;
        };
        Vertex q[4] = {v(g.x0, g.y0, g.u0, g.v1), v(g.x1, g.y0, g.u1, g.v1),
                       v(g.x1, g.y1, g.u1, g.v0), v(g.x0, g.y1, g.u0, g.v0)};
        Quad(Kind::Text, &fontTexture_, q);
        // The glyph's ink, without the distance field's padding.
        const float pad = float(Font::kPadding) * size / Font::kBakeSize;
        drawn.x0 = std::min(drawn.x0, x + g.x0 + pad);
        drawn.y0 = std::min(drawn.y0, y + g.y0 + pad);
        drawn.x1 = std::max(drawn.x1, x + g.x1 - pad);
        drawn.y1 = std::max(drawn.y1, y + g.y1 - pad);
    }
    if (drawn.x1 > drawn.x0) {
        // With the outline: what a player sees as the text.
        float rim = edge < 1 ? t.outlineWidth * size : 0;
        drawn_.push_back({t.text,
                          {drawn.x0 - rim, drawn.y0 - rim, drawn.x1 + rim, drawn.y1 + rim},
                          layer_,
                          t.color.w});
    }
}

const gl::Texture* UiRenderer::ImageTexture(const std::string& name) {
    auto it = images_.find(name);
    if (it != images_.end()) return it->second.get();
    std::unique_ptr<gl::Texture> tex;
    auto file = imageFolder_ / (name + ".png");
    std::error_code ec;
    if (!imageFolder_.empty() && std::filesystem::exists(file, ec)) {
        try {
            Image img = ReadPng(file);
            tex = std::make_unique<gl::Texture>();
            tex->Upload(img.width, img.height, 4, img.rgba.data(), true);
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string("interface picture: ") + e.what());
        }
    }
    return images_.emplace(name, std::move(tex)).first->second.get();
}

bool UiRenderer::PaintsWholeScreen(const UiRect& r, int width, int height) {
    if (r.icon != Icon::None || r.rotation != 0 || r.color.w <= 0) return false;
    if (r.fill != FillMethod::None && r.fillAmount < 1) return false;
    if (r.border.w > 0) return false;
    if (!r.image.empty() && ImageTexture(r.image)) return false;
    // The rounded corners must lie off screen.
    const PixelRect& b = r.rect;
    const float radius = r.circle
                             ? std::min(b.width(), b.height()) * 0.5f
                             : std::min(r.cornerRadius, 0.5f * std::min(b.width(), b.height()));
    const float in = std::max(radius, 0.0f);
    return b.x0 + in <= 0 && b.y0 + in <= 0 && b.x1 - in >= float(width) &&
           b.y1 - in >= float(height);
}

UiRenderer::Backdrop UiRenderer::FindBackdrop(const UiFrame& frame, int width, int height) {
    Backdrop found;
    for (size_t i = frame.commands.size(); i-- > 0;) {
        const auto* r = std::get_if<UiRect>(&frame.commands[i]);
        if (r && Pack(r->color) >> 24 == 255 && PaintsWholeScreen(*r, width, height)) {
            found.command = long(i);
            break;
        }
    }
    if (found.command < 0) return found;
    // Full-screen dimmers right over it are blended in here, as the blending
    // would, instead of each covering the screen again.
    size_t next = size_t(found.command);
    Vec4 color = std::get<UiRect>(frame.commands[next]).color;
    for (++next; next < frame.commands.size(); ++next) {
        const auto* r = std::get_if<UiRect>(&frame.commands[next]);
        if (!r || !PaintsWholeScreen(*r, width, height)) break;
        const float a = std::clamp(r->color.w, 0.0f, 1.0f);
        color = Vec4(Vec3(r->color) * a + Vec3(color) * (1 - a), 1);
    }
    found.next = next;
    found.color = color;
    return found;
}

void UiRenderer::Draw(const UiFrame& frame, int width, int height, TextLayer layer,
                      const Backdrop* backdrop) {
    layer_ = layer;
    vertices_.clear();
    batches_.clear();
    drawCalls_ = 0;
    size_t first = 0;
    if (backdrop && backdrop->command >= 0) {
        // A clear paints the backdrop for a fraction of what drawing it costs.
        const Vec4& c = backdrop->color;
        glClearColor(c.x, c.y, c.z, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        first = backdrop->next;
    }
    for (size_t i = first; i < frame.commands.size(); ++i) {
        const UiCommand& cmd = frame.commands[i];
        if (auto* r = std::get_if<UiRect>(&cmd))
            AddRect(*r);
        else
            AddText(std::get<UiText>(cmd));
    }
    if (vertices_.empty()) return;
    // Glyphs baked by this frame's texts (or ahead of them) join the atlas.
    for (const Font::AtlasPatch& p : font_.TakeAtlasPatches())
        fontTexture_.UploadRegion(0, p.x, p.y, p.width, p.height, 1, p.pixels.data());
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    vao_.Bind();
    vbo_.Upload(GL_ARRAY_BUFFER, vertices_.data(), vertices_.size() * sizeof(Vertex));
    for (size_t i = 0; i < batches_.size(); ++i) {
        const Batch& b = batches_[i];
        size_t end = i + 1 < batches_.size() ? batches_[i + 1].start : vertices_.size();
        // Opaque colour covers what is below whatever the blend: skip its reads.
        if (b.opaque)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        gl::Program& program = ProgramFor(b.kind);
        program.Use();
        glUniform2f(program.Uniform("uScreen"), float(width), float(height));
        if (b.texture) {
            glUniform1i(program.Uniform("uTex"), 0);
            b.texture->Bind(0);
        }
        glDrawArrays(GL_TRIANGLES, GLint(b.start), GLsizei(end - b.start));
        ++drawCalls_;
    }
    glEnable(GL_BLEND);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace sr::present
