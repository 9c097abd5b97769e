#pragma once
// What the game can ask of the device: screen, memory, model, quality level,
// build flags. Values come from the world's options and the platform settings.

#include <functional>
#include <string>

namespace sr {

struct DeviceInfo {
    int systemMemoryMB = 4096;
    std::string deviceModel = "Desktop";
    int refreshRate = 60;
    int qualityLevel = 3;
    bool developmentBuild = false;
    bool editor = false;
    // Opens an address in the system browser; set by the platform layer.
    std::function<void(const std::string&)> openUrl;
};

DeviceInfo& Device();  // of the current world

namespace Screen {
int width();
int height();
int refreshRate();  // of the current resolution
}  // namespace Screen

namespace SystemInfo {
int systemMemorySize();  // MB
std::string deviceModel();
}  // namespace SystemInfo

namespace QualitySettings {
int GetQualityLevel();
void SetQualityLevel(int level);
}  // namespace QualitySettings

namespace Debug {
bool isDebugBuild();
}  // namespace Debug

}  // namespace sr
