// The vibrator (see vibrator.h), recorded under sdk "vibrator". In a browser
// that offers navigator.vibrate (phones), the phone buzzes too.

#include "platform/vibrator.h"

#include <algorithm>

#include "platform/platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Milliseconds of buzz; 0 stops one. Nothing where the browser has no vibrator.
// clang-format off
EM_JS(void, BuzzInBrowser, (int milliseconds), {
    if (typeof navigator === 'object' && typeof navigator.vibrate === 'function')
        navigator.vibrate(milliseconds);
});
// clang-format on
#else
namespace {
void BuzzInBrowser(int) {}
}  // namespace
#endif

namespace sr {

void Vibrator::Vibrate(int64_t milliseconds) {
    milliseconds = std::max<int64_t>(0, milliseconds);
    lastMs_ = milliseconds;
    ++count_;
    until_ = platform_.now() + double(milliseconds) / 1000.0;
    platform_.events().Record("vibrator", "vibrate", {{"ms", milliseconds}});
    BuzzInBrowser(int(std::min<int64_t>(milliseconds, 10000)));
}

void Vibrator::Cancel() {
    const bool was = IsVibrating();
    until_ = -1;
    platform_.events().Record("vibrator", "cancel", {{"wasVibrating", was}});
    if (was) BuzzInBrowser(0);
}

bool Vibrator::IsVibrating() const {
    return platform_.now() < until_;
}

}  // namespace sr
