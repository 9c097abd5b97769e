/*
 * Keeps the gate kinds in one list, searched linearly by name.
 */
#include "game/data/gate_types.h"

namespace sr {

namespace {
// Built on first call, so registering during static initialisation finds it constructed.
std::vector<GateType>& List() {
    static std::vector<GateType> list;
    return list;
}
}  // namespace

const std::vector<GateType>& GateTypes::All() {
    return List();
}

bool GateTypes::Register(GateType type) {
    SR_ASSERT(!Find(type.name), "a gate type is registered twice");
    List().push_back(std::move(type));
    return true;
}

// A later Register can reallocate the list, invalidating returned pointers.
const GateType* GateTypes::Find(std::string_view name) {
    for (const GateType& t : List())
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace sr
