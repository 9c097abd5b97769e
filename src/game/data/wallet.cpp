// The wallet (see wallet.h for the two-file rule).
//
// The balance lives in the settings store under "Coins"; the note of a
// two-file movement under kNoteKey as a JSON text:
//     {"file":"UnlockStall3.txt","before":"...","after":"...","coins":-10}

#include "game/data/wallet.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/file_io.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "platform/platform.h"

namespace sr {

namespace {
constexpr const char* kBalanceKey = "Coins";

// A balance below nothing is damage, not debt: the settings store refuses it.
[[maybe_unused]] const bool kBalanceRange = SettingsStore::LimitInt(kBalanceKey, 0, INT_MAX);
}  // namespace

Wallet& Wallet::Get() {
    Wallet& w = World::Current().Service<Wallet>();
    if (!w.settled_) {
        w.settled_ = true;
        w.Settle();
    }
    return w;
}

int Wallet::Saturated(int a, int b) {
    const int64_t s = int64_t(a) + int64_t(b);
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : int(s));
}

int Wallet::Balance() const {
    return World::Current().settings().GetInt(kBalanceKey, 0);
}

void Wallet::SetBalance(int v) {
    World::Current().settings().SetInt(kBalanceKey, v < 0 ? 0 : v);
}

void Wallet::Write(std::string_view kind, int coins, const std::filesystem::path* file, int held) {
    totals_[std::string(kind)] += coins;
    nlohmann::json fields = {{"coins", coins}, {"balance", Balance()}};
    if (file) {
        fields["file"] = file->filename().string();
        fields["held"] = held;
    }
    Platform::Get().events().Record("wallet", kind, std::move(fields));
}

int Wallet::Earn(std::string_view kind, int amount) {
    if (amount <= 0) return 0;
    const int before = Balance();
    SetBalance(Saturated(before, amount));
    const int added = Balance() - before;
    Write(kind, added, nullptr, 0);
    return added;
}

bool Wallet::Spend(std::string_view kind, int amount) {
    if (amount < 0) return false;
    const int before = Balance();
    if (before < amount) return false;
    SetBalance(before - amount);
    Write(kind, -amount, nullptr, 0);
    return true;
}

void Wallet::Set(int balance) {
    const int before = Balance();
    SetBalance(balance);
    Write("set", Balance() - before, nullptr, 0);
}

int Wallet::AddToHeld(std::string_view kind, int held, int amount,
                      const std::filesystem::path& file) {
    const int after = Saturated(held, amount);
    totals_[std::string(kind)] += int64_t(after) - held;
    Platform::Get().events().Record(
        "wallet", kind,
        {{"money", int64_t(after) - held}, {"file", file.filename().string()}, {"held", after}});
    return after;
}

bool Wallet::Move(std::string_view kind, int coins, const OtherFile& other) {
    World& world = World::Current();
    const double now = world.clock().unscaledTime;
    if (auto it = blockedUntil_.find(other.path); it != blockedUntil_.end()) {
        if (now < it->second) return false;
        blockedUntil_.erase(it);
    }
    const int before = Balance();
    const int64_t after = int64_t(before) + coins;
    // All or nothing: no coins the balance lacks, and no gain it cannot hold
    // whole (the other file would give up money that is then lost).
    if (after < 0 || after > INT_MAX) return false;

    SettingsStore& settings = world.settings();
    const std::string name = other.path.filename().string();
    nlohmann::json note = {
        {"file", name}, {"before", other.before}, {"after", other.after}, {"coins", coins}};
    settings.SetInt(kBalanceKey, int(after));
    settings.SetString(kNoteKey, note.dump());
    auto refuse = [&](const std::string& why) {
        settings.SetInt(kBalanceKey, before);
        settings.DeleteKey(kNoteKey);
        blockedUntil_[other.path] = now + kBlockSeconds;
        Debug::LogWarning("the wallet moved no coins for " + name + ": " + why);
        return false;
    };
    if (!settings.Flush()) return refuse("the settings file could not be written");
    if (!other.write()) {
        refuse(name + " could not be written");
        // Taken back on disk too where the disk lets it; a note left there
        // is undone by the next start, as the file never changed.
        settings.Flush();
        return false;
    }
    settings.DeleteKey(kNoteKey);
    Write(kind, coins, &other.path, other.heldAfter);
    return true;
}

long long Wallet::Total(std::string_view kind) const {
    auto it = totals_.find(kind);
    return it == totals_.end() ? 0 : it->second;
}

void Wallet::Settle() {
    World& world = World::Current();
    SettingsStore& settings = world.settings();
    if (!settings.HasKey(kNoteKey)) return;
    const std::string text = settings.GetString(kNoteKey);
    nlohmann::json note = nlohmann::json::parse(text, nullptr, false);
    if (!note.is_object() || !note.value("file", nlohmann::json()).is_string() ||
        !note.value("before", nlohmann::json()).is_string() ||
        !note.value("coins", nlohmann::json()).is_number_integer()) {
        Debug::LogError("stackrun: the settings file's " + std::string(kNoteKey) +
                        " does not hold a coin movement (" + text.substr(0, 80) +
                        "); it is dropped and the balance kept");
        settings.DeleteKey(kNoteKey);
        return;
    }
    const std::string name = note["file"].get<std::string>();
    const std::filesystem::path path = world.dataDir() / std::filesystem::path(name).filename();
    std::string onDisk, error;
    const bool read = ReadFileText(path, onDisk, error);
    const bool untouched = !read || onDisk == note["before"].get<std::string>();
    if (untouched) {
        // The other file never took its part: the coins go back.
        const int coins = note["coins"].get<int>();
        SetBalance(Saturated(Balance(), -coins));
        Platform::Get().events().Record(
            "wallet", "undone", {{"coins", -coins}, {"balance", Balance()}, {"file", name}});
    }
    settings.DeleteKey(kNoteKey);
    settings.Flush();
}

}  // namespace sr
