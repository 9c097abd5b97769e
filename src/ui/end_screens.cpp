// End-of-level screens.
//
// - Each reward pays at most once per showing of its panel: the video reward
//   through Rewarded, the normal reward through NormalReward, and the two may
//   add up (a video watched within the 3 s after the normal reward).
// - Amounts are capped at the largest int instead of wrapping, so a huge run
//   never turns the coin balance negative.
// - A payout the level has banked already (a store level's carried cash) is
//   said on the panel and counted once towards the rewards: the normal reward
//   alone adds nothing more, the video alone what its multiplier gives beyond
//   it, both together what they add on any other level, in either order.
// - Leaving a screen reloads the game scene; only the revive resumes in place.
//   Going on from a reward (never before it is paid, never while a video is
//   on screen: the calls wait for it) activates the panel's NextLevelAd, the
//   interstitial between the levels.
// - Events: "MultiReward" for a paid video, "Next" when the draining-bar
//   panel moves on, "Restart" for a retry; the level number is the visible
//   one, + 1 on the fail screen (the counters have not moved there).

#include "ui/end_screens.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "ads/watch_rewarded_video_ad.h"
#include "analytics/analytics.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "game/data/wallet.h"
#include "game/flow/game_manager.h"
#include "platform/platform.h"
#include "store/coins.h"
#include "track/gambling_wall.h"

namespace sr {

SR_COMPONENT(MultiRewardOnVideo);
SR_COMPONENT(MultiReward_OnVideo);
SR_COMPONENT(RewardPanelSelector);
SR_COMPONENT(FailScreen);
SR_COMPONENT(NextUnlock);

namespace {

constexpr float kScreenEndDelay = 3;  // seconds from a reward to the next level
constexpr float kBarSeconds = 5;
constexpr float kUnlockFillRate = 0.5f;  // 2 s

void SetText(const Ref<Text>& label, const std::string& s) {
    if (label) label->text = s;
}
void SetInteractable(const Ref<Button>& b, bool on) {
    if (b) b->interactable = on;
}
int CarriedCash() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->TempTotalCash : 0;
}
// A reward as the balance receives it. A store level's carried cash is in the
// coins since the store opened: that banked amount counts once towards the
// rewards paid here, whichever comes first, so the normal reward and the
// video together pay what they pay on any other level.
void AddCoins(const char* kind, int reward) {
    GameManager* gm = GameManager::Instance();
    int counted = 0;
    if (gm && gm->BankedPayout > 0) {
        counted = std::clamp(reward, 0, gm->BankedPayout);
        gm->BankedPayout -= counted;
    }
    Wallet::Get().Earn(kind, reward - counted);
}
// What the store banked as it opened, on the panel: "$120 ALREADY IN YOUR
// COINS", and the plain reward's button then reads "Keep": it adds
// nothing to the coins, so "Claim" over the line read as a second payment.
void ShowBanked(const Ref<Text>& label, const Ref<Text>& caption) {
    GameManager* gm = GameManager::Instance();
    const int banked = gm ? gm->BankedPayout : 0;
    SetText(caption, banked > 0 ? "Keep" : "Claim");
    if (!label) return;
    label->gameObject().SetActive(banked > 0);
    label->text = "$" + std::to_string(banked) + " ALREADY IN YOUR COINS";
}
void FlyCoins(const Ref<CoinsGenerator>& gen) {
    if (gen) gen->Generate(nullptr, -1);
}
std::string LevelName(int n) {
    return "LVL_" + std::to_string(n);
}
void ReloadScene() {
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

// What both reward panels do when the video pays: the multiplied amount, both
// buttons off, coins to the counter, the event, the next level 3 s later.
void PayVideoReward(Behaviour& panel, AdAwareCalls& calls, int multiply, int price,
                    const Ref<Button>& multiBtn, const Ref<Button>& normalBtn,
                    const Ref<CoinsGenerator>& coins) {
    AddCoins("video", CappedProduct(multiply, price));
    SetInteractable(multiBtn, false);
    SetInteractable(normalBtn, false);
    FlyCoins(coins);
    AnalyticsManager::SendAnalatics(LevelName(GameData::VisibleLevelId()), "MultiReward");
    calls.Schedule(panel, "RestartLevel", kScreenEndDelay);
}

// ... and when the player takes the plain amount.
void PayNormalReward(Behaviour& panel, AdAwareCalls& calls, int price, const Ref<Button>& normalBtn,
                     const Ref<CoinsGenerator>& coins) {
    AddCoins("payout", price);
    SetInteractable(normalBtn, false);
    FlyCoins(coins);
    calls.Schedule(panel, "RestartLevel", kScreenEndDelay);
}

// The 5 s bar of both the reward panel and the fail screen.
Routine DrainBar(Ref<Image> bar, const AnimationCurve* behavior) {
    float t = 0;
    while (t < 1) {
        t += Time::deltaTime() / kBarSeconds;
        if (bar) bar->SetFillAmount(math::Lerp(1.0f, 0.0f, behavior->Evaluate(t)));
        co_await NextFrame();
    }
}

}  // namespace

// ---- AdAwareCalls -----------------------------------------------------------------

namespace {
bool AdOnScreen() {
    return Platform::Get().fullScreenAdShowing();
}
// Frames an ad's messages (its reward) may take to arrive after it closes.
constexpr int64_t kDeliveryFrames = 2;
}  // namespace

double AdAwareCalls::AwayFromAds() const {
    return double(Time::time()) - adSeconds_;
}

bool AdAwareCalls::Held() const {
    if (AdOnScreen()) return true;
    if (!WatchRewardedVideoAd::RequestOpen()) return false;
    return WatchRewardedVideoAd::Checking() ||
           World::Current().clock().frameCount - lastAdFrame_ <= kDeliveryFrames;
}

void AdAwareCalls::Tick() {
    if (AdOnScreen()) lastAdFrame_ = World::Current().clock().frameCount;
    if (Held()) adSeconds_ += Time::deltaTime();
}

void AdAwareCalls::Schedule(Behaviour& owner, const char* method, float seconds) {
    pending_.push_back({method, AwayFromAds() + seconds});
    owner.Invoke(method, seconds);
}

void AdAwareCalls::Cancel(Behaviour& owner, const char* method) {
    std::erase_if(pending_, [&](const Pending& p) { return p.method == method; });
    owner.CancelInvoke(method);
}

bool AdAwareCalls::PutOff(Behaviour& owner, const char* method) {
    // The earliest pending call of this name is the one coming due now.
    auto first = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->method == method && (first == pending_.end() || it->due < first->due)) first = it;
    if (first == pending_.end()) return false;  // called directly, not scheduled
    const double left = first->due - AwayFromAds();
    if (!Held() && left <= 1e-4) {
        pending_.erase(first);
        return false;
    }
    owner.Invoke(method, float(std::max(left, 0.0)));
    return true;
}

// ---- MultiRewardOnVideo -----------------------------------------------------------

void MultiRewardOnVideo::Describe(TypeInfo<MultiRewardOnVideo>& t) {
    t.field("Bar", &MultiRewardOnVideo::Bar)
        .field("Behavior", &MultiRewardOnVideo::Behavior)
        .field("multiply", &MultiRewardOnVideo::multiply)
        .field("MultiBtn", &MultiRewardOnVideo::MultiBtn)
        .field("NormalBtn", &MultiRewardOnVideo::NormalBtn)
        .field("MultipleText", &MultiRewardOnVideo::MultipleText)
        .field("NoramlText", &MultiRewardOnVideo::NoramlText)
        .field("coinsGen", &MultiRewardOnVideo::coinsGen)
        .field("NextLevelAd", &MultiRewardOnVideo::NextLevelAd)
        .field("BankedText", &MultiRewardOnVideo::BankedText)
        .field("NormalCaption", &MultiRewardOnVideo::NormalCaption)
        .method("Rewarded", &MultiRewardOnVideo::Rewarded)
        .method("NormalReward", &MultiRewardOnVideo::NormalReward)
        .method("RestartLevel", &MultiRewardOnVideo::RestartLevel);
}

void MultiRewardOnVideo::OnEnable() {
    value = -1;
    multiPaid_ = normalPaid_ = false;
    SetInteractable(MultiBtn, true);
    SetInteractable(NormalBtn, true);
    PriceAmount = CarriedCash();
    SetText(MultipleText, std::to_string(CappedProduct(PriceAmount, multiply)));
    SetText(NoramlText, std::to_string(PriceAmount));
    ShowBanked(BankedText, NormalCaption);
    // The curve lives in this component, which outlives the routine it owns.
    routine = StartRoutine(DrainBar(Bar, &Behavior), "Bar");
}

void MultiRewardOnVideo::Update() {
    calls_.Tick();
}

void MultiRewardOnVideo::Rewarded() {
    if (multiPaid_) return;
    multiPaid_ = true;
    if (routine) StopRoutine(routine);
    PayVideoReward(*this, calls_, multiply, PriceAmount, MultiBtn, NormalBtn, coinsGen);
}

void MultiRewardOnVideo::NormalReward() {
    if (normalPaid_) return;
    normalPaid_ = true;
    PayNormalReward(*this, calls_, PriceAmount, NormalBtn, coinsGen);
}

void MultiRewardOnVideo::RestartLevel() {
    if (calls_.PutOff(*this, "RestartLevel")) return;
    AnalyticsManager::SendAnalatics(LevelName(GameData::VisibleLevelId()), "Next");
    SetActive(NextLevelAd, true);
    ReloadScene();
}

// ---- MultiReward_OnVideo ----------------------------------------------------------

void MultiReward_OnVideo::Describe(TypeInfo<MultiReward_OnVideo>& t) {
    t.field("Indicator", &MultiReward_OnVideo::Indicator)
        .field("Distance", &MultiReward_OnVideo::Distance)
        .field("speed", &MultiReward_OnVideo::speed)
        .field("Behavior", &MultiReward_OnVideo::Behavior)
        .field("AmountTxt", &MultiReward_OnVideo::AmountTxt)
        .field("multipleText", &MultiReward_OnVideo::multipleText)
        .field("MaxDis", &MultiReward_OnVideo::MaxDis)
        .field("multiply", &MultiReward_OnVideo::multiply)
        .field("MultiBtn", &MultiReward_OnVideo::MultiBtn)
        .field("NormalBtn", &MultiReward_OnVideo::NormalBtn)
        .field("coinsGen", &MultiReward_OnVideo::coinsGen)
        .field("NextLevelAd", &MultiReward_OnVideo::NextLevelAd)
        .field("NoramlText", &MultiReward_OnVideo::NoramlText)
        .field("BankedText", &MultiReward_OnVideo::BankedText)
        .field("NormalCaption", &MultiReward_OnVideo::NormalCaption)
        .method("OnPressWatchVideo", &MultiReward_OnVideo::OnPressWatchVideo)
        .method("Resume", &MultiReward_OnVideo::Resume)
        .method("Rewarded", &MultiReward_OnVideo::Rewarded)
        .method("NormalReward", &MultiReward_OnVideo::NormalReward)
        .method("RestartLevel", &MultiReward_OnVideo::RestartLevel);
}

int MultiReward_OnVideo::ZoneMultiplier(float x, float maxDis) {
    float a = x < 0 ? -x : x;
    if (a < maxDis / 3) return 5;
    if (a < 2 * maxDis / 3) return 3;
    return 2;
}

void MultiReward_OnVideo::OnEnable() {
    dir = 1;
    value = -1;
    multiPaid_ = normalPaid_ = false;
    PriceAmount = CarriedCash();
    SetText(NoramlText, std::to_string(PriceAmount));
    ShowBanked(BankedText, NormalCaption);
}

void MultiReward_OnVideo::Update() {
    calls_.Tick();
    if (dir == 0) return;
    if (value <= -1)
        dir = 1;
    else if (value >= 1)
        dir = -1;
    value += Time::deltaTime() * dir * speed;
    if (Indicator) {
        Vec3 p = Indicator->localPosition();
        p.x = Behavior.Evaluate(value) * Distance;
        Indicator->SetLocalPosition(p);
        multiply = ZoneMultiplier(Indicator->localPosition().x, MaxDis);
    }
    SetText(AmountTxt, "+" + std::to_string(CappedProduct(multiply, PriceAmount)));
    SetText(multipleText, "X" + std::to_string(multiply));
}

void MultiReward_OnVideo::OnPressWatchVideo() {
    dir = 0;
    calls_.Schedule(*this, "Resume", kScreenEndDelay);
}

void MultiReward_OnVideo::Resume() {
    if (calls_.PutOff(*this, "Resume")) return;
    dir = 1;
}

void MultiReward_OnVideo::Rewarded() {
    if (multiPaid_) return;
    multiPaid_ = true;
    dir = 0;
    calls_.Cancel(*this, "Resume");
    PayVideoReward(*this, calls_, multiply, PriceAmount, MultiBtn, NormalBtn, coinsGen);
}

void MultiReward_OnVideo::NormalReward() {
    if (normalPaid_) return;
    normalPaid_ = true;
    PayNormalReward(*this, calls_, PriceAmount, NormalBtn, coinsGen);
}

void MultiReward_OnVideo::RestartLevel() {
    if (calls_.PutOff(*this, "RestartLevel")) return;
    SetActive(NextLevelAd, true);
    ReloadScene();
}

// ---- RewardPanelSelector ----------------------------------------------------------

void RewardPanelSelector::Describe(TypeInfo<RewardPanelSelector>& t) {
    t.field("DrainingBarPanel", &RewardPanelSelector::DrainingBarPanel)
        .field("NeedlePanel", &RewardPanelSelector::NeedlePanel);
}

void RewardPanelSelector::OnEnable() {
    // The complete screen comes up before the counters move on, so the level
    // just played is number VisibleLevelId + 1.
    const bool odd = (GameData::VisibleLevelId() + 1) % 2 != 0;
    if (DrainingBarPanel) DrainingBarPanel->SetActive(odd);
    if (NeedlePanel) NeedlePanel->SetActive(!odd);
}

// ---- FailScreen -------------------------------------------------------------------

void FailScreen::Describe(TypeInfo<FailScreen>& t) {
    t.field("Bar", &FailScreen::Bar)
        .field("Behavior", &FailScreen::Behavior)
        .field("RewardBtn", &FailScreen::RewardBtn)
        .field("NormalBtn", &FailScreen::NormalBtn)
        .field("Reason", &FailScreen::Reason)
        .method("Skip", &FailScreen::Skip)
        .method("Retry", &FailScreen::Retry);
}

std::string FailScreen::FailReason() {
    for (GamblingWall* wall : World::Current().FindObjectsOfType<GamblingWall>()) {
        if (!wall->_GamblingObj) continue;
        const GamblingSides& won = wall->_GamblingObj->winnerSide;
        if (won.Obj && won.Obj->Status && won.Obj->Status->text == "WON" && won.Obj->XValue() < 1)
            return "Bet lost: nothing on the winning side";
    }
    return "Out of cash";
}

void FailScreen::OnEnable() {
    SetText(Reason, FailReason());
    routine = StartRoutine(DrainBar(Bar, &Behavior), "Bar");
}

void FailScreen::Skip() {
    // A revive belongs to the failure on show: a late second reward after
    // play went on must not revive (and pay) again.
    if (!gameObject().activeInHierarchy()) return;
    if (GameManager* gm = GameManager::Instance()) gm->Revive();
}

void FailScreen::Retry() {
    AnalyticsManager::SendAnalatics(LevelName(GameData::VisibleLevelId() + 1), "Restart");
    ReloadScene();
}

// ---- NextUnlock -------------------------------------------------------------------

void NextUnlock::Describe(TypeInfo<NextUnlock>& t) {
    t.field("Logo", &NextUnlock::Logo)
        .field("Data", &NextUnlock::Data)
        .field("Behavior", &NextUnlock::Behavior)
        .field("BG_Icon", &NextUnlock::BG_Icon)
        .field("Main_Icon", &NextUnlock::Main_Icon)
        .field("Pop_Icon", &NextUnlock::Pop_Icon)
        .field("PopUp", &NextUnlock::PopUp)
        .field("Percent", &NextUnlock::Percent)
        .field("ItemName", &NextUnlock::ItemName)
        .field("currentData", &NextUnlock::currentData);
}

void NextUnlock::OnEnable() {
    GameManager* gm = GameManager::Instance();
    LevelProperties* level = gm ? gm->CurrentLevel() : nullptr;
    const bool noBar = !level || GameData::VisibleLevelId() >= int(gm->Levels.size()) ||
                       level->NextUnlock.Bar_Type == fillBarType::none;
    if (noBar) {
        gameObject().SetActive(false);
        if (Logo) Logo->SetActive(true);
        return;
    }
    if (Logo) Logo->SetActive(false);
    Anim(level->NextUnlock);
    if (PopUp) PopUp->SetActive(false);
}

void NextUnlock::getCurrentData(fillBarType type) {
    for (const barFillingType& d : Data) {
        if (d.Bar_Type == type) {
            currentData = d;
            return;
        }
    }
}

std::string NextUnlock::ItemTitle(fillBarType type) {
    switch (type) {
        case fillBarType::Basketball:
            return "Basketball";
        case fillBarType::CoinFlip:
            return "Coin flip";
        case fillBarType::Rullet:
            return "Roulette";
        case fillBarType::Dice:
            return "Dice";
        case fillBarType::Chess:
            return "Chess";
        default:
            return "";
    }
}

void NextUnlock::Anim(NextUnlockAdapter _adapter) {
    getCurrentData(_adapter.Bar_Type);
    SetText(ItemName, ItemTitle(currentData.Bar_Type));
    for (const Ref<Image>& icon : {BG_Icon, Main_Icon, Pop_Icon})
        if (icon) icon->sprite = currentData.Icon;
    StartRoutine(Fill(_adapter.MinMax.x, _adapter.MinMax.y), "Fill");
}

Routine NextUnlock::Fill(float from, float to) {
    float t = 0;
    while (t < 1) {
        t += Time::deltaTime() * kUnlockFillRate;
        float fill = math::Clamp01(math::Lerp(from, to, Behavior.Evaluate(t)));
        if (Main_Icon) {
            Main_Icon->SetFillAmount(fill);
            fill = Main_Icon->fillAmount();
        }
        SetText(Percent, std::to_string(int(fill * 100)) + "%");
        co_await NextFrame();
    }
    if (to == 1 && PopUp) PopUp->SetActive(true);
}

}  // namespace sr
