#pragma once
// The store explains itself on the first visits: one hint at a time, in the
// order a new player needs them (fetch clothes from the supplier, put them on
// a stall, collect the counter's money, stand on a price to unlock), each
// retired by doing it. Where the player has got to is kept in the settings
// ("StoreHint"), so a later visit goes on from there and a player who has
// done them all sees none.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sr {

class Text;

class StoreHints : public Behaviour {
public:
    Ref<GameObject> Panel;  // shown while a hint is
    Ref<Text> Label;
    // The hints' texts, in order (the content's words).
    std::vector<std::string> Hints;

    enum Step { Fetch, Stock, Collect, Unlock, Done };
    // The settings' step, Done past the last.
    static int Current();

    static void Describe(TypeInfo<StoreHints>& t);

protected:
    void OnEnable() override;
    void Update() override;

private:
    // Whether the hint of `step` has anything to point at yet (money on the
    // counter, a zone on show).
    bool Ready(int step) const;
    // Whether the player has just done what the hint of `step` asks.
    bool DoneNow(int step);
    int items_ = -1;           // stock on every stall, last frame
    long long collected_ = 0;  // the ledger's figures, last frame
    long long spent_ = 0;
};

}  // namespace sr
