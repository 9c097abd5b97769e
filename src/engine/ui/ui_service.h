#pragma once
// The interface as the window draws it and touches find it, and the
// world-space sprites.
//
// - Only elements under an enabled Canvas on an active object are drawn and
//   take touches.
// - Drawing order: root canvases (those with no canvas above them) by
//   sortingOrder, equal orders in hierarchy order; inside a canvas its active
//   objects in hierarchy order, parents before children. Later items draw on
//   top and take touches first.
// - Nothing is cached between calls: screen-size changes and moved objects
//   show at once. Each walk lays the tree out top-down, once per element.

#include <functional>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace sr {

class Image;
class Text;
class InputField;
class SpriteRenderer;

struct UiDrawItem {
    enum class Kind { Image, Text, InputField };
    Kind kind = Kind::Image;
    const GameObject* object = nullptr;
    const Image* image = nullptr;
    const Text* text = nullptr;
    const InputField* field = nullptr;
    Rect rect;                // screen pixels
    float scale = 1;          // pixels per canvas unit (font sizes)
    Color color{1, 1, 1, 1};  // the graphic's colour times a button's tint
};

class UiService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Interface;
    // Every graphic to draw now, back to front.
    void CollectDrawList(std::vector<UiDrawItem>& out) const;

    // Calls `fn` for every active element (an object with a RectTransform, or
    // a root canvas object) in drawing order, with its layout and its root
    // canvas's sortingOrder.
    using Visitor = std::function<void(GameObject&, const RectLayout&, int sortingOrder)>;
    void ForEachInDrawOrder(const Visitor& fn) const;

    // Enabled sprite renderers on active objects, in the order enabled.
    const std::vector<SpriteRenderer*>& spriteRenderers() const { return sprites_; }

private:
    // Sprites and canvases join and leave as they are enabled.
    friend class SpriteRenderer;
    friend class Canvas;
    void Add(SpriteRenderer& s) { sprites_.push_back(&s); }
    void Remove(SpriteRenderer& s);
    void Add(Canvas& c) { canvases_.push_back(&c); }
    void Remove(Canvas& c);

    std::vector<SpriteRenderer*> sprites_;
    std::vector<Canvas*> canvases_;
};

}  // namespace sr
