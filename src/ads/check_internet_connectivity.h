#pragma once
// The connectivity check: pings a well-known host and tells whether the
// answer came back within the check's budget and in under 120 ms.
//
// - The host pinged is the platform's ping target setting.
// - One check at a time: a request made while a check runs is dropped (its
//   handler is never called).
// - The budget counts frame time (scaled) once per poll, polls being 0.05 s
//   of real time apart; an unanswered ping ends the check as "not ok".

#include <functional>
#include <string>

#include "ads/ad_platform.h"
#include "engine/engine.h"

namespace sr {

class CheckInternetConnectivity : public Behaviour {
public:
    using Handler = std::function<void(bool, const AdPing&)>;
    using Callback = std::function<void()>;

    static constexpr int kFastPingMs = 120;

    static inline WorldLocal<Ref<CheckInternetConnectivity>> _instance;
    static inline WorldLocal<Callback> _good, _bad, _always;

    float timeOut = 1;
    float tempTime = 0;
    bool busy = false;

    static void Describe(TypeInfo<CheckInternetConnectivity>& t);

    void CheckInternetConnection(Handler action);
    void CheckInternetConnection(Callback Good, Callback Bad, Callback Always);
    void CheckPing(const std::string& ip, Handler action);
    static void InternetResponce(bool resp, const AdPing& p);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Routine PingRoutine(std::string ip, Handler action);
};

}  // namespace sr
