// The start-up scene.
//
// - Init: the first one is kept across scene loads; a later copy (the
//   start-up scene loaded again) destroys its object at the end of the frame
//   but still starts analytics and sets the quality level.
// - Splash: while the terms have never been accepted ("PP" is 0) it shows the
//   privacy panel and nothing else happens: no ad network starts, nothing
//   loads. Accepting stores 1 under "PP" at once and begins the loading.
// - The loading loads the next scene of the build list in the frame the bar
//   is full (one second of game time after it began), or earlier in the
//   first frame the remote configuration is ready. It runs once, however
//   often Accept is pressed.

#include "game/flow/startup.h"

#include <cmath>

#include "ads/ads_initilizer.h"
#include "ads/assign_ad_ids.h"
#include "engine/ui/image.h"
#include "game/data/game_data.h"
#include "platform/platform.h"

namespace sr {

SR_COMPONENT(Init);
SR_COMPONENT(Splash);
namespace {
constexpr int kLowQualityLevel = 0;
constexpr int kHighQualityLevel = 3;
constexpr int kHighQualityFromGB = 4;

}  // namespace

// ---- Init ---------------------------------------------------------------------------

void Init::Describe(TypeInfo<Init>&) {}

int Init::Ram() {
    return int(std::ceil(double(SystemInfo::systemMemorySize()) / 1024.0));
}

int Init::QualityLevelFor(int ramGB) {
    return ramGB < kHighQualityFromGB ? kLowQualityLevel : kHighQualityLevel;
}

void Init::Start() {
    if (!instant) {
        instant = this;
        DontDestroyOnLoad(gameObject());
    } else if (instant.get() != this) {
        Destroy(&gameObject());
    }
    Platform::Get().gameAnalytics().Initialize();
    QualitySettings::SetQualityLevel(QualityLevelFor(Ram()));
}

// ---- Splash -------------------------------------------------------------------------

void Splash::Describe(TypeInfo<Splash>& t) {
    t.field("PP", &Splash::PP)
        .field("Loading", &Splash::Loading)
        .field("FillBar", &Splash::FillBar)
        .field("inital", &Splash::inital)
        .method("Accept", &Splash::Accept)
        .method("PrivacyPolicy", &Splash::PrivacyPolicy)
        .routine("delay", &Splash::delay);
}

void Splash::Start() {
    ShowPanels();
}

void Splash::ShowPanels() {
    Application::SetTargetFrameRate(Screen::refreshRate());
    if (GameData::PP() == 0) {
        SetActive(PP, true);
        SetActive(Loading, false);
        return;
    }
    SetActive(PP, false);
    SetActive(Loading, true);
    if (inital) inital->CallAdsNow();
    if (!loading_.running()) loading_ = StartRoutine(delay(), "delay");
}

void Splash::Accept() {
    GameData::PP(1);
    ShowPanels();
}

void Splash::PrivacyPolicy() {
    Application::OpenURL(PrivacyPolicyAddress().c_str());
}

Routine Splash::delay() {
    const int next = SceneManager::ActiveSceneIndex() + 1;
    // Summed in double so that sixty frames of 1/60 s make a full bar.
    double t = 0;
    for (;;) {
        if (Platform::Get().gameAnalytics().IsRemoteConfigsReady() || Application::isEditor()) {
            SceneManager::LoadScene(next);
            co_return;
        }
        t += Time::deltaTime();
        if (FillBar) FillBar->SetFillAmount(float(t));
        if (t >= 1) {
            SceneManager::LoadScene(next);
            co_return;
        }
        co_await NextFrame();
    }
}

std::string PrivacyPolicyAddress() {
    AssignAdIds* ids = AssignAdIds::instance.get();
    if (ids && !ids->privacypolicy.empty()) return ids->privacypolicy;
    return kDefaultPrivacyPolicyAddress;
}

}  // namespace sr
