#pragma once
// The kinds of gate a level's track can hold (the math wall, the gambling
// wall). They are registered in one place, track/gate_types.cpp, in the
// order a level resets them and sets them up; the level (LevelProperties)
// resets and sets up every gate under it through this list, and the level
// analyser refuses a level holding a kind it has no model for.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sr {

struct GateType {
    std::string name;  // the component's type name in content
    // Put every gate of this kind under `level` back as the level starts,
    // and build their sides.
    void (*reset)(GameObject& level) = nullptr;
    void (*setup)(GameObject& level) = nullptr;
};

class GateTypes {
public:
    // In registration order. Filled before the game starts, read-only after.
    static const std::vector<GateType>& All();
    static bool Register(GateType type);
    static const GateType* Find(std::string_view name);

    // A gate component with _Reset() and Setup().
    template <class T>
    static GateType Of(const char* name) {
        return {name,
                [](GameObject& level) {
                    for (T* gate : level.GetComponentsInChildren<T>()) gate->_Reset();
                },
                [](GameObject& level) {
                    for (T* gate : level.GetComponentsInChildren<T>()) gate->Setup();
                }};
    }
};

}  // namespace sr
