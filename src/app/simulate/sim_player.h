#pragma once
// One simulated player playing the real game headless: the same game loop,
// content and platform stand-ins as `stackrun --headless`, driven only by
// touches, drags, stick moves and button presses, as a player's finger
// would. The player looks at what is on the track (the walls' and pickups'
// values, the runner's place) the way a player looks at the screen, and
// decides by its profile.
//
// - One world per player, with its own data folder: progress, coins,
//   upgrades and the store carry from level to level through the game's own
//   saves and scene loads.
// - One record per level played: written when the next level's menu shows
//   (so it holds the end screen's reward and the ad between the levels), or
//   when the player gives up.
// - The same profile, content and seed give the same records.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/simulate/population.h"

namespace sr {
class World;
}

namespace sr::sim {

struct PlayOptions {
    std::filesystem::path contentDir;  // empty: the game's content
    std::filesystem::path dataDir;     // the player's own data folder (made fresh)
    int levels = 12;                   // levels to finish
    // Called once the first scene is loaded, before the player's first look:
    // a player who comes back with saves of its own (coins, upgrades) is set
    // up here. Empty for a new player.
    std::function<void(World&)> prepare;
};

// Plays `profile` until it has finished `levels` levels or gives up; calls
// `onRecord` with each level's record. Returns the game seconds played.
double PlayGame(const Population& population, const Profile& profile, const PlayOptions& options,
                const std::function<void(const nlohmann::json&)>& onRecord);

}  // namespace sr::sim
