// Texture pixels.
//
// - RGBA32 keeps each channel at 8 bits (clamped to 0 ... 1 and rounded), so a
//   pixel reads back as the device shows it; RGBAFloat keeps what was set.
// - Writes outside the texture are ignored; reads outside clamp to the edge.

#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/assert.h"

namespace sr {

namespace {
float Quantise(float v) {
    return std::round(math::Clamp01(v) * 255.0f) / 255.0f;
}
Color Stored(const Color& c, TextureFormat f) {
    if (f == TextureFormat::RGBAFloat) return c;
    return {Quantise(c.r), Quantise(c.g), Quantise(c.b), Quantise(c.a)};
}
}  // namespace

Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format) {
    pixels_.assign(size_t(width_) * size_t(height_), Color{1, 1, 1, 1});
}

std::shared_ptr<Texture> Texture::Image(const std::string& image) {
    auto t = std::make_shared<Texture>(0, 0);
    t->image_ = image;
    t->name = image;
    return t;
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = Stored(c, format_);
}

Color Texture::GetPixel(int x, int y) const {
    if (pixels_.empty()) return Color{};
    x = math::Clamp(x, 0, width_ - 1);
    y = math::Clamp(y, 0, height_ - 1);
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Texture::SetPixels(const std::vector<Color>& pixels) {
    SR_ASSERT(pixels.size() == pixels_.size(),
              "SetPixels needs width * height colours: resize the texture first");
    size_t n = std::min(pixels.size(), pixels_.size());
    for (size_t i = 0; i < n; ++i) pixels_[i] = Stored(pixels[i], format_);
}

std::vector<uint8_t> Texture::ToRGBA8() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    auto b = [](float v) { return uint8_t(std::lround(math::Clamp01(v) * 255.0f)); };
    for (const Color& c : pixels_) out.insert(out.end(), {b(c.r), b(c.g), b(c.b), b(c.a)});
    return out;
}

}  // namespace sr
