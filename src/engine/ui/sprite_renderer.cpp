// World-space sprites (see sprite_renderer.h).

#include "engine/ui/sprite_renderer.h"

#include "engine/ui/ui_service.h"

namespace sr {

// Lists the renderer's fields for content and keeps the renderer in the UiService's list from
// OnEnable to OnDisable.
SR_COMPONENT(SpriteRenderer);

void SpriteRenderer::Describe(TypeInfo<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
}

void SpriteRenderer::OnEnable() {
    World::Current().Service<UiService>().Add(*this);
}

// The lookup may give null; then there is no list to leave.
void SpriteRenderer::OnDisable() {
    if (auto* s = World::Current().FindService<UiService>()) s->Remove(*this);
}

}  // namespace sr
