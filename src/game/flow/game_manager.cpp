// The level hub: one level per load of the game scene.
//
// - On creation it picks the level (a random one once every level has been
//   completed), then resets the character, the current level, the hand
//   stack and both endings and shows the menu (_Reset).
// - The first touch on the touch field starts the run, once per scene load
//   (the touch field's latch, TouchFieldLatch::Flag, holds it).
// - Completion advances both counters before it reports; a fail changes no
//   counter. Analytics name the level "LVL_" + n: n = VisibleLevelId + 1
//   while it is played, the advanced VisibleLevelId once it is complete.
// - Nothing is rewound in place: going on reloads the scene.

#include "game/flow/game_manager.h"

#include <algorithm>

#include "ads/ad_pacing.h"
#include "ads/ad_triggers.h"
#include "ads/ads_manager.h"
#include "analytics/analytics.h"
#include "cash/cash_controller.h"
#include "engine/input/touch_field.h"
#include "engine/physics/collider.h"
#include "engine/ui/text.h"
#include "feedback/feedback.h"
#include "game/data/delayed_call.h"
#include "game/data/game_data.h"
#include "game/data/game_events.h"
#include "game/data/level_properties.h"
#include "platform/platform.h"
#include "runner/player_movement.h"
#include "store/idle_game_manager.h"
#include "track/finish_line.h"
#include "track/gambling_wall.h"
#include "track/slide_on_money.h"

namespace sr {

SR_COMPONENT(GameManager);
namespace {
// The stack's figure at the finish with a payout bonus: it leaves the stack
// (whose bills go onto the stairs from here), counts from what was carried
// up to the payout, holds the new total a moment and goes.
constexpr float kBonusCountSeconds = 0.6f, kBonusFigureSeconds = 1.2f;

Routine ShowBonusFigure(Ref<CashController> hand, int from, int to) {
    Ref<Text> figure = hand->cashTxt;
    hand->cashTxt = {};
    for (float t = 0; figure && t < kBonusFigureSeconds; t += Time::deltaTime()) {
        const float k = std::min(t / kBonusCountSeconds, 1.0f);
        figure->text = CashController::Dollars(from + int(std::lround(double(to - from) * k)));
        co_await NextFrame();
    }
    if (!figure) co_return;
    figure->text = CashController::Dollars(to);
    if (Transform* holder = figure->transform().parent()) holder->gameObject().SetActive(false);
    if (hand) hand->cashTxt = figure;
}

const char* PhaseName(GameManager::Phase p) {
    switch (p) {
        case GameManager::Phase::Menu:
            return "menu";
        case GameManager::Phase::Running:
            return "running";
        case GameManager::Phase::Complete:
            return "complete";
        case GameManager::Phase::Failed:
            break;
    }
    return "fail";
}

// The level's part of the headless run's summary line.
void Summarise(nlohmann::json& s) {
    GameManager* hub = GameManager::Instance();
    if (!hub) return;
    s["outcome"] = PhaseName(hub->phase());
    // The level played, also once completion has moved the counters on.
    s["levelNo"] = hub->playedLevelNo();
    s["visibleLevelId"] = hub->playedVisibleLevelId();
    s["coins"] = GameData::Coins();
    const int count = int(hub->Levels.size());
    auto name = [&](int i) -> nlohmann::json {
        LevelProperties* level = hub->Levels[size_t(math::Clamp(i, 0, count - 1))].get();
        return level ? nlohmann::json(level->gameObject().name) : nlohmann::json();
    };
    if (count > 0) {
        s["level"] = name(hub->playedLevelNo());
        // After a completion: the level the next load plays, null when every
        // level has been played and the next one is drawn at random.
        if (hub->phase() == GameManager::Phase::Complete)
            s["nextLevel"] =
                GameData::VisibleLevelId() < count ? name(GameData::LevelNo()) : nlohmann::json();
    }
    if (CashController* hand = hub->HandStack()) s["carriedCash"] = hand->totalCash;
    s["payout"] = hub->TempTotalCash;
    // After every stairs ride: the step it ended on, null below the first one.
    if (hub->Ending1 && hub->Ending1->rideEnded)
        s["stairsStep"] = hub->Ending1->lastHitcollider.empty()
                              ? nlohmann::json()
                              : nlohmann::json(hub->Ending1->lastHitcollider);
}
}  // namespace

SR_SUMMARY_PROVIDER(&Summarise);

void GameManager::Describe(TypeInfo<GameManager>& t) {
    t.field("CanTest", &GameManager::CanTest)
        .field("LevelID", &GameManager::LevelID)
        .field("Speed", &GameManager::Speed)
        .field("Fps", &GameManager::Fps)
        .field("Player", &GameManager::Player)
        .field("Levels", &GameManager::Levels)
        .field("MainMenuScreen", &GameManager::MainMenuScreen)
        .field("GamePlayScreen", &GameManager::GamePlayScreen)
        .field("LevelCompleteScreen", &GameManager::LevelCompleteScreen)
        .field("LevelFailScreen", &GameManager::LevelFailScreen)
        .field("RatePanel", &GameManager::RatePanel)
        .field("TouchFeild", &GameManager::TouchFeild)
        .field("Upgrading", &GameManager::Upgrading)
        .field("IdleGameScreen", &GameManager::IdleGameScreen)
        .field("WonText", &GameManager::WonText)
        .field("UiStatements", &GameManager::UiStatements)
        .field("Ending1", &GameManager::Ending1)
        .field("Ending2", &GameManager::Ending2)
        .field("FinishCam", &GameManager::FinishCam)
        .field("TempTotalCash", &GameManager::TempTotalCash)
        .method("startGame", &GameManager::startGame)
        .method("LvlComplete", &GameManager::LvlComplete)
        .method("LvlFail", &GameManager::LvlFail)
        .method("Revive", &GameManager::Revive)
        .method("RestartGame", &GameManager::RestartGame);
}

namespace {
bool ActiveInHierarchy(const Ref<GameObject>& obj) {
    return obj && obj->activeInHierarchy();
}
std::string LevelName(int n) {
    return "LVL_" + std::to_string(n);
}
}  // namespace

GameManager* GameManager::Instance() {
    if (!instance) instance = FindFirstObjectOfType<GameManager>();
    return instance.get();
}

LevelProperties* GameManager::CurrentLevel() {
    if (Levels.empty()) return nullptr;  // refused by the content check
    const int i = math::Clamp(GameData::LevelNo(), 0, int(Levels.size()) - 1);
    GameData::LevelNo(i);
    return Levels[size_t(i)].get();
}

void GameManager::Awake() {
    if (!instance) instance = this;
    if (instance.get() == this) HandDownAndListen();
    // The in-play ad asks how much of the run is left before it counts down.
    AdPacing::SecondsToFinish = std::function<float()>([] {
        GameManager* hub = Instance();
        return hub ? hub->SecondsToFinish() : -1.0f;
    });
    AdPacing::SecondsToBet = std::function<float()>([] {
        GameManager* hub = Instance();
        return hub ? hub->SecondsToBet() : -1.0f;
    });
    if (Debug::isDebugBuild() && CanTest) {
        GameData::LevelNo(LevelID - 1);
        GameData::VisibleLevelId(LevelID - 1);
    }
    Application::SetTargetFrameRate(Screen::refreshRate());
    if (GameData::VisibleLevelId() >= int(Levels.size()))
        GameData::LevelNo(Rand::Range(0, int(Levels.size())));
    _Reset();
}

void GameManager::_Reset() {
    for (const Ref<LevelProperties>& level : Levels)
        if (level) level->gameObject().SetActive(false);
    Time::SetTimeScale(1);
    LevelProperties* level = CurrentLevel();
    if (Player) {
        Player->SetLevelStart(level ? level->StartingPosition.get() : nullptr);
        Player->Reset();
    }
    playedLevelNo_ = GameData::LevelNo();
    playedVisibleLevelId_ = GameData::VisibleLevelId();
    if (level) level->_Reset();
    if (CashController* hand = HandStack(); hand && level) hand->Reset(level->InitCash);
    TouchFieldLatch::Flag = false;

    SetActive(MainMenuScreen, true);
    SetActive(GamePlayScreen, false);
    SetActive(LevelCompleteScreen, false);
    SetActive(LevelFailScreen, false);
    SetActive(Upgrading, true);
    SetActive(FinishCam, false);
    SetActive(IdleGameScreen, false);

    const endingStyle ending = level ? level->Ending : endingStyle::StairsEnding;
    for (LevelEnding* e : Endings()) {
        e->EndingObject().SetActive(e->Style() == ending);
        e->ResetEnding();
    }
    GameData::IsLvlComplete = false;
    if (WonText) {
        if (Transform* statement = WonText->transform().parent())
            statement->gameObject().SetActive(false);
    }
    // Each close of the dialog adds 1 to "RateClose": the odds fall to 1 in 3, 1 in 4, ...
    if (RatePanelRule(Platform::Get().connectivity().IsReachable(), GameData::IsRated(),
                      GameData::VisibleLevelId(), Settings::GetInt("RateClose", 2),
                      [](int r) { return Rand::Range(0, r); }))
        SetActive(RatePanel, true);
    AdsManager::ShowBanner();
}

float GameManager::SecondsToFinish() {
    LevelProperties* level = CurrentLevel();
    if (phase_ != Phase::Running || !level || !Player) return -1;
    const FinishLine* gate = level->gameObject().GetComponentInChildren<FinishLine>();
    const float speed = Player->RunSpeed();
    if (!gate || speed <= 0) return -1;
    const float ahead = gate->transform().position().z - Player->transform().position().z;
    return std::max(ahead, 0.0f) / speed;
}

float GameManager::SecondsToBet() {
    LevelProperties* level = CurrentLevel();
    if (phase_ != Phase::Running || !level || !Player) return -1;
    const float speed = Player->RunSpeed();
    const float z = Player->transform().position().z;
    float best = -1;
    for (GamblingWall* wall : level->gameObject().GetComponentsInChildren<GamblingWall>()) {
        const BoxCollider* entry = wall->GetComponent<BoxCollider>();
        if (!entry) continue;  // not built, or over
        if (!entry->enabled()) {
            // Entered: on until the runner runs on after the outcome.
            if (!Player->CanMoveForword) return 0;
            continue;
        }
        const float front =
            entry->transform().TransformPoint(entry->center()).z - 0.5f * entry->size().z;
        if (front < z - 0.5f) continue;  // behind him
        const float seconds = speed > 0 ? std::max(front - z, 0.0f) / speed : 0;
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

bool GameManager::RatePanelRule(bool online, int isRated, int visibleLevelId, int rateClose,
                                const std::function<int(int)>& draw) {
    if (!online || isRated != 0) return false;
    if (visibleLevelId == 1) return true;
    return visibleLevelId >= 2 && draw(rateClose) == 0;
}

void GameManager::Update() {
    if (!TouchFieldLatch::Flag && TouchField::Pressed) {
        startGame();
        TouchFieldLatch::Flag = true;
    }
    if (TouchFeild)
        TouchFeild->SetActive(ActiveInHierarchy(GamePlayScreen) ||
                              ActiveInHierarchy(MainMenuScreen));
    if (Debug::isDebugBuild() && CanTest) {
        Time::SetTimeScale(Speed);
        Application::SetTargetFrameRate(Fps);
    }
}

void GameManager::startGame() {
    if (Player) Player->OnStartMove();
    SetActive(MainMenuScreen, false);
    SetActive(GamePlayScreen, true);
    SetActive(Upgrading, false);
    phase_ = Phase::Running;
    const std::string name = LevelName(GameData::VisibleLevelId() + 1);
    AnalyticsManager::SendAnalatics(name, "Start");
    AnalyticsManager::Progression(ProgressionStatus::Start, name);
}

void GameManager::LvlComplete() {
    SetActive(GamePlayScreen, false);
    SetActive(LevelCompleteScreen, true);
    SetActive(IdleGameScreen, false);
    GameData::LevelNo(CappedSum(GameData::LevelNo(), 1));
    GameData::VisibleLevelId(
        std::min(GameData::VisibleLevelId() + 1, GameData::kMaxVisibleLevelId));
    GameData::IsLvlComplete = true;
    phase_ = Phase::Complete;
    const std::string name = LevelName(GameData::VisibleLevelId());
    AnalyticsManager::SendAnalatics(name, "Complete");
    AnalyticsManager::Progression(ProgressionStatus::Complete, name);
}

CashController* GameManager::HandStack() const {
    return Player ? Player->_CashController.get() : nullptr;
}

void GameManager::StartFail() {
    if (Player) StartRoutine(Player->OnFail());
}

void GameManager::HandDownAndListen() {
    // Down: what the features act on.
    PlayerMovement::SetLevelRunner(Player.get());
    CashController::SetHand(HandStack());
    SlideOnMoney::SetLevelSlide(Ending1.get());
    // Up: what they report.
    GameEvents::Subscribe<CashEmptied>(*this, [this](const CashEmptied&) { StartFail(); });
    GameEvents::Subscribe<BetLost>(*this, [this](const BetLost&) { StartFail(); });
    GameEvents::Subscribe<SteeringOver>(*this,
                                        [this](const SteeringOver&) { RetireSteeringHint(); });
    GameEvents::Subscribe<FinishCrossed>(*this, [this](const FinishCrossed&) { StartEnding(); });
    GameEvents::Subscribe<FinishDanceStarted>(*this, [this](const FinishDanceStarted&) {
        if (FinishCam) FinishCam->SetActive(true);
    });
    GameEvents::Subscribe<EndingOver>(*this, [this](const EndingOver&) { LvlComplete(); });
    GameEvents::Subscribe<FailSequenceOver>(*this, [this](const FailSequenceOver&) { LvlFail(); });
    GameEvents::Subscribe<PayoutCarried>(*this, [this](const PayoutCarried& p) {
        TempTotalCash = p.amount;
        if (p.banked) BankedPayout = p.amount;
    });
    GameEvents::Subscribe<StoreWalkInOver>(*this, [this](const StoreWalkInOver&) {
        SetActive(IdleGameScreen, true);
        SetActive(TouchFeild, false);
    });
    GameEvents::Subscribe<BetSettled>(*this, [this](const BetSettled& bet) { ShowBetBanner(bet); });
    GameEvents::Subscribe<BetEmoji>(*this, [this](const BetEmoji& e) {
        ParticleManager* pm = ParticleManager::Instance();
        if (!pm) return;
        GameObject* spawned =
            pm->spawnParticles(e.emoji, Vec3(0, 0, 0), Vec3(0, 0, 0), UiStatements.get());
        if (e.shown) e.shown(spawned);
    });
}

void GameManager::ShowBetBanner(const BetSettled& bet) {
    Ref<Text> wonText = WonText;
    if (wonText) {
        wonText->text = bet.banner;
        wonText->color = bet.color;
        if (Transform* banner = wonText->transform().parent()) banner->gameObject().SetActive(true);
    }
    // A banner replaced before its time is not hidden by the older one's timer.
    const int shown = ++betBannersShown_;
    Ref<GameManager> self(this);
    StartRoutine(Delay(
        [wonText, self, shown] {
            if (!self || self->betBannersShown_ != shown) return;
            if (wonText && wonText->transform().parent())
                wonText->transform().parent()->gameObject().SetActive(false);
        },
        bet.seconds));
}

void GameManager::StartEnding() {
    LevelProperties* level = CurrentLevel();
    if (!level) return;
    // The ending is watched, not steered: the steering hint, the in-play
    // ad's countdown and the amount over the runner's head go.
    if (GamePlayScreen)
        if (auto* ad = GamePlayScreen->GetComponent<ShowAd_InGame>()) ad->StopForEnding();
    RetireSteeringHint();
    CashController* hand = HandStack();
    if (Player && hand && hand->cashTxt) {
        Transform* holder = hand->cashTxt->transform().parent();
        if (holder && !Player->transform().IsChildOf(*holder)) {
            // A payout bonus just added is still counting up on the figure:
            // it stays while "+10 %" comes up, long enough to be read at its
            // new total, and goes after (the ending runs on meanwhile).
            if (hand->tempCash != hand->totalCash) {
                StartRoutine(
                    ShowBonusFigure(Ref<CashController>(hand), hand->tempCash, hand->totalCash));
            } else {
                holder->gameObject().SetActive(false);
            }
        }
    }
    for (LevelEnding* e : Endings())
        if (e->Style() == level->Ending) {
            e->StartEnding();
            break;
        }
}

std::vector<LevelEnding*> GameManager::Endings() const {
    std::vector<LevelEnding*> endings;
    if (Ending1) endings.push_back(Ending1.get());
    if (Ending2) endings.push_back(Ending2.get());
    return endings;
}

void GameManager::RetireSteeringHint() {
    if (TouchFeild)
        if (auto* field = TouchFeild->GetComponent<TouchField>()) field->RetireHint();
}

void GameManager::LvlFail() {
    SetActive(GamePlayScreen, false);
    SetActive(LevelFailScreen, true);
    phase_ = Phase::Failed;
    const std::string name = LevelName(GameData::VisibleLevelId() + 1);
    AnalyticsManager::SendAnalatics(name, "Fail");
    AnalyticsManager::Progression(ProgressionStatus::Fail, name);
}

void GameManager::Revive() {
    SetActive(GamePlayScreen, true);
    SetActive(LevelCompleteScreen, false);
    SetActive(LevelFailScreen, false);
    phase_ = Phase::Running;
    if (Player) Player->ResetAgain();
}

void GameManager::RestartGame() {
    AnalyticsManager::SendAnalatics(LevelName(GameData::VisibleLevelId()), "Next_Btn");
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

Routine GameManager::Delay(std::function<void()> Callback, float t) {
    return DelayedCall(std::move(Callback), t);
}

std::string GameManager::Sortrn(int value) const {
    return GameData::Sortrn(value);
}

// ---- content checks ---------------------------------------------------------------

namespace {

// The hub needs at least one level, and every entry must name one.
void CheckGameManager(const GameManager& hub, LoadContext& ctx) {
    PathScope s(ctx, "Levels");
    if (hub.Levels.empty())
        ctx.Fail("the level list is empty: list at least one level object with a LevelProperties");
    for (size_t i = 0; i < hub.Levels.size(); ++i)
        if (!hub.Levels[i]) {
            PathScope s2(ctx, i);
            ctx.Fail("names no level: give the path of a level object with a LevelProperties");
        }
}

}  // namespace

SR_CONTENT_CHECK(GameManager, CheckGameManager);

}  // namespace sr
