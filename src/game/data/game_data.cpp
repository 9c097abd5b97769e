// Game data: every property is one integer of the settings store under a
// fixed key with a fixed default.
//
// Sortrn works in 32-bit floats: while x >= 900 it becomes floor(x / 100) / 10
// with the next suffix, so amounts are truncated, never rounded up.

#include "game/data/game_data.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/settings.h"
#include "engine/world.h"
#include "game/data/wallet.h"

namespace sr {

#define SR_GAME_DATA_PROPERTY(Name, Default)     \
    int GameData::Name() {                       \
        return Settings::GetInt(#Name, Default); \
    }                                            \
    void GameData::Name(int v) {                 \
        Settings::SetInt(#Name, v);              \
    }

SR_GAME_DATA_PROPERTY(PP, 0)
SR_GAME_DATA_PROPERTY(LevelNo, 0)
SR_GAME_DATA_PROPERTY(VisibleLevelId, 0)
SR_GAME_DATA_PROPERTY(Score, 0)
SR_GAME_DATA_PROPERTY(Vibration, 1)
SR_GAME_DATA_PROPERTY(SoundVolume, 1)
SR_GAME_DATA_PROPERTY(RemoveAds, 0)
SR_GAME_DATA_PROPERTY(IsRated, 0)

#undef SR_GAME_DATA_PROPERTY

// The balance belongs to the wallet, which records every change of it.
int GameData::Coins() {
    return Wallet::Get().Balance();
}
void GameData::Coins(int v) {
    Wallet::Get().Set(v);
}

// The levels the player has done, as the settings file may hold them.
[[maybe_unused]] const bool kVisibleLevelRange =
    SettingsStore::LimitInt("VisibleLevelId", 0, GameData::kMaxVisibleLevelId);

int CappedProduct(int a, int b) {
    int64_t p = int64_t(a) * int64_t(b);
    return p > INT_MAX ? INT_MAX : (p < INT_MIN ? INT_MIN : int(p));
}

int CappedSum(int a, int b) {
    return Wallet::Saturated(a, b);
}

namespace {
const std::array<std::string, 57>& Suffixes() {
    static const std::array<std::string, 57> table = [] {
        std::array<std::string, 57> t;
        t[0] = "";
        t[1] = "K";
        t[2] = "M";
        t[3] = "B";
        t[4] = "T";
        for (int i = 0; i < 26; ++i) {
            t[size_t(5 + i)] = std::string("a") + char('a' + i);
            t[size_t(31 + i)] = std::string("b") + char('a' + i);
        }
        return t;
    }();
    return table;
}
}  // namespace

std::string GameData::Sortrn(int value) {
    float x = float(value);
    size_t i = 0;
    const auto& table = Suffixes();
    while (i < table.size() - 1 && x >= 900.0f) {
        x = std::floor(x / 100.0f) / 10.0f;
        ++i;
    }
    char buf[64];
    if (x != std::floor(x))
        std::snprintf(buf, sizeof buf, "%.1f", double(x));
    else
        std::snprintf(buf, sizeof buf, "%.0f", double(x));
    return std::string(buf) + table[i];
}

}  // namespace sr
