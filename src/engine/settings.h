#pragma once
// The settings store: integers, floats and texts by key, in one JSON file in
// the data folder.
//
// - A read takes a default for a key never written.
// - Changes are written by the end of the frame that made them, on every
//   scene load and at exit: the file is replaced by write-and-rename, so a
//   crash never leaves a torn file, and a killed game loses nothing written.
//   The disk syncs may be paced (SyncPacer): a power cut then loses at most
//   the last second of changes.
// - A damaged file keeps every key that reads well; each bad key (unknown
//   section, wrong type, a number out of range) is reported and dropped. The
//   whole file is moved aside for the record, to settings.json.damaged, or
//   .damaged.2, .3, ... when earlier copies are there (never overwritten),
//   and the kept keys are written anew. A file that is not JSON at all (or
//   not a regular file) keeps nothing.
// - A write that fails is reported once with the reason, again only when the
//   reason changes, and retried at most every few seconds of play;
//   saveError() says why progress is not on disk.

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <variant>

namespace sr {

class SaveStatus;
class SyncPacer;

class SettingsStore {
public:
    // `status`, when given, hears of every failed and every recovered write;
    // `pacer`, when given, paces the file's disk syncs (a coin balance that
    // changes every frame syncs about once a second, and at once when the
    // pacer pays what it owes); without one every write syncs.
    explicit SettingsStore(std::filesystem::path file, SaveStatus* status = nullptr,
                           SyncPacer* pacer = nullptr);

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file if anything changed; returns false if the write failed.
    bool Flush();
    // The end of a frame: as Flush, but after a failed write tries again only
    // once kRetrySeconds of `now` have passed.
    void FlushIfDue(double now);
    static constexpr double kRetrySeconds = 2.0;
    bool dirty() const { return dirty_; }
    // Why the last write failed; empty once the file holds every change.
    const std::string& saveError() const { return saveError_; }
    const std::filesystem::path& file() const { return file_; }

    // Narrows the whole numbers a key may hold in the file (the game's own
    // keys: a coin balance is never negative); a value outside is a bad key
    // like any other. Call from a static initialiser; returns true.
    static bool LimitInt(const std::string& key, int min, int max);

    // Tests: simulate a crash after the temporary file is written and before
    // the rename.
    static inline bool crashBeforeRenameForTest = false;

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    SaveStatus* status_ = nullptr;
    SyncPacer* pacer_ = nullptr;
    std::string saveError_;
    double lastAttempt_ = 0;
    // The floats and texts as the file writes them, until one changes.
    std::string floatsText_, stringsText_;
    bool sectionsStale_ = true;
};

// Facade over the current world's store.
namespace Settings {
int GetInt(const std::string& key, int def = 0);
float GetFloat(const std::string& key, float def = 0);
std::string GetString(const std::string& key, const std::string& def = "");
void SetInt(const std::string& key, int v);
void SetFloat(const std::string& key, float v);
void SetString(const std::string& key, const std::string& v);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
}  // namespace Settings

// The user's data folder: --data, else $STACKRUN_DATA, else
// $XDG_DATA_HOME/stackrun, else ~/.local/share/stackrun.
std::filesystem::path DefaultDataDir();

}  // namespace sr
