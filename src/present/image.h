#pragma once
// Screenshots: RGBA images read back from the framebuffer and PNG files.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sr::present {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row 0 is the top of the picture

    const uint8_t* pixel(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// Reads the current framebuffer (needs a current GL context).
Image ReadFramebuffer(int width, int height);

// Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::filesystem::path& file, const Image& image);
// Throws std::runtime_error naming the file when it is not a readable PNG.
Image ReadPng(const std::filesystem::path& file);

}  // namespace sr::present
