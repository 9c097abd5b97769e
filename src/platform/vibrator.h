#pragma once
// The device's vibrator: records each buzz and cancel in the event log (sdk
// "vibrator") and knows whether it is buzzing now (unscaled clock). In a
// browser that offers navigator.vibrate the phone buzzes as well.

#include <cstdint>

namespace sr {

class Platform;

class Vibrator {
public:
    explicit Vibrator(Platform& platform) : platform_(platform) {}
    void Vibrate(int64_t milliseconds);
    void Cancel();
    bool IsVibrating() const;
    int64_t lastMilliseconds() const { return lastMs_; }
    int count() const { return count_; }  // buzzes so far

private:
    Platform& platform_;
    double until_ = -1;
    int64_t lastMs_ = 0;
    int count_ = 0;
};

}  // namespace sr
