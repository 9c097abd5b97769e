#pragma once
// Enumerations shared across the game's subsystems.

#include "engine/types.h"

namespace sr {

// Which ending follows a level's finish line.
enum class endingStyle : int { StairsEnding = 0, IdleGameEnding = 1 };
SR_ENUM_NAMES(endingStyle, "StairsEnding", "IdleGameEnding");

// Operations of math walls and pickups on the carried cash.
enum class MathTypes : int { AddCash = 0, SubtructCash = 1, MultiplayCash = 2, DivideCash = 3 };
SR_ENUM_NAMES(MathTypes, "AddCash", "SubtructCash", "MultiplayCash", "DivideCash");

// Kinds of templates in the pickable registry.
enum class PickableTypes : int {
    Math = 0,
    Gambling = 1,
    Rullet = 2,
    chess = 3,
    coinFlip = 4,
    Dice = 5,
    BasketBall = 6,
    Help = 7
};
SR_ENUM_NAMES(PickableTypes, "Math", "Gambling", "Rullet", "chess", "coinFlip", "Dice",
              "BasketBall", "Help");

// The two outcomes of a gambling object; the name prefixes its outcome states.
enum class GamblingTypes : int { A = 0, B = 1 };
SR_ENUM_NAMES(GamblingTypes, "A", "B");

// Unlockable items shown by the next-unlock bar.
enum class fillBarType : int {
    Basketball = 0,
    CoinFlip = 1,
    Rullet = 2,
    Dice = 3,
    Chess = 4,
    none = 5
};
SR_ENUM_NAMES(fillBarType, "Basketball", "CoinFlip", "Rullet", "Dice", "Chess", "none");

// Data of the next-unlock bar on the complete screen, per level.
struct NextUnlockAdapter {
    fillBarType Bar_Type = fillBarType::none;
    Vec2 MinMax{0, 0};
    static void Describe(TypeInfo<NextUnlockAdapter>& t) {
        t.field("Bar_Type", &NextUnlockAdapter::Bar_Type)
            .field("MinMax", &NextUnlockAdapter::MinMax);
    }
};

}  // namespace sr
