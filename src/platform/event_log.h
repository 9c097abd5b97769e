#pragma once
// The record of everything the game asked of the phone's SDKs and services.
//
// - Every record is one JSON object on one line of a JSON Lines file (by
//   default events.jsonl in the data folder). Each carries "time" (game
//   seconds), "frame", "sdk", "kind" and the call's own fields.
// - Calls repeated with the same fields one after another within a frame are
//   written as one record with "count" (the vibrator buzzing for every bill
//   of a stack is one line, not forty). The lines of a frame are written
//   together at its end (one write, however many records), so a crash loses
//   at most the frame being played; a torn last line left by a crash or a
//   full disk is ended on the next open, so the next record starts a line of
//   its own.
// - The file is rotated once it passes kRotateBytes: the current file becomes
//   events.jsonl.1 (replacing the one before), so the log never holds more
//   than about twice that on disk.
// - Every write is checked: a log that cannot be written (a folder in its
//   place, a full disk, an unwritable --events) is reported on standard error
//   once, with the reason, and the game goes on without it.
// - The records are kept in memory only when the world asks for it (tests,
//   WorldOptions::keepEventsInMemory), one per call, without merging.
// - Texts that are not valid UTF-8 are written with replacement characters
//   rather than dropping the record.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

class World;

class EventLog {
public:
    // Size at which the file is rotated.
    static constexpr uint64_t kRotateBytes = 4u << 20;

    explicit EventLog(World& world);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Where the lines go from now on; a relative path is taken from the
    // current folder, as a command-line path is.
    void SetPath(const std::filesystem::path& file);
    const std::filesystem::path& path() const { return path_; }

    // Records one event; `fields` is an object merged after the stamps.
    void Record(std::string_view sdk, std::string_view kind,
                nlohmann::json fields = nlohmann::json::object());
    // Writes the record held back for merging and the frame's lines (the end
    // of every frame).
    void Flush();
    // Why the log is not being written; empty while it is.
    const std::string& error() const { return error_; }

    // Queries over the records kept in memory (tests) -------------------------
    void KeepInMemory(bool keep) { keep_ = keep; }
    const std::vector<nlohmann::json>& all() const { return records_; }
    // Records of an sdk, and of one kind of it when `kind` is given.
    std::vector<const nlohmann::json*> Find(std::string_view sdk, std::string_view kind = {}) const;
    // Records that hold every key of `pattern` with an equal value.
    std::vector<const nlohmann::json*> Matching(const nlohmann::json& pattern) const;
    size_t Count(std::string_view sdk, std::string_view kind = {}) const;
    // The latest record of the sdk (and kind), or null.
    const nlohmann::json* Last(std::string_view sdk, std::string_view kind = {}) const;
    // Forgets the records in memory; the file keeps them.
    void ClearMemory() { records_.clear(); }

private:
    void Open();
    void Close();
    // Adds a record's line to the frame's lines.
    void Write(const nlohmann::json& rec, int count);
    // Ends the merging of the record held back, adding its line.
    void ReleaseHeld();
    // Writes the frame's lines to the file.
    void WriteOut();
    void Lost(const std::string& reason);

    World& world_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool openFailed_ = false;
    uint64_t size_ = 0;  // bytes in the current file
    std::string out_;    // the frame's lines not yet written
    std::string error_;
    // The last record, held back while the same call repeats in its frame.
    nlohmann::json pending_;
    int pendingCount_ = 0;
    bool keep_ = false;
    std::vector<nlohmann::json> records_;
};

}  // namespace sr
