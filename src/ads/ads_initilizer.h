#pragma once
// Starts the ad networks once the player has accepted the privacy terms:
// after 1 s of real time, and then only once the device is reachable
// (looking again every 30 s of real time).
//
// - The networks start once per run of the game: a second request, or the
//   initializer of another copy of the ads objects, does nothing.
// - On a low-end device only the second network starts.

#include "engine/engine.h"

namespace sr {

class AdsInitilizer : public Behaviour {
public:
    static inline WorldLocal<Ref<AdsInitilizer>> instance;
    static inline WorldLocal<bool> PersonlizedAds{false};
    static inline WorldLocal<bool> CanShowInterstitialAds{true};
    static inline WorldLocal<bool> RemoteValueAds{true};

    // Scenes opened without the start-up scene set this to start the
    // networks by themselves before their first frame.
    bool CallOnStart = false;

    static void Describe(TypeInfo<AdsInitilizer>& t);

    void CallAdsNow();
    void InitlizeAdNetworks();

    // Whether the networks have been asked to start in this run.
    static inline WorldLocal<bool> requested{false};

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    Routine WaitForNetwork();
    RoutineHandle waiting_;
};

}  // namespace sr
