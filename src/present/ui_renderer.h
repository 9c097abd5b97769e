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

    // An opaque full-screen backdrop of a frame (the privacy terms' screen, a
    // loading screen): nothing drawn before it, the 3D pass included, can show.
    struct Backdrop {
        long command = -1;       // the last such rect; -1 for none
        size_t next = 0;         // the first command drawn after it
        Vec4 color{0, 0, 0, 1};  // its colour with the full-screen dimmers over it blended in
    };
    Backdrop FindBackdrop(const UiFrame& frame, int width, int height);
    // Draws the frame (from its backdrop on, when given); its texts are added
    // to drawnTexts() under `layer`.
    void Draw(const UiFrame& frame, int width, int height, TextLayer layer = TextLayer::Interface,
              const Backdrop* backdrop = nullptr);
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
    // A plain shape over every pixel of the screen (any alpha, no rim).
    bool PaintsWholeScreen(const UiRect& r, int width, int height);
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
