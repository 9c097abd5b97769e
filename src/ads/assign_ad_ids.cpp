// Ad settings.
//
// - Awake: a copy of the ads objects removes itself at once (deactivated
//   before its other components wake, destroyed at the end of the frame);
//   the first one is kept across scene loads, reads the SDK key and clears
//   the low-end switch on devices with at least 2101 MB of memory.
// - Start: waits for the remote values and stores a remote SDK key for the
//   next start.

#include "ads/assign_ad_ids.h"

#include <algorithm>

#include "ads/ad_platform.h"
#include "engine/log.h"

namespace sr {

namespace {
constexpr const char* kSdkKeySetting = "MavexID";
constexpr int kLowEndMemoryLimitMB = 2101;
}  // namespace

void AssignAdIds::Describe(TypeInfo<AssignAdIds>& t) {
    t.field("MediationSdkKeyDefault", &AssignAdIds::MediationSdkKeyDefault)
        .field("MediationInterstitialId", &AssignAdIds::MediationInterstitialId)
        .field("MediationRewardedId", &AssignAdIds::MediationRewardedId)
        .field("BannerAdUnitId", &AssignAdIds::BannerAdUnitId)
        .field("TestingInEditor", &AssignAdIds::TestingInEditor)
        .field("IsForFamily", &AssignAdIds::IsForFamily)
        .field("SetLowEndDevices", &AssignAdIds::SetLowEndDevices)
        .field("privacypolicy", &AssignAdIds::privacypolicy);
}

bool AssignAdIds::IsUsableSdkKey(const std::string& key) {
    if (key.empty() || key.size() > 256) return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 127; });
}

void AssignAdIds::Awake() {
    if (instance && instance.get() != this) {
        Debug::Log("AssignAdIds: the ads objects already exist; removing the copy at " +
                   gameObject().Path());
        gameObject().SetActive(false);
        Destroy(&gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());

    std::string key = Settings::GetString(kSdkKeySetting, MediationSdkKeyDefault);
    if (!IsUsableSdkKey(key)) {
        if (Settings::HasKey(kSdkKeySetting))
            Debug::LogWarning(
                "AssignAdIds: the stored \"MavexID\" is not a usable SDK key (empty, too long or "
                "with spaces or control characters); using the default of the ads objects");
        key = MediationSdkKeyDefault;
    }
    MediationSdkKey = key;

    if (SystemInfo::systemMemorySize() >= kLowEndMemoryLimitMB) SetLowEndDevices = false;
}

void AssignAdIds::Start() {
    StartRoutine(UpdateStoredSdkKey(), "UpdateStoredSdkKey");
}

Routine AssignAdIds::UpdateStoredSdkKey() {
    if (!AdPlatform::RemoteConfigsReady())
        co_await WaitUntil([] { return AdPlatform::RemoteConfigsReady(); });
    std::string remote = AdPlatform::RemoteConfigValue(kSdkKeySetting, "");
    if (remote.empty() || remote == Settings::GetString(kSdkKeySetting, MediationSdkKeyDefault))
        co_return;
    if (!IsUsableSdkKey(remote)) {
        Debug::LogWarning(
            "AssignAdIds: the remote value \"MavexID\" is not a usable SDK key; keeping the "
            "stored one");
        co_return;
    }
    Settings::SetString(kSdkKeySetting, remote);
    Debug::Log("AssignAdIds: a new SDK key was stored for the next start");
}

SR_COMPONENT(AssignAdIds);

}  // namespace sr
