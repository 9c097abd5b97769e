// The clock and the Time / Application facades.

#include "engine/clock.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sr {

// Clamping comes first, so both clocks advance by the capped time and a negative delta counts as
// 0. With the default cap, 0.5 s at timeScale 0.5 adds about 0.333 to unscaledTime and 0.167 to
// time.
void Clock::BeginFrame(float realDelta) {
    float real = std::clamp(realDelta, 0.0f, maximumDeltaTime);
    unscaledDeltaTime = real;
    deltaTime = suspended ? 0.0f : real * timeScale;
    unscaledTime += real;
    time += deltaTime;
    ++frameCount;
}

namespace Time {
static Clock& C() {
    return World::Current().clock();
}
float deltaTime() {
    return C().inPhysicsStep ? C().fixedDeltaTime : C().deltaTime;
}
float unscaledDeltaTime() {
    return C().unscaledDeltaTime;
}
float fixedDeltaTime() {
    return C().fixedDeltaTime;
}
// The clock sums in double and narrows only here, so rounding does not build up from frame to
// frame.
float time() {
    return float(C().time);
}
float unscaledTime() {
    return float(C().unscaledTime);
}
// Gives the value set at the frame's start, so it stands still within a frame and leaves out time
// cut by the cap.
float realtimeSinceStartup() {
    return float(C().unscaledTime);
}
float timeScale() {
    return C().timeScale;
}
// A negative scale becomes 0, which keeps scaled time from running backwards.
void SetTimeScale(float scale) {
    C().timeScale = std::max(0.0f, scale);
}
int frameCount() {
    return int(C().frameCount);
}
}  // namespace Time

namespace Application {
int targetFrameRate() {
    return World::Current().clock().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
    World::Current().clock().targetFrameRate = fps;
}
bool isEditor() {
    return Device().editor;
}
void OpenURL(const char* url) {
    auto& d = Device();
    if (d.openUrl)
        d.openUrl(url);
    else
        Debug::Log(std::string("open address: ") + url);
}
}  // namespace Application

}  // namespace sr
