#pragma once
// Sprites: pictures of the interface and of world-space panels, by name.
//
// - A sprite is only a name here; the window resolves it to an image
//   (content/textures/<name>.png) and draws a plain quad for names it lacks.
// - In content a sprite field is a name or null (no picture).

#include <string>

#include "engine/types.h"

namespace sr {

struct Sprite {
    std::string name;

    Sprite() = default;
    explicit Sprite(std::string n) : name(std::move(n)) {}
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const Sprite&) const = default;
};

template <>
struct Codec<Sprite> {
    static void read(const Json& j, Sprite& v, LoadContext& ctx);
    static void copy(Sprite& d, const Sprite& s, CloneContext&) { d = s; }
    static Json write(const Sprite& v);
};

}  // namespace sr
