#pragma once
// The wallet: the one owner of the coin balance. Every coin that comes in or
// goes out (a level's payout, a video's multiplier, the cash banked as the
// store opens, the counter's pile collected, an unlock zone's drain, an
// upgrade) moves through it, and so does the money customers pay into the
// counter's pile.
//
// - Amounts saturate: the balance stays within 0 .. the largest int, a pile
//   or a price never wraps. A settings file holding a negative balance is
//   damaged (reported, moved aside, the balance starts at 0).
// - Every movement is one event-log record (sdk "wallet", the kind names the
//   movement: "payout", "video", "bank", "collect", "unlock", "upgrade",
//   "counterPayment", "set", and "undone" for a movement a kill cut short),
//   with the coins moved, the balance after and, for a movement that also
//   changes a save file, the file and the amount it holds after. The
//   summary's store figures are the sums of these records.
//
// The two-file rule. A movement between the balance (settings.json) and a
// save file (the counter's pile, an unlock zone's price) is on disk in both
// files or in neither, whatever is killed when and whichever write fails:
//   1. the new balance and a note of the movement (the other file's name, its
//      text before and after, the coins moved) are written to settings.json
//      at once; if that write fails nothing has moved;
//   2. the other file is written at once; if that fails the balance and the
//      note are taken back (and written), nothing has moved, and the file is
//      left alone for a few seconds (kBlockSeconds) before it is tried again;
//   3. the note is dropped (written with the frame's settings).
// The first wallet use in a world reads a note a kill left behind: the other
// file still holding its text from before means step 2 never happened, and
// the coins go back ("undone"); anything else means the movement was whole.
// A one-file movement (a payout, an upgrade, which keeps its level in the
// same settings file) is simply a change of the settings, written by the end
// of the frame.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/world.h"

namespace sr {

class Wallet : public WorldService {
public:
    // A save file whose movements were refused waits this long (seconds of
    // play) before the next try.
    static constexpr double kBlockSeconds = 2.0;
    // The settings key of a movement between two files still being written.
    static constexpr const char* kNoteKey = "WalletMove";

    // The current world's wallet. Its first use in a world settles a movement
    // that a kill cut short.
    static Wallet& Get();

    // a + b held within the limits of an int (no wrapping).
    static int Saturated(int a, int b);

    int Balance() const;

    // Coins into the balance, up to the largest int; returns what was added.
    int Earn(std::string_view kind, int amount);
    // Coins out of the balance, all or nothing: false (nothing taken) when
    // the balance is short.
    bool Spend(std::string_view kind, int amount);
    // Sets the balance (a designer-bound call, tests); recorded as "set".
    void Set(int balance);

    // The other file of a two-file movement.
    struct OtherFile {
        std::filesystem::path path;  // the save file
        std::string before, after;   // its text now and once the movement is made
        int heldAfter = 0;           // the amount it holds once the movement is made
        // Writes `after` through at once; true when it is on disk.
        std::function<bool()> write;
    };
    // Moves `coins` into the balance (negative: out of it) together with the
    // other file's change, by the two-file rule. False when nothing moved:
    // the balance short, a coin gain that the full balance cannot hold, a
    // write that failed, or the file waiting after a failure.
    bool Move(std::string_view kind, int coins, const OtherFile& other);

    // Money into a save file's amount that moves no coins (a customer paying
    // into the counter's pile): `held` + `amount` within the int's limits,
    // recorded with the file's name.
    int AddToHeld(std::string_view kind, int held, int amount, const std::filesystem::path& file);

    // The sum of the coins (or, for AddToHeld, the money) of every movement
    // of a kind in this world, as its records say.
    long long Total(std::string_view kind) const;

private:
    void Settle();
    void Write(std::string_view kind, int coins, const std::filesystem::path* file, int held);
    void SetBalance(int v);

    bool settled_ = false;
    std::map<std::string, long long, std::less<>> totals_;
    std::map<std::filesystem::path, double> blockedUntil_;  // unscaled seconds
};

}  // namespace sr
