// Framebuffer read-back and PNG files.
//
// - GL rows start at the bottom; images here start at the top, as PNG does.

#include "present/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <stdexcept>

#include "engine/file_io.h"
#include "present/gl.h"

namespace sr::present {

// Carries pictures between the framebuffer, memory and PNG files, at four bytes per pixel with no
// padding between rows. Reading the framebuffer turns the rows over and forces alpha to 255, so
// the result can go straight to WritePng. ReadPng yields the same layout, which makes a stored
// picture comparable byte for byte with a fresh one.
Image ReadFramebuffer(int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> raw(img.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = size_t(width) * 4;
    // For a height of 3, output row 0 comes from raw row 2 and output row 2 from raw row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&img.rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    // The picture is opaque, whatever alpha the blending left behind.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

void WritePng(const std::filesystem::path& file, const Image& image) {
    if (image.width <= 0 || image.height <= 0)
        throw std::runtime_error("cannot write an empty picture to " + file.string());
    // Encoded in memory, then written as every file of the game is: only a
    // regular file is replaced, never a pipe, a device or a link.
    std::string png;
    auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4))
        throw std::runtime_error("cannot encode the screenshot " + file.string());
    std::string error;
    if (!WriteFileAtomic(file, png, &error))
        throw std::runtime_error("cannot write the screenshot " + file.string() + ": " + error);
}

Image ReadPng(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The last argument makes the decoder expand any file to four channels, so the copy below can
    // count on w * h * 4 bytes; `n` only receives the file's own count.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) throw std::runtime_error("not a readable PNG: " + file.string());
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace sr::present
