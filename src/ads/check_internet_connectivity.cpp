// The connectivity check.
//
// - The first instance serves the game; later ones do not replace it.
// - A check: busy from the request until its ping routine ends; the handler
//   runs after busy is cleared, so it may start the next check itself.
// - ok = the ping finished inside the budget and answered in under 120 ms.

#include "ads/check_internet_connectivity.h"

#include "ads/ad_guard.h"

namespace sr {

namespace {
constexpr float kPollSeconds = 0.05f;
}  // namespace

void CheckInternetConnectivity::Describe(TypeInfo<CheckInternetConnectivity>& t) {
    t.field("timeOut", &CheckInternetConnectivity::timeOut);
}

void CheckInternetConnectivity::Awake() {
    if (!_instance) _instance = this;
}

void CheckInternetConnectivity::OnDisable() {
    // Deactivation stops the ping routine; a check left marked busy would
    // drop every later request.
    busy = false;
    tempTime = 0;
}

void CheckInternetConnectivity::CheckInternetConnection(Handler action) {
    if (busy) return;
    busy = true;
    StartRoutine(PingRoutine(AdPlatform::PingTarget(), std::move(action)), "PingRoutine");
}

void CheckInternetConnectivity::CheckInternetConnection(Callback Good, Callback Bad,
                                                        Callback Always) {
    if (busy) return;
    busy = true;
    _good = std::move(Good);
    _bad = std::move(Bad);
    _always = std::move(Always);
    StartRoutine(
        PingRoutine(AdPlatform::PingTarget(), &CheckInternetConnectivity::InternetResponce),
        "PingRoutine");
}

void CheckInternetConnectivity::CheckPing(const std::string& ip, Handler action) {
    StartRoutine(PingRoutine(ip, std::move(action)), "PingRoutine");
}

void CheckInternetConnectivity::InternetResponce(bool resp, const AdPing& p) {
    // Copies: a callback may start the next check and replace the statics.
    Callback good = _good.value(), bad = _bad.value(), always = _always.value();
    if (!resp) {
        if (bad) bad();
    } else if (p.time() >= 0 && p.time() < kFastPingMs) {
        if (good) good();
    } else {
        if (bad) bad();
    }
    if (always) always();
}

Routine CheckInternetConnectivity::PingRoutine(std::string ip, Handler action) {
    // One wait object for every poll.
    const WaitForSecondsRealtime poll(kPollSeconds);
    AdPing ping(ip);
    while (!ping.isDone() && tempTime < timeOut) {
        tempTime += Time::deltaTime();
        co_await poll;
    }
    const float used = tempTime;
    busy = false;
    tempTime = 0;
    const bool ok =
        used < timeOut && ping.isDone() && ping.time() >= 0 && ping.time() < kFastPingMs;
    // An error escaping a routine would end the game: the handler runs guarded.
    if (action) GuardAdCall([&] { action(ok, ping); });
}

SR_COMPONENT(CheckInternetConnectivity);

}  // namespace sr
