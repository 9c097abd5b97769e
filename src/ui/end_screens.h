#pragma once
// What the player sees when a level ends.
//
// - MultiRewardOnVideo: the complete screen's reward panel with a bar that
//   drains over 5 s; the carried cash as the normal reward, `multiply` times
//   it for a rewarded video.
// - MultiReward_OnVideo: the same panel with a needle swinging over zones of
//   x5 (centre), x3 and x2 (edges); the video pays the zone under the needle.
// - RewardPanelSelector: shows one of the two panels, by the level's number.
// - FailScreen: a 5 s draining bar, a revive by video and a retry.
// - NextUnlock: the bar filling towards the next unlockable item.
//
// Their operations are bound to buttons and to the success events of
// ShowRewardedAd buttons in content; the game code calls none of them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/sprite.h"
#include "game/data/game_data.h"
#include "game/data/game_enums.h"

namespace sr {

class Button;
class CoinsGenerator;
class Image;
class Text;

// The screens' delayed calls ("RestartLevel", "Resume") count game time only
// while no full-screen ad stands in front of the game and no rewarded
// request is in flight (its connectivity check running, its video on screen,
// its reward on the way): on a phone the game is paused while a video plays,
// and a video's reward must not arrive after the screen has already moved on.
// Each call is a delayed call by name; when it comes due during an ad or a
// request, or before its time away from them has passed, it is put off again
// under the same name.
class AdAwareCalls {
public:
    // Counts the time spent behind full-screen ads; call every frame.
    void Tick();
    void Schedule(Behaviour& owner, const char* method, float seconds);
    void Cancel(Behaviour& owner, const char* method);
    // True when the call is not due yet and was put off: the caller returns
    // without acting.
    bool PutOff(Behaviour& owner, const char* method);

private:
    struct Pending {
        std::string method;
        double due;  // on the clock of game time spent away from ads
    };
    double AwayFromAds() const;
    // A full-screen ad is on screen or a rewarded request is in flight.
    bool Held() const;
    double adSeconds_ = 0;
    int64_t lastAdFrame_ = -1000;
    std::vector<Pending> pending_;
};

class MultiRewardOnVideo : public Behaviour {
public:
    Ref<Image> Bar;
    float value = 0;  // -1 while the panel is up; nothing reads it
    AnimationCurve Behavior;
    int multiply = 5;
    Ref<Button> MultiBtn;
    Ref<Button> NormalBtn;
    Ref<Text> MultipleText;
    Ref<Text> NoramlText;
    int PriceAmount = 0;  // the cash carried to the finish
    Ref<CoinsGenerator> coinsGen;
    // Activated as the panel goes on to the next level, after its reward: an
    // object with ShowAds shows the interstitial between the levels.
    Ref<GameObject> NextLevelAd;
    // Says what a store level banked when the store opened; hidden otherwise.
    Ref<Text> BankedText;
    // The plain reward's caption: "Claim", or "Keep" where the amount is
    // already in the coins (a store level's banked cash).
    Ref<Text> NormalCaption;
    RoutineHandle routine;  // the bar

    // The video was watched: pays multiply x PriceAmount, next level in 3 s.
    void Rewarded();
    // Pays PriceAmount, next level in 3 s; the video stays on offer meanwhile.
    void NormalReward();
    // Sends "Next" and reloads the game scene.
    void RestartLevel();

    static void Describe(TypeInfo<MultiRewardOnVideo>& t);

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool multiPaid_ = false;
    bool normalPaid_ = false;
    AdAwareCalls calls_;
};

class MultiReward_OnVideo : public Behaviour {
public:
    Ref<Transform> Indicator;  // the needle
    float value = 0;           // swing phase, about -1 ... 1
    float Distance = 0;        // horizontal amplitude in local units
    float speed = 0;           // phase change per second
    float dir = 0;             // +1 / -1 while swinging, 0 when stopped
    AnimationCurve Behavior;   // phase -> position factor
    Ref<Text> AmountTxt;
    Ref<Text> multipleText;
    float MaxDis = 0;  // half width of the scale
    int multiply = 5;  // multiplier under the needle
    int PriceAmount = 0;
    Ref<Button> MultiBtn;
    Ref<Button> NormalBtn;
    Ref<CoinsGenerator> coinsGen;
    // Activated as the panel goes on to the next level, after its reward: an
    // object with ShowAds shows the interstitial between the levels.
    Ref<GameObject> NextLevelAd;
    Ref<Text> NoramlText;  // the plain reward's amount on its button
    // Says what a store level banked when the store opened; hidden otherwise.
    Ref<Text> BankedText;
    // The plain reward's caption: "Claim", or "Keep" where the amount is
    // already in the coins (a store level's banked cash).
    Ref<Text> NormalCaption;

    // The multiplier of the zone at needle offset `x` on a scale of half
    // width `maxDis`: 5 inside a third, 3 inside two thirds, else 2 (strict).
    static int ZoneMultiplier(float x, float maxDis);

    // Freezes the needle while the video plays; it swings again after 3 s
    // unless the reward arrives first.
    void OnPressWatchVideo();
    void Resume();
    // Pays the multiplier under the needle, next level in 3 s.
    void Rewarded();
    // Pays PriceAmount, next level in 3 s; the video stays on offer meanwhile.
    void NormalReward();
    // Reloads the game scene.
    void RestartLevel();

    static void Describe(TypeInfo<MultiReward_OnVideo>& t);

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool multiPaid_ = false;
    bool normalPaid_ = false;
    AdAwareCalls calls_;
};

// Shows the draining-bar panel on odd level numbers (1, 3, ...) and the
// needle panel on even ones; the level number is the one just played.
class RewardPanelSelector : public Behaviour {
public:
    Ref<GameObject> DrainingBarPanel;
    Ref<GameObject> NeedlePanel;

    static void Describe(TypeInfo<RewardPanelSelector>& t);

protected:
    void OnEnable() override;
};

class FailScreen : public Behaviour {
public:
    Ref<Image> Bar;
    AnimationCurve Behavior;
    Ref<Button> RewardBtn;  // wired in content
    Ref<Button> NormalBtn;  // wired in content
    Ref<Text> Reason;       // why the run ended
    RoutineHandle routine;

    // What ended the run: a bet that left nothing on the winning side, or the
    // cash running out.
    static std::string FailReason();

    // The revive video was watched: play goes on (GameManager::Revive).
    void Skip();
    // Sends "Restart" and reloads the game scene (the same level).
    void Retry();

    static void Describe(TypeInfo<FailScreen>& t);

protected:
    void OnEnable() override;
};

// The icon of one unlockable item.
struct barFillingType {
    fillBarType Bar_Type = fillBarType::none;
    Sprite Icon;
    static void Describe(TypeInfo<barFillingType>& t) {
        t.field("Bar_Type", &barFillingType::Bar_Type).field("Icon", &barFillingType::Icon);
    }
};

class NextUnlock : public Behaviour {
public:
    Ref<GameObject> Logo;  // shown instead of the bar
    std::vector<barFillingType> Data;
    AnimationCurve Behavior;
    Ref<Image> BG_Icon;
    Ref<Image> Main_Icon;  // the filling one
    Ref<Image> Pop_Icon;
    Ref<GameObject> PopUp;  // shown when the item is complete
    Ref<Text> Percent;
    Ref<Text> ItemName;  // what the bar unlocks
    barFillingType currentData;

    // The item's name as the player reads it ("Roulette").
    static std::string ItemTitle(fillBarType type);

    // Picks the item's icon and fills from MinMax.x to MinMax.y in 2 s.
    void Anim(NextUnlockAdapter _adapter);
    void getCurrentData(fillBarType type);

    static void Describe(TypeInfo<NextUnlock>& t);

protected:
    void OnEnable() override;

private:
    Routine Fill(float from, float to);
};

}  // namespace sr
