#pragma once
// What the running game lets a live reload of its content change in place.

namespace sr {

class ContentWatcher;

// How far ahead of the runner an object must stand, before and after a
// move, to be moved in place, in metres.
inline constexpr float kMoveAheadMargin = 2.0f;

// Objects of the level being played move in place only while the runner has
// not reached them (ahead by kMoveAheadMargin); the runner's own parts and
// anything it has passed start the level again. Inactive objects and
// interface elements always move.
void UseLiveReloadRules(ContentWatcher& watcher);

}  // namespace sr
