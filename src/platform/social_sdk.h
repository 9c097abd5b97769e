#pragma once
// The social SDK stand-in: initialise with a completion handler, then report
// the app's activation. The handler runs on a later frame, after the
// configured "social" init delay.

#include <functional>
#include <vector>

namespace sr {

class Platform;

class SocialSdk {
public:
    explicit SocialSdk(Platform& platform) : platform_(platform) {}

    bool IsInitialized() const { return initialized_; }
    void Init(std::function<void()> onInitialized);
    // Reported even before initialisation, marked "initialized": false.
    void ActivateApp();

    // Platform use: finishes the initialisation when due.
    void Advance(double now);

private:
    Platform& platform_;
    bool initialized_ = false;
    bool initializing_ = false;
    double due_ = 0;
    std::vector<std::function<void()>> callbacks_;
};

}  // namespace sr
