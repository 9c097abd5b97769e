// The settings store (see settings.h).
//
// File format: {"ints": {...}, "floats": {...}, "strings": {...}}.

#include "engine/settings.h"

#include <cstdlib>
#include <iostream>

#include "engine/device.h"
#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/world.h"

namespace sr {

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

void SettingsStore::Load() {
    values_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    try {
        nlohmann::json j = ReadJsonFile(file_);
        if (!j.is_object()) throw ContentError(file_.string(), "/", "expected an object");
        auto section = [&](const char* name, auto put) {
            if (!j.contains(name)) return;
            const auto& s = j[name];
            if (!s.is_object())
                throw ContentError(file_.string(), std::string("/") + name, "expected an object");
            for (auto it = s.begin(); it != s.end(); ++it) put(it.key(), it.value());
        };
        section("ints", [&](const std::string& k, const nlohmann::json& v) {
            if (!v.is_number_integer())
                throw ContentError(file_.string(), "/ints/" + k, "expected a whole number");
            values_[k] = int(v.get<int64_t>());
        });
        section("floats", [&](const std::string& k, const nlohmann::json& v) {
            if (!v.is_number())
                throw ContentError(file_.string(), "/floats/" + k, "expected a number");
            values_[k] = v.get<float>();
        });
        section("strings", [&](const std::string& k, const nlohmann::json& v) {
            if (!v.is_string())
                throw ContentError(file_.string(), "/strings/" + k, "expected a text");
            values_[k] = v.get<std::string>();
        });
    } catch (const ContentError& e) {
        // Keep the damaged file for the player or a developer to recover.
        std::filesystem::path aside = file_;
        aside += ".damaged";
        std::filesystem::rename(file_, aside, ec);
        std::cerr << "stackrun: the settings file is damaged (" << e.what() << "); it was moved to "
                  << aside.string() << " and the game starts with fresh settings\n";
        values_.clear();
    }
}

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

void SettingsStore::SetInt(const std::string& key, int v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(v)) return;
    values_[key] = v;
    dirty_ = true;
}
void SettingsStore::SetFloat(const std::string& key, float v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(v)) return;
    values_[key] = v;
    dirty_ = true;
}
void SettingsStore::SetString(const std::string& key, const std::string& v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(v)) return;
    values_[key] = v;
    dirty_ = true;
}
bool SettingsStore::HasKey(const std::string& key) const {
    return values_.count(key) > 0;
}
void SettingsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}
void SettingsStore::DeleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool SettingsStore::Flush() {
    if (!dirty_) return true;
    nlohmann::json ints = nlohmann::json::object(), floats = nlohmann::json::object(),
                   strings = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            ints[k] = *i;
        else if (auto* f = std::get_if<float>(&v))
            floats[k] = JsonFloat(*f);
        else
            strings[k] = std::get<std::string>(v);
    }
    nlohmann::json j = {{"ints", ints}, {"floats", floats}, {"strings", strings}};
    std::string err;
    if (!WriteFileAtomic(file_, j.dump(2) + "\n", &err, crashBeforeRenameForTest)) {
        if (!crashBeforeRenameForTest)
            std::cerr << "stackrun: could not save the settings: " << err << "\n";
        return false;
    }
    dirty_ = false;
    return true;
}

namespace Settings {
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

std::filesystem::path DefaultDataDir() {
    if (const char* d = std::getenv("STACKRUN_DATA"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "stackrun";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share" / "stackrun";
    return std::filesystem::current_path() / "stackrun-data";
}

}  // namespace sr
