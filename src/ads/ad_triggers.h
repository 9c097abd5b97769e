#pragma once
// The in-game ad triggers designers put on objects.
//
// - ShowAds: an interstitial when its object is activated, or, on a button,
//   when the button is pressed (one more press listener per activation).
// - ShowRewardedAd: a button that plays a rewarded video and runs OnRewarded
//   when the reward is earned, OnFail when no video can be played.
// - ShowAd_InGame: during play, an interstitial every adAfterEach seconds,
//   after a visible countdown of CountBefore seconds ("010", "09" ... "00").
//   The interval is taken on activation; the remote value "adAfter" read on
//   the way applies from the next activation on.

#include <string>

#include "engine/engine.h"

namespace sr {

class Text;

class ShowAds : public Behaviour {
public:
    static void Describe(TypeInfo<ShowAds>& t);
    void showAd();

protected:
    void OnEnable() override;
};

class ShowRewardedAd : public Behaviour {
public:
    Event OnRewarded;
    Event OnFail;

    static void Describe(TypeInfo<ShowRewardedAd>& t);
    void ShowRewarded();

protected:
    void Start() override;
};

class ShowAd_InGame : public Behaviour {
public:
    Ref<GameObject> adTimer;
    Ref<Text> Timer;
    int adAfterEach = 60;
    int CountBefore = 10;

    static void Describe(TypeInfo<ShowAd_InGame>& t);
    void UpdateRemoteValue();

    // "adAfter" as the game reads it: a whole number, else 0.
    static int ParseAdAfter(const std::string& text);

    // The level's ending has begun: no interstitial comes over the stairs
    // ride or the store, so the wait stops and a showing countdown goes.
    // The next level's play screen starts a fresh wait.
    void StopForEnding();

protected:
    void OnEnable() override;

private:
    Routine adAfter(int delay);
};

}  // namespace sr
