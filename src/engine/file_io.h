#pragma once
// Reading and writing the files the game keeps or is given.
//
// - Reads take only regular files up to a size limit: a device, a FIFO or a
//   folder in a file's place is refused at once (never read without end,
//   never waited on), and so is a file larger than the limit.
// - Writes replace a file whole: a temporary file with a unique name is
//   created beside it (never following a link, never reusing a file that is
//   there), written, synced, renamed over the old file and the folder synced,
//   so a crash leaves the old text or the new one, never a torn one. The new
//   file keeps the old one's permissions. Only a regular file is replaced: a
//   link, a pipe, a device or a folder at the path is refused.
// - A write may leave its syncs to later (SyncPacer): it is still written and
//   renamed at once, so killing the process loses nothing (the system keeps
//   what was written), and only a power cut before the sync may undo it.
// - Every failure comes back as a reason in words, with the path and the
//   system's own message; nothing is passed off as done.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace sr {

class SaveStatus;

// The largest file the game reads: far above any content, script, settings
// or save file it ships or writes.
inline constexpr std::size_t kMaxReadBytes = 64u << 20;

// Reads the whole of `file` into `text`. Returns false with the reason in
// `error` when it is missing, unreadable, not a regular file or larger than
// `limit` bytes.
bool ReadFileText(const std::filesystem::path& file, std::string& text, std::string& error,
                  std::size_t limit = kMaxReadBytes);

// Whether a write may put a file at `file`: nothing is there, or a regular
// file is. Anything else (a link, a pipe, a device, a folder) is not the
// game's to replace: false, with the reason in `error` ("it is a pipe, not a
// regular file"). Every write of the game asks this first.
bool MayReplace(const std::filesystem::path& file, std::string& error);

// Writes `text` to `file` through a temporary file in the same folder, synced
// to disk and renamed over the old one (see above). Returns false, with the
// reason in `error`, when it could not (MayReplace refuses the path among
// them); the old file is then as it was.
// `simulateCrashBeforeRename` stops after the temporary file is written, as a
// crash there would (tests). Without `sync` the file and the folder are not
// synced (SyncFile does that later).
bool WriteFileAtomic(const std::filesystem::path& file, const std::string& text,
                     std::string* error = nullptr, bool simulateCrashBeforeRename = false,
                     bool sync = true);

// Syncs `file` and its folder to disk, as a write does; false, with the
// reason in `error`, when the system could not.
bool SyncFile(const std::filesystem::path& file, std::string* error = nullptr);

// Paces the syncs of files written many times a second (a price paid off
// coin by coin, the coin balance beside it). A file's write syncs when the
// file has not been synced for kSeconds of play (its first write always
// does); a write inside that second is written and renamed without the
// syncs, and the file is owed one. PayDue, at the end of every frame, syncs
// the owed files whose second is up; PayAll syncs every owed file at once
// (a payment finished, the player walking away, a scene unloading, the app
// paused, the game ending). So a kill never loses a write, and a power cut
// loses at most the last second of a burst. Within a burst the old text is
// swapped into a temporary file beside the new one rather than dropped, and
// the next write refills that file (emptied first, never one another name
// links to): the file's name always holds one whole text, as with a rename,
// at about two thirds of the cost.
class SyncPacer {
public:
    static constexpr double kSeconds = 1.0;

    // `status`, when given, hears of every failed sync (and of its recovery).
    explicit SyncPacer(SaveStatus* status = nullptr) : status_(status) {}
    ~SyncPacer();
    SyncPacer(const SyncPacer&) = delete;
    SyncPacer& operator=(const SyncPacer&) = delete;

    // Writes as WriteFileAtomic does, syncing now or owing the sync.
    bool Write(const std::filesystem::path& file, const std::string& text,
               std::string* error = nullptr, bool simulateCrashBeforeRename = false);
    // The clock of play (seconds); the world sets it every frame.
    void SetNow(double now) { now_ = now; }
    // Syncs the owed files last synced kSeconds ago or more. Returns false
    // when a sync failed (reported; the file stays owed and is tried again a
    // second later).
    bool PayDue();
    bool PayAll();
    // The next PayDue pays every owed file: for a moment that should reach
    // the disk whose last writes are still to come in this frame.
    void PaySoon() { paySoon_ = true; }
    bool owes() const { return owed_ > 0; }

private:
    struct File {
        double lastSync = 0;
        bool synced = false;  // synced at least once
        bool owed = false;
        // While the sync is owed: a temporary file beside this one holding
        // an older text, refilled by the next write and swapped in (removed
        // once the sync is paid, and when the pacer ends).
        std::string spare;
    };
    bool Pay(const std::string& path, File& f);
    static void DropSpare(File& f);
    std::map<std::string, File> files_;
    SaveStatus* status_ = nullptr;
    double now_ = 0;
    int owed_ = 0;
    bool paySoon_ = false;
};

// A hold on a data folder: an exclusive lock (flock) on the folder's
// kLockFile, so two games never play on one folder. Holds of one folder in
// one process share the lock (a game's world and the app around it); the
// lock goes with the last hold, or with the process. Not held: another
// process has the folder (or the lock file cannot be made), and `error`
// says which.
class DataFolderLock {
public:
    static constexpr const char* kLockFile = "stackrun.lock";
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    bool held() const { return held_; }
    // Not held because another game holds it (rather than a folder where no
    // lock file can be made).
    bool inUse() const { return inUse_; }
    const std::string& error() const { return error_; }
    // Whether this process holds the folder of `file`.
    static bool Holds(const std::filesystem::path& folder);

private:
    std::string key_;
    bool held_ = false, inUse_ = false;
    std::string error_;
};

// Removes the temporary files that writes of `file` left behind when the
// process died mid-write (they never hold anything the file does not). Only
// while this process holds the folder (DataFolderLock): the temporaries of
// another game's writes in flight are never touched.
void RemoveLeftoverTemporaries(const std::filesystem::path& file);

// Moves `file` to the first free name of `file` + `suffix`, `file` + `suffix`
// + ".2", ".3", ... without ever replacing a file already there. Returns the
// new name, or an empty path with the reason in `error`.
std::filesystem::path MoveAside(const std::filesystem::path& file, const std::string& suffix,
                                std::string& error);

// The system's message for the last error (errno), as "Permission denied".
std::string SystemReason();

}  // namespace sr
