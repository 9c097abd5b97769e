#pragma once
// Sprites drawn in the 3D world (price panels above unlock zones, signs).
//
// - The sprite faces along the object's forward axis, centred on the
//   object's position, `size` world units wide and high before its scale.
// - Enabled renderers on active objects are listed by the UiService in the
//   order they were enabled; the window draws them with the scene.

#include "engine/types.h"
#include "engine/ui/sprite.h"

namespace sr {

class SpriteRenderer : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    Sprite sprite;
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;

    static void Describe(TypeInfo<SpriteRenderer>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sr
