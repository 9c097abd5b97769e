#pragma once
// The interface as the window draws it, and the world-space sprites.
//
// - Drawing order: root canvases by sortingOrder (equal orders in hierarchy
//   order), inside a canvas its active objects in hierarchy order, parents
//   before children; later items draw on top. Objects with a RectTransform
//   outside any canvas draw after the canvases, on the screen's pixels.
// - The list is built on request (each frame in window mode); nothing is
//   cached, so screen-size changes and moved objects are picked up at once.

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
    // Every graphic to draw now, back to front.
    void CollectDrawList(std::vector<UiDrawItem>& out) const;
    // Calls `fn` for every active object with a RectTransform in drawing
    // order, with its root canvas's sortingOrder (0 outside canvases).
    static void ForEachInDrawOrder(const World& world,
                                   const std::function<void(GameObject&, int sortingOrder)>& fn);

    // Enabled sprite renderers on active objects, in the order enabled.
    const std::vector<SpriteRenderer*>& spriteRenderers() const { return sprites_; }

    // Engine use.
    void Add(SpriteRenderer& s) { sprites_.push_back(&s); }
    void Remove(SpriteRenderer& s);

private:
    std::vector<SpriteRenderer*> sprites_;
};

}  // namespace sr
