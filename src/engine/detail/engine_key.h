#pragma once
// The engine's pass-key. Members of engine types that only the engine may
// call (attaching built object trees, delivering activation and trigger
// hooks, copying trees out of the world, setting a handle's raw id) take an
// EngineKey as their first parameter. Only engine code includes this
// header, which the layering check in CTest enforces, so game code can see
// those members but never call them.

namespace sr::detail {

class EngineKey {
public:
    constexpr EngineKey() = default;
};

}  // namespace sr::detail
