#pragma once
// Whole-file access for the store's save files. Every "filename" below is a
// full path, as DataBase::GetPath makes it.
//
// - Writing replaces the whole text through a temporary file in the same
//   folder that is flushed, synced and renamed over the old one: a kill or a
//   power cut leaves the old text or the new one, never a torn file. A file
//   written many times a second syncs about once a second (the world's
//   SyncPacer): a kill still loses nothing, a power cut at most that second.
// - Texts are written as UTF-8 without a byte-order mark; a byte-order mark
//   at the start of a file read selects its encoding (UTF-8, UTF-16 LE or BE).
// - A missing file reads as the empty text; a file that exists but cannot be
//   read is an error with the path and the system's reason, never "empty".
// - Every write, failed read and file moved aside is logged and recorded in
//   the event log (sdk "savefiles"); a failed write is, once per file and
//   reason (again when the reason changes), and the world's SaveStatus hears
//   of every failed and every recovered write.

#include <optional>
#include <string>
#include <vector>

#include "persistence/json_helper.h"

namespace sr {

class FileHandler {
public:
    struct ReadResult {
        bool ok = true;       // false: the file exists but could not be read
        bool exists = false;  // false: no file at the path (the text is empty)
        std::string text;     // decoded to UTF-8
        std::string error;    // the path and the system's reason when !ok
    };

    // Logs `filename` and returns it unchanged.
    static std::string GetPath(const std::string& filename);

    // Replaces the file's text; false (reported, with the reason in `error`)
    // when it could not.
    static bool WriteFile(const std::string& path, const std::string& content,
                          std::string* error = nullptr);
    // The whole text; "" when no file exists (or, reported, when unreadable).
    static std::string ReadFile(const std::string& path);
    // As ReadFile, but without a byte-order mark the text is UTF-16 big-endian.
    static std::string ReadEncodedFile(const std::string& path);
    static bool IsFile_Exist(const std::string& path);
    // ReadFile with the outcome spelled out; reports nothing itself.
    static ReadResult Read(const std::string& path, bool utf16beByDefault = false);

    // Whether a save text holds no record: empty, or exactly "{}".
    static bool HoldsNoRecord(const std::string& text) { return text.empty() || text == "{}"; }

    template <class T>
    static bool SaveToJSON(const T& toSave, const std::string& filename) {
        return WriteFile(GetPath(filename), RecordToJson(toSave));
    }
    template <class T>
    static bool SaveToJSON(const std::vector<T>& toSave, const std::string& filename) {
        return WriteFile(GetPath(filename), JsonHelper::ToJson(toSave));
    }
    // No record: nullopt. Fields missing from the text keep T's construction
    // values. Throws SaveFileError when the text does not hold a T.
    template <class T>
    static std::optional<T> ReadFromJSON(const std::string& filename) {
        std::string text = ReadFile(GetPath(filename));
        if (HoldsNoRecord(text)) return std::nullopt;
        T record{};
        RecordFromJson(text, record);
        return record;
    }
    template <class T>
    static std::vector<T> ReadListFromJSON(const std::string& filename) {
        std::string text = ReadFile(GetPath(filename));
        if (HoldsNoRecord(text)) return {};
        return JsonHelper::FromJson<T>(text);
    }

    // Moves a file that does not hold its record to `path` + ".bad" (replacing
    // an older one), reported with `why`; false when it could not be moved.
    static bool MoveAside(const std::string& path, const std::string& why);
    // Logs a save-file problem and records it in the event log.
    static void Report(const char* kind, const std::string& path, const std::string& message);
};

}  // namespace sr
