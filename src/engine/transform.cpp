// Placement in the hierarchy (see transform.h).

#include "engine/transform.h"

#include "engine/assert.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace sr {

// The watcher hears of the end only when it was told of a move and has not let go since; an
// unmoved transform goes without a call.
Transform::~Transform() {
    if (watcher_ && moveReported_) watcher_->TransformGone(*this);
}

Vec3 Transform::localPosition() const {
    return rect ? rect->LocalPosition() : localPosition_;
}

void Transform::SetLocalPosition(const Vec3& p) {
    if (rect)
        rect->SetLocalPosition(p);
    else
        localPosition_ = p;
    Moved();
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

// Carries the point up one parent at a time: scale, rotate, then shift. Local (1, 0, 0) under an
// unrotated root at (5, 0, 0) with scale 2 gives (7, 0, 0).
Vec3 Transform::position() const {
    if (rect) return rect->ScreenPosition();
    Vec3 p = localPosition_;
    for (Transform* t = parent(); t; t = t->parent()) {
        // A parent placed by its RectTransform does not keep its place in localPosition_, so the
        // walk ends here with that parent's world values.
        if (t->rect) return t->position() + t->rotation() * (t->lossyScale() * p);
        p = t->localRotation_ * (t->localScale_ * p) + t->localPosition_;
    }
    return p;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (Transform* t = parent(); t; t = t->parent()) q = t->localRotation_ * q;
    return q;
}

// Multiplies axis by axis and ignores rotations, so it is only approximate for a turned child of
// an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* t = parent(); t; t = t->parent()) s *= t->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    if (rect) {
        rect->SetScreenPosition(p);
        Moved();
        return;
    }
    Transform* par = parent();
    localPosition_ = par ? par->InverseTransformPoint(p) : p;
    Moved();
}

void Transform::SetRotation(const Quat& q) {
    Transform* par = parent();
    // World rotation is parent times local, so the inverse goes on the left. Normalizing keeps
    // rounding errors from building up.
    localRotation_ = glm::normalize(par ? glm::inverse(par->rotation()) * q : q);
    Moved();
}

void Transform::Rotate(const Vec3& e) {
    // The new turn is multiplied on the right, which makes it act about the object's own axes.
    localRotation_ = glm::normalize(localRotation_ * math::Euler(e));
    Moved();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    Vec3 d = worldPoint - position();
    // A point at the object itself gives no direction, so the rotation stays.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(math::LookRotation(d, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return position() + rotation() * (lossyScale() * local);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    Vec3 s = lossyScale();
    Vec3 v = glm::inverse(rotation()) * (world - position());
    // An axis with zero scale cannot be undone and gives 0 instead of a division by zero.
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = gameObject();
    SR_ASSERT(!newParent || !newParent->IsChildOf(*this),
              "an object cannot be parented under itself or its children: pick a parent outside "
              "its subtree");
    if (newParent == parent()) return;
    Moved();
    // The world values must be read before Detach, while the old parents still determine them.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    World* w = self.world();
    if (!w) w = newParent ? newParent->gameObject().world() : nullptr;
    SR_ASSERT(w, "re-parenting needs a world: create the World before moving objects");
    auto owned = w->Detach(detail::EngineKey{}, self);
    w->Attach(detail::EngineKey{}, std::move(owned),
              newParent ? &newParent->gameObject() : nullptr);
    if (worldPositionStays && !rect) {
        SetPosition(wp);
        SetRotation(wr);
        // Solves for the local scale: world 6 under a parent of 2 becomes 3. On an axis where the
        // parent's scale is zero, the world value is kept as the local one.
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
}

int Transform::childCount() const {
    return int(gameObject().children().size());
}

Transform& Transform::GetChild(int index) const {
    return gameObject().children().at(size_t(index))->transform();
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* g = gameObject().Find(path);
    return g ? &g->transform() : nullptr;
}

Transform& Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform&>(*t);
}

// Counts the transform as a child of itself; the assertion in SetParent needs this to refuse an
// object as its own parent.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 m = glm::mat4_cast(rotation());
    Vec3 s = lossyScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(position(), 1);
    return m;
}

}  // namespace sr
