#pragma once
// Pass-keys for engine sources that need one outside a member of the types
// the key befriends (a file-scope helper of the content watcher). Included by
// engine .cpp files only; the layering check refuses it anywhere else.

#include "engine/detail/engine_key.h"

namespace sr::detail {

struct EngineKeys {
    static constexpr EngineKey Make() { return EngineKey{}; }
};

}  // namespace sr::detail
