#pragma once
// When an interstitial may come: not before the player has completed a few
// levels, not soon after another interstitial, not soon after a rewarded
// video the player chose to watch, and in play only with time to spare
// before the finish and never over a bet. The designer's defaults are fields of the component on
// the ads objects; the remote configuration's values replace them once it
// is ready.

#include <functional>
#include <string>

#include "engine/engine.h"

namespace sr {

class AdPacing : public Behaviour {
public:
    int FirstAfterLevels = 3;          // remote "adFirstAfterLevels"
    float Cooldown = 45;               // s after an interstitial; remote "adCooldown"
    float CooldownAfterRewarded = 60;  // s after a rewarded video; remote "adCooldownAfterRewarded"
    float FinishMargin = 8;  // s of run left after an in-play countdown; remote "adFinishMargin"

    static inline WorldLocal<Ref<AdPacing>> instance;

    // The values in force: the remote value where one is set and reads as a
    // number of 0 or more, else the field.
    int firstAfterLevels() const;
    float cooldown() const;
    float cooldownAfterRewarded() const;
    float finishMargin() const;

    // Whether an interstitial may show now (always, without the component).
    static bool InterstitialAllowed();
    // Whether an in-play countdown of `countdown` seconds may start now,
    // with the run's time left to the finish as `SecondsToFinish` says.
    static bool InPlayCountdownAllowed(float countdown);
    // Seconds of the run left to the finish, negative when not known; set by
    // the level flow, which knows the runner and the gate.
    static inline WorldLocal<std::function<float()>> SecondsToFinish;
    // Seconds of running until the runner reaches the next bet, 0 while one
    // is on (from the wall until he runs on after its outcome), negative when
    // there is none ahead; set by the level flow.
    static inline WorldLocal<std::function<float()>> SecondsToBet;
    // Whether a bet is on, or comes before an in-play countdown of
    // `countdown` seconds and the interstitial after it would be over: the
    // countdown is held back until the runner has run on from it.
    static bool BetInTheWay(float countdown);
    // Why InterstitialAllowed is false, for the log ("" when it is true).
    static std::string WhyNot();

    // Called by the ad controllers as full-screen ads show and close.
    static void InterstitialShown();
    static void InterstitialClosed();
    static void RewardedShown();
    static void RewardedClosed();

    static void Describe(TypeInfo<AdPacing>& t);

protected:
    void Awake() override;
};

}  // namespace sr
