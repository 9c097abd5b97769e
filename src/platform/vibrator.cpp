// The vibrator (see vibrator.h), recorded under sdk "vibrator".

#include "platform/vibrator.h"

#include <algorithm>

#include "platform/platform.h"

namespace sr {

// Tracks a buzz by its end time alone: a new Vibrate overwrites the old end, and negative lengths
// count as 0.
void Vibrator::Vibrate(int64_t milliseconds) {
    milliseconds = std::max<int64_t>(0, milliseconds);
    lastMs_ = milliseconds;
    ++count_;
    until_ = platform_.now() + double(milliseconds) / 1000.0;
    platform_.events().Record("vibrator", "vibrate", {{"ms", milliseconds}});
}

void Vibrator::Cancel() {
    // Must be read before until_ is reset, or the event would say false.
    const bool was = IsVibrating();
    until_ = -1;
    platform_.events().Record("vibrator", "cancel", {{"wasVibrating", was}});
}

bool Vibrator::IsVibrating() const {
    return platform_.now() < until_;
}

}  // namespace sr
