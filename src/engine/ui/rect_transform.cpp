// Canvas layout of interface elements (see rect_transform.h).
//
// - Nothing is cached: every query lays the element out from its root canvas
//   down, so a new screen size or a moved parent shows at once.
// - The root canvas (the topmost Canvas above an element) sets the scale;
//   canvases nested inside it lay out like any other element.
// - Objects without a RectTransform between elements are skipped: the child
//   lays out in the nearest element above it.
// - Local scale scales an element's rect about its pivot, and everything
//   under it with it.

#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/transform.h"
#include "engine/ui/ui_service.h"
#include "engine/world.h"

namespace sr {

SR_COMPONENT(Canvas);
SR_COMPONENT(RectTransform);

namespace {

Vec2 ScreenSize(const GameObject* g) {
    World* w = g && g->world() ? g->world() : World::CurrentOrNull();
    if (!w) return {1080, 1920};
    return {float(w->screenWidth()), float(w->screenHeight())};
}

using Node = RectLayout;

Node RootNode(const GameObject* canvasObject, const Canvas* canvas) {
    float sf = canvas ? canvas->scaleFactor() : 1.0f;
    Node n;
    n.rootScale = sf;
    n.rect = {{0, 0}, ScreenSize(canvasObject) / sf};
    const RectTransform* rt = canvasObject ? canvasObject->transform().rect : nullptr;
    n.pivot = n.rect.min + n.rect.size() * (rt ? rt->pivot : Vec2(0.5f, 0.5f));
    n.outer = {{0, 0}, {sf, sf}};
    n.inner = n.outer;
    return n;
}

Node ChildNode(const Node& parent, const RectTransform& r) {
    const Rect& p = parent.rect;
    Vec2 amin = p.min + p.size() * r.anchorMin;
    Vec2 amax = p.min + p.size() * r.anchorMax;
    Vec2 size = (amax - amin) + r.sizeDelta;
    Node n;
    n.rootScale = parent.rootScale;
    n.pivot = amin + (amax - amin) * r.pivot + r.anchoredPosition;
    n.rect.min = n.pivot - size * r.pivot;
    n.rect.max = n.rect.min + size;
    n.outer = parent.inner;
    Vec3 ls = r.transform().localScale();
    Vec2 s{ls.x, ls.y};
    n.inner.offset = n.outer.offset + n.outer.scale * n.pivot * (Vec2(1, 1) - s);
    n.inner.scale = n.outer.scale * s;
    return n;
}

const GameObject* RootCanvasObject(const GameObject& g) {
    const GameObject* found = nullptr;
    for (const GameObject* o = &g; o; o = o->parent())
        if (o->GetComponent<Canvas>()) found = o;
    return found;
}

// Lays out `g` (an object with a RectTransform, or the root canvas object).
Node Layout(const GameObject& g, const GameObject* root) {
    if (&g == root) return RootNode(root, root->GetComponent<Canvas>());
    const GameObject* p = g.parent();
    while (p && p != root && !p->transform().rect) p = p->parent();
    Node parent = p ? Layout(*p, root) : RootNode(nullptr, nullptr);
    return ChildNode(parent, *g.transform().rect);
}

Node LayoutWithParent(const RectTransform& r, Node* parentOut) {
    const GameObject& g = r.gameObject();
    const GameObject* root = RootCanvasObject(g);
    if (&g == root) {
        Node n = RootNode(root, root->GetComponent<Canvas>());
        if (parentOut) *parentOut = n;
        return n;
    }
    const GameObject* p = g.parent();
    while (p && p != root && !p->transform().rect) p = p->parent();
    Node parent = p ? Layout(*p, root) : RootNode(nullptr, nullptr);
    if (parentOut) *parentOut = parent;
    return ChildNode(parent, r);
}

Rect Sorted(Vec2 a, Vec2 b) {
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

}  // namespace

Rect RectLayout::screenRect() const {
    return Sorted(inner.Apply(rect.min), inner.Apply(rect.max));
}

RectLayout RectTransform::RootLayout(const GameObject* canvasObject) {
    return RootNode(canvasObject, canvasObject ? canvasObject->GetComponent<Canvas>() : nullptr);
}

RectLayout RectTransform::LayoutIn(const RectLayout& parent) const {
    return ChildNode(parent, *this);
}

void Canvas::Describe(TypeInfo<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::OnEnable() {
    World::Current().Service<UiService>().Add(*this);
}

void Canvas::OnDisable() {
    if (auto* s = World::Current().FindService<UiService>()) s->Remove(*this);
}

float Canvas::scaleFactor() const {
    Vec2 screen = ScreenSize(&gameObject());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    if (screenMatchMode == ScreenMatchMode::Expand)
        return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    // Blend of the width and height ratios in log space, so a screen twice
    // as wide and half as high as the reference keeps scale 1 at 0.5.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float match = math::Clamp01(matchWidthOrHeight);
    return std::exp2(lw + (lh - lw) * match);
}

void RectTransform::Describe(TypeInfo<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::OnAttach() {
    transform().rect = this;
}

// The depth (z) stays in the Transform's stored position, so copies keep it.
float RectTransform::depth() const {
    return transform().rawLocalPosition().z;
}

void RectTransform::SetDepth(float z) {
    Vec3 raw = transform().rawLocalPosition();
    transform().SetRawLocalPosition({raw.x, raw.y, z});
}

void RectTransform::OnDestroy() {
    if (transform().rect == this) transform().rect = nullptr;
}

Canvas* RectTransform::canvas() const {
    const GameObject* root = RootCanvasObject(gameObject());
    return root ? root->GetComponent<Canvas>() : nullptr;
}

float RectTransform::scaleFactor() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

Rect RectTransform::screenRect() const {
    return LayoutWithParent(*this, nullptr).screenRect();
}

Rect RectTransform::canvasRect() const {
    Node n = LayoutWithParent(*this, nullptr);
    Rect s = n.screenRect();
    return {s.min / n.rootScale, s.max / n.rootScale};
}

Vec3 RectTransform::ScreenPosition() const {
    Node n = LayoutWithParent(*this, nullptr);
    Vec2 p = n.outer.Apply(n.pivot);
    return {p.x, p.y, depth()};
}

void RectTransform::SetScreenPosition(const Vec3& pixels) {
    Node n = LayoutWithParent(*this, nullptr);
    anchoredPosition += n.outer.Inverse({pixels.x, pixels.y}) - n.pivot;
    SetDepth(pixels.z);
}

Vec3 RectTransform::LocalPosition() const {
    Node parent;
    Node n = LayoutWithParent(*this, &parent);
    Vec2 d = n.pivot - parent.pivot;
    return {d.x, d.y, depth()};
}

void RectTransform::SetLocalPosition(const Vec3& v) {
    Node parent;
    Node n = LayoutWithParent(*this, &parent);
    anchoredPosition += (parent.pivot + Vec2(v.x, v.y)) - n.pivot;
    SetDepth(v.z);
}

}  // namespace sr
