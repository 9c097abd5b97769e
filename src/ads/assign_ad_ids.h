#pragma once
// The ad settings: ad unit ids, the mediation SDK key and the switches the ad
// code reads. One instance, kept alive across scene loads together with the
// ads objects under it.
//
// - The SDK key is never built into the code: it is the settings-store string
//   "MavexID", read with the designer's default. It is never logged.
// - A second copy of the ads objects (the game scene loaded again, or after
//   the start-up scene) removes itself before any of its components start.

#include <string>

#include "engine/engine.h"

namespace sr {

class AssignAdIds : public Behaviour {
public:
    static inline WorldLocal<Ref<AssignAdIds>> instance;
    // The SDK key in use: "MavexID" from the settings store, else the default.
    static inline WorldLocal<std::string> MediationSdkKey;

    std::string MediationSdkKeyDefault;  // designer-set default of "MavexID"
    std::string MediationInterstitialId;
    std::string MediationRewardedId;
    std::string BannerAdUnitId;
    bool TestingInEditor = false;
    bool IsForFamily = false;
    // Low-end device switch; cleared on devices with at least 2101 MB.
    bool SetLowEndDevices = true;
    // The address of the game's privacy policy (the start-up screen's and the
    // settings panel's link).
    std::string privacypolicy;
    static void Describe(TypeInfo<AssignAdIds>& t);

    // Switches as the ad code reads them; the defaults when no instance exists.
    static bool testingInEditor() { return instance ? instance->TestingInEditor : false; }
    static bool isForFamily() { return instance ? instance->IsForFamily : false; }
    static bool lowEndDevices() { return instance ? instance->SetLowEndDevices : true; }
    static std::string interstitialId() {
        return instance ? instance->MediationInterstitialId : std::string();
    }
    static std::string rewardedId() {
        return instance ? instance->MediationRewardedId : std::string();
    }
    static std::string bannerId() { return instance ? instance->BannerAdUnitId : std::string(); }

    // Whether a text can serve as an SDK key (printable, no spaces, not empty).
    static bool IsUsableSdkKey(const std::string& key);

protected:
    void Awake() override;
    void Start() override;

private:
    // A remote-configuration value "MavexID", once remote values are ready,
    // replaces the stored key from the next start on.
    Routine UpdateStoredSdkKey();
};

}  // namespace sr
