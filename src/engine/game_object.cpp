// Scene objects.
//
// - Ownership: a root is owned by the world, a child by its parent; the
//   Transform is the first component and lives as long as the object.
// - SetActive changes only this object's flag; the world delivers the
//   activation hooks to the subtree whose `activeInHierarchy` changed.

#include "engine/game_object.h"

#include "engine/assert.h"
#include "engine/component.h"
#include "engine/transform.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components, so nothing sees a half-destroyed parent.
    children_.clear();
    components_.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    if (world_) world_->LayerChanged(detail::EngineKey{}, *this);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (world_) world_->ActivationChanged(detail::EngineKey{}, *this);
}

Component& GameObject::AttachComponent(detail::EngineKey, std::unique_ptr<Component> c) {
    SR_ASSERT(
        c && !c->gameObject_,
        "a component belongs to one object: Instantiate a copy instead of attaching it twice");
    c->gameObject_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    ref.OnAttach();
    if (world_) world_->ComponentAdded(detail::EngineKey{}, ref);
    return ref;
}

void GameObject::SendMessage(std::string_view method, std::span<const MethodArg> args) {
    // Copy: a message may add or remove components.
    std::vector<Ref<Component>> targets;
    for (auto& c : components_) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get()) CallMethod(*c, method, args);
}

bool GameObject::keptAcrossLoads() const {
    const GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r->keptRoot_;
}

std::string GameObject::Path() const {
    if (!parent_) return name;
    return parent_->Path() + "/" + name;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        // A child destroyed this frame may still be listed until the frame ends.
        for (auto& ch : cur->children_)
            if (ch->name == part && ch->alive()) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

void GameObject::RefreshActive(bool) {}

void SetActive(const Ref<GameObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

}  // namespace sr
