#pragma once
// A world with its platform, and helpers to step until something happened.

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr::test {

class PlatformTest : public WorldTest {
protected:
    Platform& platform() { return Platform::Get(); }
    void Configure(std::string_view json) { platform().Configure(json, "test settings"); }
    // Steps frames until `done` holds; returns false if `maxFrames` ran out.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 100000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    static constexpr double kFrame = 1.0 / 60.0;
};

}  // namespace sr::test
