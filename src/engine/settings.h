#pragma once
// The settings store: integers, floats and texts by key, in one JSON file in
// the data folder.
//
// - A read takes a default for a key never written.
// - Changes are durable by the end of the frame that made them, on every
//   scene load and at exit: the file is replaced by write-and-rename, so a
//   crash never leaves a torn file.
// - A damaged file is moved aside (never deleted) with a message, and the
//   store starts empty.

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace sr {

class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);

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
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

    // Tests: simulate a crash after the temporary file is written and before
    // the rename.
    static inline bool crashBeforeRenameForTest = false;

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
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
