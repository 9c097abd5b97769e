// Sprite fields in content: a name or null.

#include "engine/ui/sprite.h"

namespace sr {

void Codec<Sprite>::read(const Json& j, Sprite& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = Sprite();
        return;
    }
    if (!j.is_string()) ctx.Expected("a sprite name or null", j);
    v = Sprite(j.get<std::string>());
}

Json Codec<Sprite>::write(const Sprite& v) {
    return v ? Json(v.name) : Json(nullptr);
}

}  // namespace sr
