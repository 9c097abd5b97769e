#pragma once
// Rect transforms: interface elements laid out on a screen canvas.
//
// - A Canvas (on a root object) covers the screen; its scale factor maps the
//   designer's reference resolution to the screen (matching width and height
//   by `matchWidthOrHeight`, 0 = width, 1 = height, logarithmic blend).
// - An element's rect follows Unity-like anchors: anchorMin/anchorMax in the
//   parent's rect (0 ... 1), `anchoredPosition` of the pivot from the anchor
//   reference point and `sizeDelta`, both in canvas units.
// - The object's Transform position is the pivot in screen pixels (origin at
//   the bottom left, z kept); setting it moves `anchoredPosition`. Its local
//   position is the pivot's offset from the parent's pivot in canvas units.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/types.h"

namespace sr {

struct Rect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(const Vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
};

class Canvas final : public Behaviour {
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    static void Describe(TypeInfo<Canvas>& t);
};

class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The element's rect in canvas units of its canvas (origin bottom left).
    // Local scales are included, as in screenRect().
    Rect canvasRect() const;
    // The element's rect in screen pixels, local scale included.
    Rect screenRect() const;
    // The root canvas: the topmost Canvas on this object or above it (null
    // outside canvases, where one canvas unit is one pixel).
    Canvas* canvas() const;
    float scaleFactor() const;

    // Used by Transform for objects with a RectTransform.
    Vec3 ScreenPosition() const;
    void SetScreenPosition(const Vec3& pixels);
    Vec3 LocalPosition() const;
    void SetLocalPosition(const Vec3& canvasUnits);

    static void Describe(TypeInfo<RectTransform>& t);

protected:
    void OnAttach() override;
    void OnDestroy() override;

private:
    float depth() const;
    void SetDepth(float z);
};

}  // namespace sr
