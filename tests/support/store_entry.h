#pragma once
// Brings a world to the store of a store level the quick way: the game scene
// on level 3 (every third level ends in the store), the run started, the
// runner put just before the finish gate with `cash` in hand; it crosses the
// gate, and the 2 s walk-in runs out.

#include "engine/engine.h"

namespace sr::test {

inline constexpr int kStoreLevel = 2;  // LevelNo of level 3

// Loads the game scene on the store level and starts the run.
void PlayStoreLevel(World& world);
// From a started run: over the finish; false if the store never opened.
bool RunOverTheFinish(World& world, int cash);
// Both, then the walk-in.
bool OpenStore(World& world, int cash = 120);

}  // namespace sr::test
