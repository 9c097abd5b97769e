#pragma once
// The engine's pass-key. Members of engine types that only the engine may
// call (attaching built object trees, delivering activation and trigger
// hooks, copying trees out of the world, setting a handle's raw id) take an
// EngineKey as their first parameter. Game code sees those members but cannot
// call them: the key's constructor is explicit (no `{}` in an argument list)
// and private, and only the engine types below may make one (engine sources
// outside those types take one from engine/detail/engine_keys.h). Only engine
// code includes engine/detail headers, which the layering check in CTest
// enforces.

namespace sr {

class World;
class GameObject;
class Behaviour;
class Transform;
class ContentLibrary;
class PhysicsWorld;
class AnimationService;
class TypeRegistry;
template <class T, class Enable>
struct Codec;

namespace detail {

class EngineKey {
private:
    explicit constexpr EngineKey() = default;

    friend class sr::World;
    friend class sr::GameObject;
    friend class sr::Behaviour;
    friend class sr::Transform;
    friend class sr::ContentLibrary;
    friend class sr::PhysicsWorld;
    friend class sr::AnimationService;
    friend class sr::TypeRegistry;
    template <class T, class Enable>
    friend struct sr::Codec;
    friend struct EngineKeys;
};

}  // namespace detail
}  // namespace sr
