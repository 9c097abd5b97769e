// The settings store (see settings.h).
//
// File format: {"ints": {...}, "floats": {...}, "strings": {...}}.

#include "engine/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <vector>

#include "engine/device.h"
#include "engine/file_io.h"
#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/save_status.h"
#include "engine/world.h"

namespace sr {

namespace {
// Both ends are allowed: Load rejects a value only when it is below min or above max.
struct IntRange {
    int min, max;
};
// A static inside the function is built on the first call, so LimitInt can run during another
// file's static initialisation. The table is shared by every store in the process.
std::map<std::string, IntRange>& IntRanges() {
    static std::map<std::string, IntRange> ranges;
    return ranges;
}
}  // namespace

// Load alone consults the ranges, so a key has to be registered before the store that reads it is
// constructed. A second call for the same key replaces the first range. The constant result lets a
// call serve as a variable's initialiser.
bool SettingsStore::LimitInt(const std::string& key, int min, int max) {
    IntRanges()[key] = {min, max};
    return true;
}

// Both pointers may be null: without a status, failures go to standard error, and without a pacer,
// Flush writes the file directly. They are used long after construction, so they must outlive the
// store.
SettingsStore::SettingsStore(std::filesystem::path file, SaveStatus* status, SyncPacer* pacer)
    : file_(std::move(file)), status_(status), pacer_(pacer) {
    Load();
}

// Fills values_ from the file but never writes it back itself: after damage it sets dirty_, and
// the next Flush writes the kept values.
void SettingsStore::Load() {
    values_.clear();
    // The cached section texts describe the values just cleared, so the next Flush must build them
    // again.
    sectionsStale_ = true;
    RemoveLeftoverTemporaries(file_);
    std::error_code ec;
    // A missing file is a normal first run: no values, no message. symlink_status does not follow
    // links, so a link whose target is gone still counts as present and goes on to be read.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
    // Each bad key is reported and dropped; the keys that read well are kept.
    std::vector<std::string> bad;
    try {
        nlohmann::json j = ReadJsonFile(file_);
        if (!j.is_object()) throw ContentError(file_.string(), "/", "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& name = it.key();
            if (name != "ints" && name != "floats" && name != "strings") {
                bad.push_back("/" + name + ": unknown section (known: ints, floats, strings)");
                continue;
            }
            if (!it.value().is_object()) {
                bad.push_back("/" + name + ": expected an object, got " + ShortJson(it.value()));
                continue;
            }
            // values_ has one namespace for all three sections. The JSON object iterates in key
            // order (floats, ints, strings), so a key found in two sections keeps the value from
            // the later one.
            for (auto kv = it.value().begin(); kv != it.value().end(); ++kv) {
                const std::string where = "/" + name + "/" + kv.key();
                const nlohmann::json& v = kv.value();
                if (name == "ints") {
                    // 3.0 is a float to the parser and is refused here. Unsigned values are
                    // compared as uint64_t first, because 18446744073709551615 read as int64_t
                    // would become -1 and pass. A value outside its registered range is dropped,
                    // not clamped, so getters fall back to their default.
                    if (!v.is_number_integer())
                        bad.push_back(where + ": expected a whole number, got " + ShortJson(v));
                    else if ((v.is_number_unsigned() &&
                              v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) ||
                             (!v.is_number_unsigned() &&
                              (v.get<int64_t>() < std::numeric_limits<int>::min() ||
                               v.get<int64_t>() > std::numeric_limits<int>::max())))
                        bad.push_back(where + ": " + ShortJson(v) +
                                      " is out of range (from -2147483648 to 2147483647)");
                    else if (auto r = IntRanges().find(kv.key());
                             r != IntRanges().end() &&
                             (v.get<int64_t>() < r->second.min || v.get<int64_t>() > r->second.max))
                        bad.push_back(where + ": " + ShortJson(v) + " is out of range (from " +
                                      std::to_string(r->second.min) + " to " +
                                      std::to_string(r->second.max) + ")");
                    else
                        values_[kv.key()] = int(v.get<int64_t>());
                } else if (name == "floats") {
                    // Whole numbers are accepted too: 2 becomes 2.0f. The limit is checked while
                    // the value is still a double, since converting 1e39 to float would be
                    // undefined.
                    if (!v.is_number())
                        bad.push_back(where + ": expected a number, got " + ShortJson(v));
                    else if (!std::isfinite(v.get<double>()) ||
                             std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
                        bad.push_back(where + ": " + ShortJson(v) + " is out of range");
                    else
                        values_[kv.key()] = float(v.get<double>());
                } else if (!v.is_string()) {
                    bad.push_back(where + ": expected a text, got " + ShortJson(v));
                } else {
                    values_[kv.key()] = v.get<std::string>();
                }
            }
        }
    } catch (const ContentError& e) {
        // An unreadable file or a top level that is not an object costs the whole file, so one
        // message replaces the list.
        values_.clear();
        bad = {e.what()};
    }
    if (bad.empty()) return;
    // Keep the file whole for the player or a developer to recover, beside
    // any earlier damaged copy, and write what was kept at once.
    std::string error;
    // An empty path means the move failed; error then holds the reason, and dirty_ is left false
    // below.
    std::filesystem::path aside = MoveAside(file_, ".damaged", error);
    std::string message = "stackrun: the settings file " + file_.string() + " is damaged:";
    for (const std::string& b : bad) message += "\n  " + b;
    if (!aside.empty())
        message += "\n  the whole file was moved to " + aside.string();
    else
        message += "\n  " + error;
    message += values_.empty() ? "\n  the game starts with fresh settings"
                               : "\n  the game keeps the " + std::to_string(values_.size()) +
                                     " settings that read well";
    std::cerr << message << "\n";
    // Written anew only once the damaged file is safe beside it.
    dirty_ = !aside.empty();
}

// A key of another type counts as absent: nothing is converted, so a key holding the float 2 gives
// def here. The other getters follow the same rule.
int SettingsStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

// Setting an equal value leaves dirty_ alone and so causes no write. The comparison includes the
// type: int 1 replaces float 1. A plain int change does not mark the sections stale, because Flush
// writes the ints afresh each time.
void SettingsStore::SetInt(const std::string& key, int v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(v)) return;
    // A key that held a float or a text leaves its section.
    if (it != values_.end() && !std::holds_alternative<int>(it->second)) sectionsStale_ = true;
    values_[key] = v;
    dirty_ = true;
}
void SettingsStore::SetFloat(const std::string& key, float v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(v)) return;
    values_[key] = v;
    dirty_ = true;
    // Needed even when the key held an int before: the float has to enter the cached floats text.
    sectionsStale_ = true;
}
void SettingsStore::SetString(const std::string& key, const std::string& v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(v)) return;
    values_[key] = v;
    dirty_ = true;
    sectionsStale_ = true;
}
bool SettingsStore::HasKey(const std::string& key) const {
    return values_.count(key) > 0;
}
void SettingsStore::DeleteKey(const std::string& key) {
    // erase returns 0 for an unknown key, which then causes no write.
    if (values_.erase(key)) dirty_ = sectionsStale_ = true;
}
void SettingsStore::DeleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
    sectionsStale_ = true;
}

namespace {
// A key as the file's JSON writes it.
void AppendKey(std::string& out, const std::string& key) {
    // Bytes of 0x80 and above fail this test whether char is signed (negative, below 0x20) or
    // unsigned (above 0x7E), so UTF-8 keys take the slower path through the JSON library.
    const bool plain = std::all_of(key.begin(), key.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += key;
        out += '"';
    } else {
        out += nlohmann::json(key).dump();
    }
}
// A section dumped on its own, indented as it sits inside the file's object.
std::string Nested(const nlohmann::json& section) {
    std::string text = section.dump(2), out;
    out.reserve(text.size() + 64);
    for (char c : text) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}
}  // namespace

// Returns true when the file is up to date, including when there was nothing to write. On failure
// dirty_ stays set, so a later call tries again.
bool SettingsStore::Flush() {
    if (!dirty_) return true;
    // The layout is nlohmann's dump(2) of {"floats", "ints", "strings"}; the
    // whole numbers (the coin balance changes many times a second) are
    // written directly and the other sections only again once they change.
    if (sectionsStale_) {
        // Made objects explicitly: a default json is null, and an empty section written as null
        // would be reported as damage by the next Load.
        nlohmann::json floats = nlohmann::json::object(), strings = nlohmann::json::object();
        for (auto& [k, v] : values_) {
            if (auto* f = std::get_if<float>(&v))
                floats[k] = JsonFloat(*f);
            else if (auto* str = std::get_if<std::string>(&v))
                strings[k] = *str;
        }
        floatsText_ = Nested(floats);
        stringsText_ = Nested(strings);
        sectionsStale_ = false;
    }
    std::string text;
    text.reserve(floatsText_.size() + stringsText_.size() + values_.size() * 32 + 64);
    text += "{\n  \"floats\": ";
    text += floatsText_;
    text += ",\n  \"ints\": ";
    // Also tells whether any int was written at all: with none the section becomes {}, otherwise
    // the brace opened by the first entry is closed after the loop.
    bool first = true;
    for (auto& [k, v] : values_) {
        const int* i = std::get_if<int>(&v);
        if (!i) continue;
        text += first ? "{\n    " : ",\n    ";
        first = false;
        AppendKey(text, k);
        text += ": ";
        text += std::to_string(*i);
    }
    text += first ? "{}" : "\n  }";
    text += ",\n  \"strings\": ";
    text += stringsText_;
    text += "\n}\n";
    std::string err;
    const bool written = pacer_ ? pacer_->Write(file_, text, &err, crashBeforeRenameForTest)
                                : WriteFileAtomic(file_, text, &err, crashBeforeRenameForTest);
    if (!written) {
        // The simulated crash returns before anything is reported or remembered, leaving dirty_
        // and saveError_ as they were.
        if (crashBeforeRenameForTest) return false;
        if (status_)
            status_->Failed("settings", err);
        else if (err != saveError_)
            std::cerr << "stackrun: could not save the settings: " << err << "\n";
        // Stored after the comparison above, which prints a repeated reason only once. A non-empty
        // saveError_ also switches on the retry delay in FlushIfDue.
        saveError_ = err;
        return false;
    }
    dirty_ = false;
    // saveError_ still holds the earlier failure here, so it must be tested before it is cleared;
    // success is announced only after a failure.
    if (!saveError_.empty() && status_) status_->Saved("settings");
    saveError_.clear();
    return true;
}

// Writes on any call that finds changes, unless the last write failed; then attempts from here are
// at least kRetrySeconds apart. now must be in seconds on one steady scale across calls. A direct
// Flush ignores the delay and does not move lastAttempt_.
void SettingsStore::FlushIfDue(double now) {
    if (!dirty_) return;
    if (!saveError_.empty() && now - lastAttempt_ < kRetrySeconds) return;
    lastAttempt_ = now;
    Flush();
}

namespace Settings {
// These functions look up the current world on each call, so the store they reach changes with it.
int GetInt(const std::string& key, int def) {
    return World::Current().settings().GetInt(key, def);
}
float GetFloat(const std::string& key, float def) {
    return World::Current().settings().GetFloat(key, def);
}
std::string GetString(const std::string& key, const std::string& def) {
    return World::Current().settings().GetString(key, def);
}
void SetInt(const std::string& key, int v) {
    World::Current().settings().SetInt(key, v);
}
void SetFloat(const std::string& key, float v) {
    World::Current().settings().SetFloat(key, v);
}
void SetString(const std::string& key, const std::string& v) {
    World::Current().settings().SetString(key, v);
}
bool HasKey(const std::string& key) {
    return World::Current().settings().HasKey(key);
}
void DeleteKey(const std::string& key) {
    World::Current().settings().DeleteKey(key);
}
}  // namespace Settings

// The first variable that is set and not empty wins. STACKRUN_DATA is taken as it stands, while
// the others get a subfolder: HOME=/home/p gives /home/p/.local/share/stackrun. Only the path is
// computed; no folder is created.
std::filesystem::path DefaultDataDir() {
    if (const char* d = std::getenv("STACKRUN_DATA"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "stackrun";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share" / "stackrun";
    return std::filesystem::current_path() / "stackrun-data";
}

}  // namespace sr
