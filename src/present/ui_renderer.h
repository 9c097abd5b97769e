#pragma once
// Draws the interface: rounded rects, circles, icons, fill fractions and
// outlined text, in the order of a UiFrame, over the 3D scene.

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

    void Draw(const UiFrame& frame, int width, int height);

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

    const Font& font_;
    const SpriteAtlas& icons_;
    gl::Texture fontTexture_;
    gl::Program program_;
    gl::VertexArray vao_;
    gl::Buffer vbo_;
    std::vector<Vertex> vertices_;
};

}  // namespace sr::present
