#pragma once
// The start-up scene: Init, kept alive across scene loads, starts game
// analytics and picks the graphics quality by the device's memory; Splash
// holds the player on the privacy terms until they are accepted once, then
// starts the ads, fills the loading bar and loads the game scene.

#include <string>

#include "engine/engine.h"

namespace sr {

class AdsInitilizer;
class Image;

class Init : public Behaviour {
public:
    // The one Init kept across scene loads.
    static inline WorldLocal<Ref<Init>> instant;

    // The device's memory in whole gigabytes, rounded up (3072 MB -> 3, 3073 MB -> 4).
    static int Ram();
    // Quality level 0 (no shadows, fewer particles) below 4 GB, else 3.
    static int QualityLevelFor(int ramGB);

    static void Describe(TypeInfo<Init>& t);

protected:
    void Start() override;
};

class Splash : public Behaviour {
public:
    Ref<GameObject> PP;         // the privacy panel: terms, accept button, policy link
    Ref<GameObject> Loading;    // the loading panel with its bar
    Ref<Image> FillBar;         // the loading bar; its fill shows the progress
    Ref<AdsInitilizer> inital;  // starts both ad networks

    // The privacy panel's accept button: stores the acceptance and starts loading.
    void Accept();
    // The privacy panel's link.
    void PrivacyPolicy();
    // The loading wait: one second of game time, less once the remote
    // configuration is ready; then the next scene of the build list.
    Routine delay();

    static void Describe(TypeInfo<Splash>& t);

protected:
    void Start() override;

private:
    void ShowPanels();
    RoutineHandle loading_;
};

// The address of the privacy policy: the ad settings' `privacypolicy` text,
// or the game's own page when the ads objects are missing or leave it empty.
std::string PrivacyPolicyAddress();
inline constexpr const char* kDefaultPrivacyPolicyAddress = "https://stackrun.example/privacy";

}  // namespace sr
