// Device facades over the current world.

#include "engine/device.h"

#include <cstdlib>
#include <iostream>

#include "engine/world.h"

namespace sr {

DeviceInfo& Device() {
    return World::Current().device();
}

namespace Screen {
int width() {
    return World::Current().screenWidth();
}
int height() {
    return World::Current().screenHeight();
}
int refreshRate() {
    return Device().refreshRate;
}
}  // namespace Screen

namespace SystemInfo {
int systemMemorySize() {
    return Device().systemMemoryMB;
}
std::string deviceModel() {
    return Device().deviceModel;
}
}  // namespace SystemInfo

namespace QualitySettings {
int GetQualityLevel() {
    return Device().qualityLevel;
}
void SetQualityLevel(int level) {
    Device().qualityLevel = level;
}
}  // namespace QualitySettings

namespace Debug {
bool isDebugBuild() {
    return Device().developmentBuild;
}
static void Put(const std::string& prefix, const std::string& line) {
    World* w = World::CurrentOrNull();
    if (w) {
        auto& log = w->logLines();
        if (log.size() < 100000) log.push_back(prefix + line);
    }
    if (std::getenv("STACKRUN_VERBOSE")) std::cerr << prefix << line << "\n";
}
void Log(const std::string& line) {
    Put("", line);
}
void LogWarning(const std::string& line) {
    Put("warning: ", line);
}
void LogError(const std::string& line) {
    Put("error: ", line);
}
const std::vector<std::string>& Lines() {
    return World::Current().logLines();
}
}  // namespace Debug

}  // namespace sr
