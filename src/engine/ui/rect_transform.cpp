// Canvas layout of interface elements (see rect_transform.h).

#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/transform.h"
#include "engine/world.h"

namespace sr {

SR_COMPONENT(Canvas);
SR_COMPONENT(RectTransform);

void Canvas::Describe(TypeInfo<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor() const {
    World* w = World::CurrentOrNull();
    float sw = w ? float(w->screenWidth()) : referenceResolution.x;
    float sh = w ? float(w->screenHeight()) : referenceResolution.y;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || sw <= 0 || sh <= 0) return 1;
    float lw = std::log2(sw / referenceResolution.x);
    float lh = std::log2(sh / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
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

void RectTransform::OnDestroy() {
    if (transform().rect == this) transform().rect = nullptr;
}

Canvas* RectTransform::canvas() const {
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) return c;
    return nullptr;
}

float RectTransform::scaleFactor() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

namespace {
Rect FullCanvas(float scale) {
    World* w = World::CurrentOrNull();
    float sw = w ? float(w->screenWidth()) : 1080, sh = w ? float(w->screenHeight()) : 1920;
    return {{0, 0}, {sw / scale, sh / scale}};
}

Rect ParentRect(const RectTransform& r) {
    GameObject* p = r.gameObject().parent();
    if (r.gameObject().GetComponent<Canvas>() || !p) return FullCanvas(r.scaleFactor());
    if (auto* pr = p->GetComponent<RectTransform>()) return pr->canvasRect();
    return FullCanvas(r.scaleFactor());
}

Vec2 PivotPoint(const RectTransform& r, const Rect& parent) {
    Vec2 amin = parent.min + parent.size() * r.anchorMin;
    Vec2 amax = parent.min + parent.size() * r.anchorMax;
    Vec2 ref = amin + (amax - amin) * r.pivot;
    return ref + r.anchoredPosition;
}
}  // namespace

Rect RectTransform::canvasRect() const {
    if (gameObject().GetComponent<Canvas>()) return FullCanvas(scaleFactor());
    Rect parent = ParentRect(*this);
    Vec2 amin = parent.min + parent.size() * anchorMin;
    Vec2 amax = parent.min + parent.size() * anchorMax;
    Vec2 size = (amax - amin) + sizeDelta;
    Vec2 pivotPos = PivotPoint(*this, parent);
    Rect r;
    r.min = pivotPos - size * pivot;
    r.max = r.min + size;
    return r;
}

Rect RectTransform::screenRect() const {
    float s = scaleFactor();
    Rect c = canvasRect();
    Vec2 pivotPos = c.min + c.size() * pivot;
    Vec3 ls = transform().lossyScale();
    Rect out;
    out.min = (pivotPos + (c.min - pivotPos) * Vec2(ls.x, ls.y)) * s;
    out.max = (pivotPos + (c.max - pivotPos) * Vec2(ls.x, ls.y)) * s;
    return out;
}

Vec3 RectTransform::ScreenPosition() const {
    Rect c = canvasRect();
    Vec2 p = c.min + c.size() * pivot;
    float s = scaleFactor();
    return {p.x * s, p.y * s, z_};
}

void RectTransform::SetScreenPosition(const Vec3& pixels) {
    float s = scaleFactor();
    Vec3 cur = ScreenPosition();
    anchoredPosition += Vec2(pixels.x - cur.x, pixels.y - cur.y) / s;
    z_ = pixels.z;
}

Vec3 RectTransform::LocalPosition() const {
    Rect c = canvasRect();
    Vec2 p = c.min + c.size() * pivot;
    Vec2 pp{0, 0};
    GameObject* parent = gameObject().parent();
    if (auto* pr = parent ? parent->GetComponent<RectTransform>() : nullptr) {
        Rect prc = pr->canvasRect();
        pp = prc.min + prc.size() * pr->pivot;
    } else {
        pp = ParentRect(*this).center();
    }
    return {p.x - pp.x, p.y - pp.y, z_};
}

void RectTransform::SetLocalPosition(const Vec3& v) {
    Vec3 cur = LocalPosition();
    anchoredPosition += Vec2(v.x - cur.x, v.y - cur.y);
    z_ = v.z;
}

}  // namespace sr
