#pragma once
// Rect transforms: interface elements laid out on a screen canvas.
//
// - A Canvas (on a root object) covers the screen; its scale factor maps the
//   designer's reference resolution to the screen (matching width and height
//   by `matchWidthOrHeight`, 0 = width, 1 = height, logarithmic blend). With
//   `screenMatchMode` Expand the whole reference resolution fits on the
//   screen whatever its shape (the smaller of the two ratios): a layout made
//   upright stays whole on a screen on its side.
// - An element's rect hangs on anchors: anchorMin/anchorMax in the parent's
//   rect (0 ... 1); `anchoredPosition` places the pivot from the anchor
//   reference point (the point between the anchors at the pivot's fraction),
//   and `sizeDelta` is the size beyond the anchors' span, both in canvas units.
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

// Maps a point of a layout space to screen pixels: offset + scale * q.
struct LayoutFrame {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    Vec2 Apply(Vec2 q) const { return offset + scale * q; }
    Vec2 Inverse(Vec2 p) const {
        return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0,
                scale.y != 0 ? (p.y - offset.y) / scale.y : 0};
    }
};

// An element laid out: its rect and pivot in its parent's layout space, the
// frame of that space (`outer`) and the frame its children lay out in
// (`inner`, with the element's own scale). Walks over a whole interface
// (drawing, touches) lay elements out top-down with these.
struct RectLayout {
    Rect rect;
    Vec2 pivot{0, 0};
    LayoutFrame outer;
    LayoutFrame inner;
    float rootScale = 1;  // pixels per canvas unit of the root canvas

    Rect screenRect() const;
};

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
SR_ENUM_NAMES(ScreenMatchMode, "MatchWidthOrHeight", "Expand");

class Canvas final : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    Vec2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    static void Describe(TypeInfo<Canvas>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class RectTransform final : public Component {
public:
    int frameHooks() const override { return 0; }  // driven by its service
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
    // The element's depth (the z of its positions), without laying it out.
    float depth() const;

    // Layout for top-down walks: the root of a canvas (null: the bare screen,
    // one unit per pixel) and an element inside a laid-out parent.
    static RectLayout RootLayout(const GameObject* canvasObject);
    RectLayout LayoutIn(const RectLayout& parent) const;

    static void Describe(TypeInfo<RectTransform>& t);

protected:
    void OnAttach() override;
    void OnDestroy() override;

private:
    void SetDepth(float z);
};

}  // namespace sr
