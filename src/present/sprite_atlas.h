#pragma once
// Procedurally painted sprite sheets: the billboard particle looks and the
// interface icons. Cells sit in one row; cell i spans u in [i, i+1) / cells.

#include <cstdint>
#include <functional>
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

// A sheet of transparent cells, ready to paint.
SpriteSheet BlankSheet(int cellSize, int cells);
// Paints one look into cell `cell` of `sheet`.
void PaintParticle(const Font& font, ParticleSprite sprite, SpriteSheet& sheet, int cell);
void PaintIcon(const Font& font, Icon icon, SpriteSheet& sheet, int cell);
// Every look, each in its own cell (cell i holds look i).
SpriteSheet PaintParticleSheet(const Font& font, int cellSize = 64);
SpriteSheet PaintIconSheet(const Font& font, int cellSize = 96);
// The game's icon for a phone's home screen (and the page's tab): the coin
// logo on the page's background colour, `size` pixels square and opaque,
// the logo within the middle 80% that every phone's mask leaves.
SpriteSheet PaintAppIcon(const Font& font, int size);

// A sprite sheet on the GPU, mipmapped (each cell's levels filtered on its
// own, so cells never bleed into each other).
//
// Painted a cell at a time: a cell is painted the first time it is drawn
// (texture(cell)), or ahead of that on a quiet frame (PaintAhead), so the first
// picture waits for none of the looks it does not show.
class SpriteAtlas {
public:
    // Paints look `look` into cell 0 of a one-cell sheet.
    using CellPainter = std::function<void(SpriteSheet& oneCell, int look)>;
    SpriteAtlas(int cellSize, int cells, CellPainter paint);
    // A sheet painted already.
    explicit SpriteAtlas(const SpriteSheet& sheet);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // With every cell painted.
    const gl::Texture& texture() const;
    // With cell `cell` painted.
    const gl::Texture& texture(int cell) const;
    // Paints up to `count` cells not painted yet; false once all are.
    bool PaintAhead(int count) const;
    int cells() const { return cells_; }
    bool painted(int cell) const { return painted_[size_t(cell)]; }

private:
    // Uploads every mip level: of `painted`, or transparent when null.
    void Allocate(const SpriteSheet* painted);
    void Paint(int cell) const;
    void UploadCell(const SpriteSheet& oneCell, int cell) const;

    std::unique_ptr<gl::Texture> texture_;
    int cellSize_ = 0, cells_ = 0, topLevel_ = 0;
    CellPainter paint_;
    // Painting on demand happens behind const draws; the atlas is used from
    // one thread.
    mutable std::vector<bool> painted_;
    mutable int unpainted_ = 0;
};

}  // namespace sr::present
