#pragma once
// The record of everything the game asked of the phone's SDKs and services.
//
// - Every record is one JSON object on one line of a JSON Lines file (by
//   default events.jsonl in the data folder), written and flushed at once, so
//   a crash loses at most the line being written.
// - Each record carries "time" (game seconds), "frame", "sdk", "kind" and the
//   call's own fields; the same records are kept in memory for tests.
// - Texts that are not valid UTF-8 are written with replacement characters
//   rather than dropping the record.

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

class World;

class EventLog {
public:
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

    // Queries over the records kept in memory ---------------------------------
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

    World& world_;
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool openFailed_ = false;
    std::vector<nlohmann::json> records_;
};

}  // namespace sr
