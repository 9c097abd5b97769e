#pragma once
// Scene objects: a name, tag, layer, active flag, a Transform and components.
//
// - Activation follows the hierarchy: `activeInHierarchy` is true when the
//   object and every parent are active and the object lives in the world
//   (template objects are never active in the hierarchy).
// - Components are kept in the order they were added; the Transform is first.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/method_arg.h"
#include "engine/object.h"

namespace sr {

namespace detail {
template <class T>
constexpr int DeclaredHooks();  // engine/component.h
}  // namespace detail

class Component;
class Transform;
class World;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";

    // The physics layer (0 to 31). Its colliders are read again at the next
    // physics step when it changes.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Components ------------------------------------------------------------
    template <class T>
    T* GetComponent() const {
        // A final type is found by its exact type, far cheaper than a cast
        // that walks every component's bases (interface layout asks for its
        // RectTransform and Canvas many times a frame).
        if constexpr (std::is_final_v<T>) {
            // (Seen through a type that depends on T, so that Component need
            // only be complete where this is used: clang checks typeid early.)
            using Base = std::conditional_t<std::is_final_v<T>, Component, T>;
            for (auto& c : components_)
                if (c && typeid(static_cast<const Base&>(*c)) == typeid(T))
                    return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first. Inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its parents.
    template <class T>
    T* GetComponentInParent() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->SetDeclaredHooks(detail::EngineKey{}, detail::DeclaredHooks<T>());
        T& ref = *c;
        AttachComponent(detail::EngineKey{}, std::move(c));
        return ref;
    }
    // Engine only: adds an already built component and runs its hooks if due.
    Component& AttachComponent(detail::EngineKey, std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the method registered under `method` on every component that has one.
    void SendMessage(std::string_view method, std::span<const MethodArg> args = {});

    // Hierarchy (ownership lives here; Transform offers the usual view) ------
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    World* world() const { return world_; }
    bool isTemplate() const { return isTemplate_; }
    bool keptAcrossLoads() const;
    // Full path from the root, names joined by '/'.
    std::string Path() const;
    // Finds a descendant by a relative path of names ("Panel/Button").
    GameObject* Find(std::string_view relativePath) const;

private:
    int layer_ = 0;
    friend class World;
    friend class Transform;
    friend class Component;
    friend class ContentLibrary;
    void RefreshActive(bool notify);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    World* world_ = nullptr;  // set while the object is part of the world
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool destroyQueued_ = false;
    bool keptRoot_ = false;        // a root marked to survive scene loads
    bool sweepQueued_ = false;     // has destroyed children still in its list
    int sceneHandle_ = 0;          // scene a root belongs to
    size_t rootIndex_ = SIZE_MAX;  // place in the world's roots, while a root
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy_ || isTemplate_) {
        if (auto* t = GetComponent<T>()) return t;
    }
    for (auto& ch : children_) {
        if (!includeInactive && !ch->activeSelf_) continue;
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    // Pre-order, children in order.
    struct Walker {
        static void Walk(const GameObject* g, bool inc, std::vector<T*>& out) {
            for (auto& c : g->components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            for (auto& ch : g->children_)
                if (inc || ch->activeSelf_) Walk(ch.get(), inc, out);
        }
    };
    if (includeInactive || activeSelf_) Walker::Walk(this, includeInactive, out);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

// Activates or deactivates the object a handle points to; does nothing when
// the handle is empty (the object was never set or is destroyed).
void SetActive(const Ref<GameObject>& obj, bool active);

}  // namespace sr
