#pragma once
// Game time: scaled and unscaled frame time, the fixed physics step, the time
// scale and the frame count. `Time` is the facade game code reads.
//
// - Inside a physics step, Time::deltaTime() is the fixed step.
// - One frame's time is capped (maximumDeltaTime) so a stall does not
//   explode the simulation.
// - Suspended (the phone has put the game aside: a full-screen ad over it),
//   game time stands still: the scaled frame time is 0, so nothing moves, no
//   physics step is owed and timed waits hold; the unscaled clock goes on.

#include <cstdint>

namespace sr {

class Clock {
public:
    // Advances to the next frame by `realDelta` seconds of real time.
    void BeginFrame(float realDelta);

    double time = 0;          // scaled seconds since start, at this frame
    double unscaledTime = 0;  // real seconds since start, at this frame
    double fixedTime = 0;     // scaled time of the last physics step
    float deltaTime = 0;      // scaled frame time
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    int64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
    int targetFrameRate = -1;
    bool suspended = false;
};

namespace Time {
float deltaTime();  // fixedDeltaTime inside a physics step
float unscaledDeltaTime();
float fixedDeltaTime();
float time();
float unscaledTime();
float realtimeSinceStartup();
float timeScale();
void SetTimeScale(float scale);
int frameCount();
}  // namespace Time

namespace Application {
int targetFrameRate();
void SetTargetFrameRate(int fps);
bool isEditor();
void OpenURL(const char* url);  // through the platform's browser opener
}  // namespace Application

}  // namespace sr
