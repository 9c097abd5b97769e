#pragma once
// Draws the interface: rounded rects, circles, icons, fill fractions and
// outlined text, in the order of a UiFrame, over the 3D scene.

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "present/frame.h"
#include "present/gl.h"

namespace sr::present {

class Font;
class SpriteAtlas;

class UiRenderer {
public:
    UiRenderer(const Font& font, const SpriteAtlas& icons);
    ~UiRenderer();

    // Draws the frame; its texts are added to drawnTexts() under `layer`.
    void Draw(const UiFrame& frame, int width, int height, TextLayer layer = TextLayer::Interface);
    // Where this frame's texts went (cleared by ClearDrawnTexts).
    const std::vector<DrawnText>& drawnTexts() const { return drawn_; }
    void ClearDrawnTexts() { drawn_.clear(); }
    // Where UiRect::image names are looked up (<folder>/<name>.png).
    void SetImageFolder(const std::filesystem::path& folder) { imageFolder_ = folder; }

    // Vertices of one frame (exposed for the bench).
    size_t vertexCount() const { return vertices_.size(); }
    // Draw calls of the last Draw.
    int drawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float x, y, u, v;
        float lx, ly, hw, hh;
        float radius, spare, param, radial;  // param: rim width or outline edge
        uint32_t color, color2;
    };
    // What a quad is, each kind drawn by its own program: plain colour, a
    // rounded shape, a glyph, a picture; shapes and pictures also radially cut.
    enum class Kind : uint8_t { Flat, Shape, Text, Picture, RadialShape, RadialPicture, Count };
    void AddRect(const UiRect& r);
    void AddText(const UiText& t);
    void Quad(Kind kind, const gl::Texture* texture, const Vertex (&corners)[4]);
    gl::Program& ProgramFor(Kind kind);
    // The texture of a picture file, or null when it cannot be read.
    const gl::Texture* ImageTexture(const std::string& name);

    const Font& font_;
    const SpriteAtlas& icons_;
    gl::Texture fontTexture_;
    // Compiled when a frame first needs them.
    std::unique_ptr<gl::Program> programs_[size_t(Kind::Count)];
    gl::VertexArray vao_;
    gl::Buffer vbo_;
    std::vector<Vertex> vertices_;
    // Runs of quads of one kind and texture, in the frame's order; a run of
    // opaque plain colour is drawn without blending.
    struct Batch {
        size_t start;
        Kind kind;
        const gl::Texture* texture;
        bool opaque;
    };
    std::vector<Batch> batches_;
    int drawCalls_ = 0;
    std::filesystem::path imageFolder_;
    std::vector<DrawnText> drawn_;
    TextLayer layer_ = TextLayer::Interface;
    std::map<std::string, std::unique_ptr<gl::Texture>> images_;
};

}  // namespace sr::present
