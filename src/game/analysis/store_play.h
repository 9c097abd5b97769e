#pragma once
// A store visit played in the real store, headless: the game scene on a store
// level, the run carried over its finish, the walk-in, and then a stated
// time (60 s) of good store play with the stick: full hands from the
// supplier to the emptiest open stall, the counter's pile collected when the
// stalls are stocked and once more before the end. The store is set up as a
// player who bought what the earlier visits offered finds it: the store
// visits so far counted, the zones bought unlocked, the upgrades at their
// levels. What the customers paid onto the counter in that time is the
// visit's takings; the rest says what held the takings back.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sr {

struct StoreVisitSetup {
    int visit = 1;                      // the store visit played (1 = the first)
    std::vector<std::string> unlocked;  // the unlock zones bought (their save file names)
    std::vector<std::pair<std::string, int>> upgrades;  // upgrade name, level
    float seconds = 60;                                 // from the walk-in's end
    int storeLevel = 2;                                 // LevelNo of a store level
    unsigned seed = 1;
    std::filesystem::path contentDir;  // empty: the game's
};

struct StoreVisitPlay {
    bool opened = false;  // false: the store never opened (content fault)
    int paid = 0;         // coins the customers paid onto the counter
    int collected = 0;    // of which the player collected
    int pay = 0;          // one customer's payment
    int customersSent = 0, customersServed = 0, customersGaveUp = 0;
    int garmentsStocked = 0;  // put onto the stalls by the player
    int stallsOpen = 0, roomsOpen = 0;
    float firstPayment = -1;  // seconds from the store's opening; -1: none
    // Shares of the visit's time: an open stall standing empty (over the open
    // stalls), every try room taken (no customer could be sent), the
    // player walking.
    float stallsEmpty = 0, roomsFull = 0, playerWalking = 0;
    std::string Summary() const;  // one line of the figures above
};

// Plays one visit in a world of its own, in a data folder of its own that
// is removed afterwards. Throws ContentError on a content mistake.
StoreVisitPlay PlayStoreVisit(const StoreVisitSetup& setup);

}  // namespace sr
