#pragma once
// The game's persistent counters and switches, read from the settings store on
// every access (never cached), the run-time flag IsLvlComplete, and the
// number abbreviation Sortrn.

#include <string>

#include "engine/world.h"

namespace sr {

class GameData {
public:
    static int PP();
    static void PP(int v);
    static int LevelNo();
    static void LevelNo(int v);
    // The most levels a player's count goes up to: far beyond any player,
    // and far enough below the largest int that the level numbers shown
    // (VisibleLevelId + 1, + 2) never wrap.
    static constexpr int kMaxVisibleLevelId = 999999999;
    static int VisibleLevelId();
    static void VisibleLevelId(int v);
    static int Coins();
    static void Coins(int v);
    static int Score();
    static void Score(int v);
    static int Vibration();
    static void Vibration(int v);
    static int SoundVolume();
    static void SoundVolume(int v);
    static int RemoveAds();
    static void RemoveAds(int v);
    static int IsRated();
    static void IsRated(int v);

    // Set false by the level reset, true by the level's completion; while true
    // the idle store stops. Not persisted; false in every new world.
    static inline WorldLocal<bool> IsLvlComplete{false};

    // 0 -> "0", 900 -> "0.9K", 1100 -> "1.1K", 2147483647 -> "2.1B".
    static std::string Sortrn(int value);
};

// a * b and a + b as the coin balance can hold them: capped at the largest
// (or smallest) int instead of wrapping around.
int CappedProduct(int a, int b);
int CappedSum(int a, int b);

}  // namespace sr
