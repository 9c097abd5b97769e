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

private:
    struct Vertex {
        float x, y, u, v;
        float lx, ly, hw, hh;
        float radius, mode, param, radial;
        uint32_t color, color2;
    };
    void AddRect(const UiRect& r);
    void AddText(const UiText& t);
    void Quad(const Vertex (&corners)[4]);
    // The texture of a picture file, or null when it cannot be read.
    const gl::Texture* ImageTexture(const std::string& name);

    const Font& font_;
    const SpriteAtlas& icons_;
    gl::Texture fontTexture_;
    gl::Program program_;
    gl::VertexArray vao_;
    gl::Buffer vbo_;
    std::vector<Vertex> vertices_;
    // Runs of vertices sharing the picture texture (null: the icon sheet).
    struct Batch {
        size_t start;
        const gl::Texture* texture;
    };
    std::vector<Batch> batches_;
    std::filesystem::path imageFolder_;
    std::vector<DrawnText> drawn_;
    TextLayer layer_ = TextLayer::Interface;
    std::map<std::string, std::unique_ptr<gl::Texture>> images_;
};

}  // namespace sr::present
