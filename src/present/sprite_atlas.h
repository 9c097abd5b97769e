#pragma once
// Procedurally painted sprite sheets: the billboard particle looks and the
// interface icons. Cells sit in one row; cell i spans u in [i, i+1) / cells.

#include <cstdint>
#include <memory>
#include <vector>

#include "present/frame.h"

namespace sr::gl {
class Texture;
}

namespace sr::present {

class Font;

// RGBA pixels of `cells` square cells of `cellSize`, row 0 at the top.
struct SpriteSheet {
    int cellSize = 0;
    int cells = 0;
    std::vector<uint8_t> rgba;
    int width() const { return cellSize * cells; }
};

SpriteSheet PaintParticleSheet(const Font& font, int cellSize = 64);
SpriteSheet PaintIconSheet(const Font& font, int cellSize = 96);

// A sprite sheet on the GPU.
class SpriteAtlas {
public:
    explicit SpriteAtlas(const SpriteSheet& sheet);
    ~SpriteAtlas();
    const gl::Texture& texture() const { return *texture_; }
    int cells() const { return cells_; }

private:
    std::unique_ptr<gl::Texture> texture_;
    int cells_ = 0;
};

}  // namespace sr::present
