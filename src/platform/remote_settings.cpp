// The engine's remote switches (see remote_settings.h), recorded under sdk
// "remotesettings".

#include "platform/remote_settings.h"

#include "platform/platform.h"

namespace sr {

// Looks up switches in the platform's current settings at each call, so a later Configure takes
// effect at once; GetBool also records the value it returns and whether the key was found.
bool RemoteSettings::GetBool(const std::string& key, bool defaultValue) {
    const auto& values = platform_.settings().remoteSettings;
    auto it = values.find(key);
    const bool value = it == values.end() ? defaultValue : it->second;
    platform_.events().Record("remotesettings", "get",
                              {{"key", key}, {"value", value}, {"found", it != values.end()}});
    return value;
}

bool RemoteSettings::HasKey(const std::string& key) const {
    return platform_.settings().remoteSettings.count(key) > 0;
}

}  // namespace sr
