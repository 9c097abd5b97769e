// The interface's drawing order and draw list (see ui_service.h).

#include "engine/ui/ui_service.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"

namespace sr {

namespace {

// Turns the enabled canvases into a flat sequence of laid-out elements and then of draw items,
// back to front. ForEachInDrawOrder keeps the canvases with no enabled canvas above them, sorts
// them by sortingOrder and HierarchyKey, and hands the children of each to Walk, which lays out
// from the top down and calls the visitor. CollectDrawList passes such a visitor: it makes items
// from the graphics and applies the button tints at the end. The canvas and sprite lists hold
// plain pointers, so they rely on components joining when enabled and leaving when disabled.
bool HasCanvasAbove(const GameObject& g) {
    for (const GameObject* p = g.parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return true;
    return false;
}

// Sibling indices from the root down: sorts objects in hierarchy order.
std::vector<size_t> HierarchyKey(const GameObject& g, const std::vector<GameObject*>& roots) {
    std::vector<size_t> key;
    const GameObject* o = &g;
    // Indices are gathered from the object upwards and turned round at the end. The second child
    // of the third root gets {2, 1}; vectors compare place by place and a prefix sorts first, so a
    // parent comes before its children.
    for (; o->parent(); o = o->parent()) {
        const auto& sibs = o->parent()->children();
        for (size_t i = 0; i < sibs.size(); ++i)
            if (sibs[i].get() == o) key.push_back(i);
    }
    key.push_back(size_t(std::find(roots.begin(), roots.end(), o) - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

void Walk(GameObject& g, const RectLayout& parent, int order, const UiService::Visitor& fn) {
    // Asking activeSelf alone is enough, because the walk starts below an active canvas and never
    // enters an inactive object.
    if (!g.activeSelf()) return;
    // Exact type checks: the widget types are final, and this runs for every
    // element of every frame in window mode.
    RectTransform* rt = nullptr;
    for (auto& c : g.components())
        if (const Component& component = *c; typeid(component) == typeid(RectTransform)) {
            rt = static_cast<RectTransform*>(c.get());
            break;
        }
    if (!rt) {
        // Not an element: its children lay out in the element above it.
        for (size_t i = 0; i < g.children().size(); ++i) Walk(*g.children()[i], parent, order, fn);
        return;
    }
    RectLayout mine = rt->LayoutIn(parent);
    fn(g, mine, order);
    for (size_t i = 0; i < g.children().size(); ++i) Walk(*g.children()[i], mine, order, fn);
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void UiService::ForEachInDrawOrder(const Visitor& fn) const {
    struct Root {
        Canvas* canvas;
        std::vector<size_t> key;
    };
    std::vector<Root> roots;
    std::vector<GameObject*> worldRoots;
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled() || HasCanvasAbove(c->gameObject())) continue;
        // Roots() builds a new vector, so it is asked for once, when the first root canvas turns
        // up.
        if (worldRoots.empty()) worldRoots = World::Current().Roots();
        roots.push_back({c, HierarchyKey(c->gameObject(), worldRoots)});
    }
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.key < b.key;
    });
    for (const Root& r : roots) {
        GameObject& g = r.canvas->gameObject();
        RectLayout layout = RectTransform::RootLayout(&g);
        // The root's sortingOrder goes down the whole tree; the sortingOrder of a canvas nested in
        // it has no effect on the walk.
        int order = r.canvas->sortingOrder;
        fn(g, layout, order);
        for (size_t i = 0; i < g.children().size(); ++i) Walk(*g.children()[i], layout, order, fn);
    }
}

void UiService::CollectDrawList(std::vector<UiDrawItem>& out) const {
    out.clear();
    std::unordered_map<const Image*, Color> tints;  // buttons tint their graphic
    ForEachInDrawOrder([&](GameObject& g, const RectLayout& layout, int) {
        Rect rect = layout.screenRect();
        for (auto& c : g.components()) {
            const Component& component = *c;
            const std::type_info& type = typeid(component);
            UiDrawItem item;
            item.object = &g;
            item.rect = rect;
            item.scale = layout.rootScale;
            if (type == typeid(Image)) {
                auto* img = static_cast<Image*>(c.get());
                if (!img->enabled()) continue;
                item.kind = UiDrawItem::Kind::Image;
                item.image = img;
                item.color = img->color;
            } else if (type == typeid(Text)) {
                auto* txt = static_cast<Text*>(c.get());
                if (!txt->enabled()) continue;
                item.kind = UiDrawItem::Kind::Text;
                item.text = txt;
                item.color = txt->color;
            } else if (type == typeid(InputField)) {
                auto* f = static_cast<InputField*>(c.get());
                if (!f->enabled()) continue;
                item.kind = UiDrawItem::Kind::InputField;
                item.field = f;
                item.color = f->color;
            } else if (type == typeid(Button)) {
                auto* b = static_cast<Button*>(c.get());
                // If two buttons share a graphic, the one later in drawing order decides its tint.
                if (b->enabled())
                    if (Image* img = b->graphic()) tints[img] = b->tint();
                continue;
            } else {
                continue;
            }
            out.push_back(item);
        }
    });
    // Tints wait until the walk is over because a button may come before or after its graphic in
    // drawing order. Colours multiply per channel: a red of 0.8 under a tint of 0.5 draws as 0.4.
    // Text and field items have no image and keep their colour.
    if (tints.empty()) return;
    for (UiDrawItem& item : out)
        if (item.image)
            if (auto it = tints.find(item.image); it != tints.end())
                item.color = Multiply(item.color, it->second);
}

void UiService::Remove(SpriteRenderer& s) {
    sprites_.erase(std::remove(sprites_.begin(), sprites_.end(), &s), sprites_.end());
}

void UiService::Remove(Canvas& c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
}

}  // namespace sr
