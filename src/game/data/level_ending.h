#pragma once
// One way a level ends after the finish gate: the staircase ride, the idle
// store. The level flow keeps its endings in one list (GameManager::Endings):
// as a level is set up it turns on the ending the level names, turns the
// others off and resets each; when the finish gate is crossed it starts the
// level's. An ending reports the cash it took with PayoutCarried and its end
// with EndingOver (game_events.h).

#include "engine/engine.h"
#include "game/data/game_enums.h"

namespace sr {

class LevelEnding {
public:
    virtual ~LevelEnding() = default;
    // The level's `Ending` that picks this one.
    virtual endingStyle Style() const = 0;
    // The ending's object, on for the level that ends this way only.
    virtual GameObject& EndingObject() = 0;
    // Back to where it waits for the finish, as the level is set up.
    virtual void ResetEnding() {}
    // The runner crossed the finish gate.
    virtual void StartEnding() = 0;
};

}  // namespace sr
