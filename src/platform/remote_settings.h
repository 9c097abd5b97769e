#pragma once
// The engine's remote switches ("OpenAppads", "showAds"): booleans by key,
// from the platform settings' "remoteSettings". Every read is logged.

#include <string>

namespace sr {

class Platform;

class RemoteSettings {
public:
    explicit RemoteSettings(Platform& platform) : platform_(platform) {}
    bool GetBool(const std::string& key, bool defaultValue = false);
    bool HasKey(const std::string& key) const;

private:
    Platform& platform_;
};

}  // namespace sr
