#pragma once
// Checks on screenshots: pixels, colour counts and the share of a region
// whose pixels match a test.

#include <cstdint>
#include <set>

#include "present/image.h"

namespace sr::present {

struct Rgb {
    int r, g, b;
};

// The pixel at fractions of the picture (y from the top).
inline Rgb At(const Image& img, float fx, float fy) {
    const uint8_t* p = img.pixel(int(fx * float(img.width - 1)), int(fy * float(img.height - 1)));
    return {p[0], p[1], p[2]};
}

inline int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

inline size_t DistinctColours(const Image& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        seen.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
    return seen.size();
}

// Share of the pixels of a region (fractions of the picture, y from the top)
// for which `match` holds.
template <class F>
double Share(const Image& img, float x0, float y0, float x1, float y1, F match) {
    int hits = 0, all = 0;
    for (int y = int(y0 * float(img.height)); y < int(y1 * float(img.height)); ++y)
        for (int x = int(x0 * float(img.width)); x < int(x1 * float(img.width)); ++x) {
            const uint8_t* p = img.pixel(x, y);
            hits += match(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
            ++all;
        }
    return all ? double(hits) / all : 0;
}

inline bool White(Rgb c) {
    return c.r > 225 && c.g > 225 && c.b > 225;
}

}  // namespace sr::present
