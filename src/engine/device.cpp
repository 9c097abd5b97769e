// Device facades over the current world.

#include "engine/device.h"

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
}  // namespace Debug

}  // namespace sr
