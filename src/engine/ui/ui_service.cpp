// The interface's drawing order and draw list (see ui_service.h).

#include "engine/ui/ui_service.h"

#include <algorithm>
#include <unordered_map>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"

namespace sr {

namespace {

void Walk(GameObject& g, int order, const std::function<void(GameObject&, int)>& fn) {
    if (!g.activeInHierarchy()) return;
    if (g.GetComponent<RectTransform>() || g.GetComponent<Canvas>()) fn(g, order);
    // Children may be added by `fn`'s caller later; walk the list as it is.
    for (size_t i = 0; i < g.children().size(); ++i) Walk(*g.children()[i], order, fn);
}

// Whether a canvas lies anywhere in the subtree (only whole subtrees are
// sorted as canvases; the rest draw after them on the screen's pixels).
Canvas* TopCanvas(GameObject& g) {
    if (!g.activeInHierarchy()) return nullptr;
    if (auto* c = g.GetComponent<Canvas>()) return c;
    for (auto& ch : g.children())
        if (Canvas* c = TopCanvas(*ch)) return c;
    return nullptr;
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void UiService::ForEachInDrawOrder(const World& world,
                                   const std::function<void(GameObject&, int)>& fn) {
    struct Entry {
        GameObject* root;
        int order;
        bool canvas;
    };
    std::vector<Entry> entries;
    for (GameObject* r : world.Roots()) {
        if (!r->activeInHierarchy()) continue;
        Canvas* c = TopCanvas(*r);
        entries.push_back({r, c ? c->sortingOrder : 0, c != nullptr});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas != b.canvas) return a.canvas;
        return a.canvas && a.order < b.order;
    });
    for (auto& e : entries) Walk(*e.root, e.order, fn);
}

void UiService::CollectDrawList(std::vector<UiDrawItem>& out) const {
    out.clear();
    World& world = World::Current();
    std::vector<GameObject*> objects;
    ForEachInDrawOrder(world, [&](GameObject& g, int) { objects.push_back(&g); });

    // Buttons tint their graphic wherever it is in the tree.
    std::unordered_map<const Image*, Color> tints;
    for (GameObject* g : objects)
        for (Button* b : g->GetComponents<Button>())
            if (b->enabled())
                if (Image* img = b->graphic()) tints[img] = b->tint();

    for (GameObject* g : objects) {
        auto* rt = g->GetComponent<RectTransform>();
        if (!rt) continue;
        Rect rect = rt->screenRect();
        float scale = rt->scaleFactor();
        for (auto& c : g->components()) {
            UiDrawItem item;
            item.object = g;
            item.rect = rect;
            item.scale = scale;
            if (auto* img = dynamic_cast<Image*>(c.get())) {
                if (!img->enabled()) continue;
                item.kind = UiDrawItem::Kind::Image;
                item.image = img;
                auto it = tints.find(img);
                item.color = it == tints.end() ? img->color : Multiply(img->color, it->second);
            } else if (auto* txt = dynamic_cast<Text*>(c.get())) {
                if (!txt->enabled()) continue;
                item.kind = UiDrawItem::Kind::Text;
                item.text = txt;
                item.color = txt->color;
            } else if (auto* f = dynamic_cast<InputField*>(c.get())) {
                if (!f->enabled()) continue;
                item.kind = UiDrawItem::Kind::InputField;
                item.field = f;
                item.color = f->color;
            } else {
                continue;
            }
            out.push_back(item);
        }
    }
}

void UiService::Remove(SpriteRenderer& s) {
    sprites_.erase(std::remove(sprites_.begin(), sprites_.end(), &s), sprites_.end());
}

}  // namespace sr
