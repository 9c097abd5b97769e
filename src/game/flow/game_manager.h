#pragma once
// The level hub: picks the level from the persistent counters, resets the
// player, the level, the cash stack and both endings, shows the menu, starts
// the run on the first touch and ends the level as complete or failed.

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sr {

class PlayerMovement;
class CashController;
class LevelProperties;
class SlideOnMoney;
class IdleGameManager;
class Text;
class LevelEnding;
struct BetSettled;

// The run's start latch on the touch field: set by the first touch of a
// level, which starts the run; cleared by the level reset and in every new
// world.
struct TouchFieldLatch {
    static inline WorldLocal<bool> Flag{false};
};

class GameManager : public Behaviour {
public:
    // Designer-set fields, in declaration order.
    bool CanTest = false;
    int LevelID = 0;
    float Speed = 1;
    int Fps = 60;
    Ref<PlayerMovement> Player;
    std::vector<Ref<LevelProperties>> Levels;
    Ref<GameObject> MainMenuScreen;
    Ref<GameObject> GamePlayScreen;
    Ref<GameObject> LevelCompleteScreen;
    Ref<GameObject> LevelFailScreen;
    Ref<GameObject> RatePanel;
    Ref<GameObject> TouchFeild;
    Ref<GameObject> Upgrading;
    Ref<GameObject> IdleGameScreen;
    Ref<Text> WonText;
    Ref<Transform> UiStatements;
    Ref<SlideOnMoney> Ending1;
    Ref<IdleGameManager> Ending2;
    Ref<GameObject> FinishCam;
    // Run-time: the cash carried into the ending (the payout).
    int TempTotalCash = 0;
    // Run-time: the part of the payout already in the coin balance (the
    // store's start banks the carried cash); the complete screen pays only
    // what comes on top of it.
    int BankedPayout = 0;

    // The stored single instance.
    static inline WorldLocal<Ref<GameManager>> instance;
    // The stored instance, or the first active GameManager of the scene.
    static GameManager* Instance();

    // Clamps LevelNo into the level list, writes it back, returns that level.
    LevelProperties* CurrentLevel();
    // The player's hand stack, or null when the scene has no player or the
    // player no stack. The one way game code reaches the carried cash.
    CashController* HandStack() const;
    // Starts the player's fail sequence (the sad stop, then the fail screen),
    // owned by the hub so it outlives the component that asked for it.
    void StartFail();
    // The scene's endings (Ending1, Ending2): the one list the level flow
    // sets up and starts endings from. A new ending's field goes here.
    std::vector<LevelEnding*> Endings() const;
    // Hides the steering hint for the rest of the level: the runner is not
    // steered from here (a bet, a loss, the ending).
    void RetireSteeringHint();
    void _Reset();
    void startGame();
    void LvlComplete();
    void LvlFail();
    void Revive();
    void RestartGame();
    // Waits t seconds of game time, then calls back once. Start it on any
    // behaviour: StartRoutine(GameManager::Delay(cb, t)).
    static Routine Delay(std::function<void()> Callback, float t);
    std::string Sortrn(int value) const;
    // Seconds of running left to the current level's finish gate at the
    // runner's speed; -1 when there is no run, runner or gate.
    float SecondsToFinish();
    // Seconds of running until the runner reaches the next gambling wall's
    // entry, 0 while a bet is on (from the entry until he runs on after the
    // outcome), -1 when none is ahead or there is no run.
    float SecondsToBet();

    // The rate-us rule of the level start: online, not rated, and either the
    // second level (VisibleLevelId 1) or, from the third on, a draw of
    // draw(RateClose) == 0 (a uniform integer in 0 ... RateClose - 1).
    static bool RatePanelRule(bool online, int isRated, int visibleLevelId, int rateClose,
                              const std::function<int(int)>& draw);

    // Where this scene load's level is (the headless summary's "outcome").
    enum class Phase { Menu, Running, Complete, Failed };
    Phase phase() const { return phase_; }
    // The level this scene load plays (its index in Levels) and its
    // VisibleLevelId, as they were when the level was set up.
    int playedLevelNo() const { return playedLevelNo_; }
    int playedVisibleLevelId() const { return playedVisibleLevelId_; }

    static void Describe(TypeInfo<GameManager>& t);

protected:
    void Awake() override;
    void Update() override;

private:
    // Hands the runner, its hand stack and the stairs ending down to the
    // features and subscribes to what they report.
    void HandDownAndListen();
    // The finish gate was crossed: the run's interface goes, the level's ending starts.
    void StartEnding();
    void ShowBetBanner(const BetSettled& bet);
    int betBannersShown_ = 0;
    Phase phase_ = Phase::Menu;
    int playedLevelNo_ = 0;
    int playedVisibleLevelId_ = 0;
};

}  // namespace sr
