// Game code reaching for the engine's pass-key. Built once per case by
// check_engine_key.py: case 0 is the same code without the key and must
// build; every other case makes a key one way or another and must be refused.

#include "engine/engine.h"

namespace sr::fence {

void TryTheKey(GameObject& g) {
    World& world = World::Current();
#if FENCE_CASE == 0
    // The public way to copy a tree.
    Instantiate(g);
    (void)world;
#elif FENCE_CASE == 1
    // A key written as braces in the argument list.
    auto copy = world.Clone({}, g);
#elif FENCE_CASE == 2
    // A key made by name.
    auto copy = world.Clone(detail::EngineKey{}, g);
#elif FENCE_CASE == 3
    // A key kept in a variable.
    detail::EngineKey key;
    auto copy = world.Clone(key, g);
#elif FENCE_CASE == 4
    // A key copied out of a value made by hand.
    auto copy = world.Clone(detail::EngineKey(), g);
#endif
}

}  // namespace sr::fence
