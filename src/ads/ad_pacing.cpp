// Interstitial pacing.
//
// - Levels completed are the persistent VisibleLevelId: the first
//   interstitial can come once it reaches FirstAfterLevels.
// - Times are real seconds (the clock's unscaled time), kept for the whole
//   run across scene loads; a full-screen ad on screen counts as "just now"
//   until it closes.
// - A remote value that is not a whole or decimal number of 0 or more is
//   ignored with a message naming it, and the designer's value stays.

#include "ads/ad_pacing.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ads/ad_platform.h"
#include "engine/log.h"
#include "game/data/game_data.h"

namespace sr {

SR_COMPONENT(AdPacing);

namespace {
constexpr double kNever = -std::numeric_limits<double>::infinity();
// Seconds of running between an in-play countdown's end and the next bet.
constexpr float kBetMargin = 1;
// When the last full-screen ad of each kind showed or closed, and whether
// one is on screen now (this world's).
const WorldLocal<double> g_interstitialAt{kNever}, g_rewardedAt{kNever};
const WorldLocal<bool> g_interstitialOpen{false}, g_rewardedOpen{false};

double Now() {
    return double(Time::unscaledTime());
}

// A remote number replacing `fallback`, when the configuration has a good one.
float Remote(const char* key, float fallback) {
    if (!AdPlatform::RemoteConfigsReady()) return fallback;
    const std::string text = AdPlatform::RemoteConfigValue(key, "");
    if (text.empty()) return fallback;
    // strtod, not from_chars: the browser build's standard library has no
    // from_chars for floats. A plain decimal only: no leading blank, sign or
    // hex form, and the whole text must be the number.
    const bool plain =
        std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.';
    char* end = nullptr;
    const double parsed = plain && text.find_first_of("xX") == std::string::npos
                              ? std::strtod(text.c_str(), &end)
                              : -1;
    const float value = static_cast<float>(parsed);
    if (!plain || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0) {
        Debug::LogWarning(std::string("remote value \"") + key + "\" = \"" + text +
                          "\" is not a number of 0 or more; the ads keep " +
                          std::to_string(fallback));
        return fallback;
    }
    return value;
}

// An ad whose close never came stops counting as on screen after this long.
constexpr double kLongestAd = 120;

bool Within(double since, float seconds, bool open) {
    const double ago = Now() - since;
    return (open && ago < kLongestAd) || ago < double(seconds);
}
}  // namespace

void AdPacing::Describe(TypeInfo<AdPacing>& t) {
    t.field("FirstAfterLevels", &AdPacing::FirstAfterLevels)
        .field("Cooldown", &AdPacing::Cooldown)
        .field("CooldownAfterRewarded", &AdPacing::CooldownAfterRewarded)
        .field("FinishMargin", &AdPacing::FinishMargin);
}

void AdPacing::Awake() {
    if (!instance) instance = this;
}

int AdPacing::firstAfterLevels() const {
    return int(Remote("adFirstAfterLevels", float(FirstAfterLevels)));
}
float AdPacing::cooldown() const {
    return Remote("adCooldown", Cooldown);
}
float AdPacing::cooldownAfterRewarded() const {
    return Remote("adCooldownAfterRewarded", CooldownAfterRewarded);
}
float AdPacing::finishMargin() const {
    return Remote("adFinishMargin", FinishMargin);
}

std::string AdPacing::WhyNot() {
    const AdPacing* p = instance.get();
    if (!p) return {};
    const int levels = GameData::VisibleLevelId();
    if (levels < p->firstAfterLevels())
        return std::to_string(levels) + " levels completed, the first interstitial comes after " +
               std::to_string(p->firstAfterLevels());
    if (Within(g_interstitialAt.value(), p->cooldown(), g_interstitialOpen.value()))
        return "another interstitial was on screen less than " +
               std::to_string(int(p->cooldown())) + " s ago";
    if (Within(g_rewardedAt.value(), p->cooldownAfterRewarded(), g_rewardedOpen.value()))
        return "a rewarded video was on screen less than " +
               std::to_string(int(p->cooldownAfterRewarded())) + " s ago";
    return {};
}

bool AdPacing::InterstitialAllowed() {
    return WhyNot().empty();
}

bool AdPacing::InPlayCountdownAllowed(float countdown) {
    if (!InterstitialAllowed()) return false;
    const AdPacing* p = instance.get();
    const std::function<float()>& ask = SecondsToFinish.value();
    const float left = ask ? ask() : -1.0f;
    if (!p || left < 0) return true;
    return left >= countdown + p->finishMargin();
}

bool AdPacing::BetInTheWay(float countdown) {
    const std::function<float()>& ask = SecondsToBet.value();
    const float toBet = ask ? ask() : -1.0f;
    // A second to spare: the ad closes before the runner is at the wall.
    return toBet >= 0 && toBet < countdown + kBetMargin;
}

void AdPacing::InterstitialShown() {
    g_interstitialOpen = true;
    g_interstitialAt = Now();
}
void AdPacing::InterstitialClosed() {
    g_interstitialOpen = false;
    g_interstitialAt = Now();
}
void AdPacing::RewardedShown() {
    g_rewardedOpen = true;
    g_rewardedAt = Now();
}
void AdPacing::RewardedClosed() {
    g_rewardedOpen = false;
    g_rewardedAt = Now();
}

}  // namespace sr
