#pragma once
// Textures: pixels made by game code (a colour ramp) or an image the window
// loads by name (content/textures/<name>.png).
//
// - Pixels are addressed from the bottom-left, (x, y) with 0 <= x < width.
// - In the default RGBA32 format each channel is kept at 8 bits, so a pixel
//   reads back as the device will show it; RGBAFloat keeps full floats.
// - Apply() publishes the pixels: the window uploads a texture again only
//   when its version changed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace sr {

enum class TextureFormat { RGBA32, RGBAFloat };
enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    // A texture the window loads from content/textures/<image>.png; it has no
    // pixels of its own here (width and height 0).
    static std::shared_ptr<Texture> Image(const std::string& image);

    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    const std::string& image() const { return image_; }

    // Outside the texture: ignored.
    void SetPixel(int x, int y, const Color& c);
    // Outside the texture: the nearest edge pixel; white for an image texture.
    Color GetPixel(int x, int y) const;
    // Row by row from the bottom; the size must be width * height.
    void SetPixels(const std::vector<Color>& pixels);
    const std::vector<Color>& pixels() const { return pixels_; }
    // 8-bit RGBA, row by row from the bottom (for uploads and screenshots).
    std::vector<uint8_t> ToRGBA8() const;

    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

private:
    int width_ = 0, height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::string image_;
    std::vector<Color> pixels_;
    uint64_t version_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace sr
