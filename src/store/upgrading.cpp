// The upgrade panel.
//
// - A level lives in the settings store under "Upgrade" + the upgrade's name
//   (default 1) and is read afresh on every use; it sets its price (level x
//   1000), its label and its effect (the entry's Steps, capped at the last).
// - At the highest level the card reads "MAX" and a press buys nothing (no
//   coins taken, no video asked for).
// - A purchase with coins takes the price and raises the level at once; with
//   the coins short it asks for a rewarded video and raises the level only
//   when the video pays, once per video (the rewarded-video flow spends its
//   callbacks).
// - After a level-up every entry re-checks its buttons against the new
//   balance; the card plays "lvlup" and its effect.
// - Content is checked at load: every upgrade has a name of its own, a known
//   effect, and steps that start at 0 and never fall.
// - The headless summary lists every upgrade's level.

#include "store/upgrading.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "ads/ads_manager.h"
#include "analytics/analytics.h"
#include "engine/anim/animator.h"
#include "engine/fx/particle_system.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/data/wallet.h"

namespace sr {

SR_COMPONENT(Upgrading);
SR_COMPONENT(LevelUpPop);

namespace {
constexpr int kPricePerLevel = 1000;

// The levels of the panel in the scene, for the headless summary line.
void Summarise(nlohmann::json& s) {
    Upgrading* panel = FindFirstObjectOfType<Upgrading>(true);
    if (!panel) return;
    nlohmann::json levels = nlohmann::json::object();
    for (const UpgradeThing& u : panel->UpgradeButtons) levels[u.Name] = u.currentLvl();
    s["upgrades"] = levels;
}

const WorldLocal<Ref<Upgrading>> g_panel;

// A step's value as a card shows it: whole numbers plain, others to a tenth.
std::string FormatNumber(float v) {
    if (v == std::floor(v) && std::abs(v) < 1e9f) return std::to_string(int64_t(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(v));
    return buf;
}

void CheckEffect(const UpgradeThing& u, LoadContext& ctx) {
    if (u.Effect.empty()) return;
    if (std::find(std::begin(kUpgradeEffects), std::end(kUpgradeEffects), u.Effect) ==
        std::end(kUpgradeEffects)) {
        PathScope field(ctx, "Effect");
        ctx.Fail("unknown effect \"" + u.Effect +
                 "\": expected \"WalkSpeed\", \"Payout\" or \"CustomerPay\"");
    }
    PathScope field(ctx, "Steps");
    if (u.Steps.empty()) ctx.Fail("an upgrade with an effect needs its steps, one per level");
    if (u.Steps[0] != 0)
        ctx.Fail("level 1 plays the game's own figures: the first step must be 0, got " +
                 FormatNumber(u.Steps[0]));
    for (size_t i = 1; i < u.Steps.size(); ++i)
        if (u.Steps[i] < u.Steps[i - 1]) {
            PathScope at(ctx, i);
            ctx.Fail("a level must not give less than the one before: " + FormatNumber(u.Steps[i]) +
                     " after " + FormatNumber(u.Steps[i - 1]));
        }
}

void CheckUpgrading(const Upgrading& u, LoadContext& ctx) {
    PathScope list(ctx, "UpgradeButtons");
    for (size_t i = 0; i < u.UpgradeButtons.size(); ++i) {
        PathScope entry(ctx, i);
        CheckEffect(u.UpgradeButtons[i], ctx);
        const std::string& name = u.UpgradeButtons[i].Name;
        PathScope field(ctx, "Name");
        if (name.empty())
            ctx.Fail("an upgrade needs a name: its level is kept under \"Upgrade\" + the name");
        for (size_t j = 0; j < i; ++j)
            if (u.UpgradeButtons[j].Name == name)
                ctx.Fail("the name \"" + name + "\" is already upgrade " + std::to_string(j) +
                         "'s: the two would share one level");
    }
}
SR_CONTENT_CHECK(Upgrading, CheckUpgrading);
}  // namespace

SR_SUMMARY_PROVIDER(&Summarise);

namespace {
// The effects in play: the scene's panel at its current levels, read afresh
// on every call (a level bought on the menu counts at once).
float PanelEffect(std::string_view effect) {
    Ref<Upgrading>& panelRef = g_panel.value();
    if (!panelRef) panelRef = FindFirstObjectOfType<Upgrading>(true);
    const Upgrading* panel = panelRef.get();
    if (!panel) return 0;
    float sum = 0;
    for (const UpgradeThing& u : panel->UpgradeButtons)
        if (u.Effect == effect) sum += u.EffectValue();
    return sum;
}
const bool g_provides = (SetUpgradeEffectSource(&PanelEffect), true);
}  // namespace

// ---- UpgradeThing ----------------------------------------------------------------

void UpgradeThing::Describe(TypeInfo<UpgradeThing>& t) {
    t.field("Name", &UpgradeThing::Name)
        .field("lvl", &UpgradeThing::lvl)
        .field("Coins", &UpgradeThing::Coins)
        .field("VideoBtn", &UpgradeThing::VideoBtn)
        .field("coinsBtn", &UpgradeThing::coinsBtn)
        .field("btn", &UpgradeThing::btn)
        .field("_Particles", &UpgradeThing::_Particles)
        .field("obj", &UpgradeThing::obj)
        .field("Effect", &UpgradeThing::Effect)
        .field("Steps", &UpgradeThing::Steps)
        .field("Card", &UpgradeThing::Card);
}

int UpgradeThing::currentLvl() const {
    const int stored = Settings::GetInt(Key(), 1);
    if (stored >= 1) return stored;
    Debug::LogWarning("settings: \"" + Key() + "\" holds " + std::to_string(stored) +
                      ", below the first level; it counts as level 1");
    return 1;
}

void UpgradeThing::currentLvl(int level) {
    Settings::SetInt(Key(), level);
}

int UpgradeThing::UpgradeForCoins() const {
    return CappedProduct(currentLvl(), kPricePerLevel);
}

int UpgradeThing::MaxLevel() const {
    return Steps.empty() ? INT_MAX : int(Steps.size());
}

float UpgradeThing::EffectAt(int level) const {
    if (Steps.empty()) return 0;
    return Steps[size_t(std::clamp(level, 1, int(Steps.size())) - 1)];
}

std::string UpgradeThing::EffectText(const std::string& effect, float value) {
    const std::string v = FormatNumber(value);
    if (effect == "WalkSpeed") return "+" + v + " % walk speed";
    if (effect == "Payout") return "+" + v + " % payout";
    if (effect == "CustomerPay") return "+" + v + " coins/customer";
    return {};
}

std::string UpgradeThing::CardText() const {
    if (Effect.empty()) return {};
    const int level = currentLvl();
    // Below the top level the card says what the next level brings: at
    // level 1 (the game's own figures) that alone, after it what is owned
    // and what buying makes of it; at the top, what is owned.
    if (level >= MaxLevel()) return EffectText(Effect, EffectAt(level));
    const std::string next = EffectText(Effect, EffectAt(level + 1));
    if (level <= 1) return "next " + next;
    return "+" + FormatNumber(EffectAt(level)) + " \xE2\x86\x92 " + next;
}

void UpgradeThing::BuyBtn(Upgrading* _obj) {
    obj = _obj;
    if (AtMax()) return;
    if (GameData::Coins() >= UpgradeForCoins()) {
        BuyWithCoins();
        return;
    }
    // The reward may come after the panel is gone (a scene load): it reaches
    // this entry through the panel, by index, only while the panel exists.
    Ref<Upgrading> panel(_obj);
    size_t index = 0;
    if (_obj)
        for (; index < _obj->UpgradeButtons.size(); ++index)
            if (&_obj->UpgradeButtons[index] == this) break;
    AdsManager::ShowRewardedAd(
        [panel, index] {
            if (Upgrading* p = panel.get(); p && index < p->UpgradeButtons.size())
                p->UpgradeButtons[index].BuyWithVideo();
        },
        nullptr);
}

void UpgradeThing::BuyWithCoins() {
    // The price and the new level are in one file (the settings): both move
    // or neither.
    if (!Wallet::Get().Spend("upgrade", UpgradeForCoins())) return;
    Upgrade();
    AnalyticsManager::SendAnalatics("Upgrade", Name, "Coins");
}

void UpgradeThing::BuyWithVideo() {
    Upgrade();
    AnalyticsManager::SendAnalatics("Upgrade", Name, "Video");
}

void UpgradeThing::Upgrade() {
    currentLvl(CappedSum(currentLvl(), 1));
    UpdateUI();
    if (Upgrading* panel = obj.get()) panel->Refresh();
    if (btn)
        if (Animator* anim = btn->GetComponent<Animator>()) anim->Play("lvlup", -1, 0);
    if (ParticleSystem* fx = _Particles.get()) {
        fx->gameObject().SetActive(true);
        fx->Play();
    }
}

void UpgradeThing::UpdateUI() {
    const int price = UpgradeForCoins();
    const bool max = AtMax();
    const bool short_ = !max && GameData::Coins() < price;
    SetActive(coinsBtn, !short_);
    SetActive(VideoBtn, short_);
    if (lvl) lvl->text = "Lvl." + std::to_string(std::min(currentLvl(), MaxLevel()));
    if (Coins) Coins->text = max ? "MAX" : std::to_string(price);
    if (Card) Card->text = CardText();
    ShowMaxOnButton(max);
}

void UpgradeThing::ShowMaxOnButton(bool max) {
    // At the top level the button is done: greyed, no longer pressable, and
    // "MAX" alone in its middle, without the coin that stands for a price.
    if (!coinsBtn) return;
    if (Button* b = coinsBtn->GetComponent<Button>()) b->interactable = !max;
    if (Transform* icon = coinsBtn->transform().Find("CoinIcon")) {
        icon->gameObject().SetActive(!max);
        RectTransform* price = Coins ? Coins->GetComponent<RectTransform>() : nullptr;
        if (!price) return;
        if (!priceX_) priceX_ = price->anchoredPosition.x;
        price->anchoredPosition.x = max ? 0 : *priceX_;
    }
}

// ---- Upgrading ---------------------------------------------------------------------

void Upgrading::Describe(TypeInfo<Upgrading>& t) {
    t.field("UpgradeButtons", &Upgrading::UpgradeButtons)
        .method("BuyBtn", &Upgrading::BuyBtn)
        .method("Refresh", &Upgrading::Refresh);
}

void Upgrading::OnEnable() {
    Refresh();
}

void Upgrading::BuyBtn(int Index) {
    if (Index < 0 || size_t(Index) >= UpgradeButtons.size()) {
        Debug::LogError("Upgrading on \"" + gameObject().Path() + "\": BuyBtn(" +
                        std::to_string(Index) + ") names no upgrade (there are " +
                        std::to_string(UpgradeButtons.size()) + "); the button is ignored");
        return;
    }
    UpgradeButtons[size_t(Index)].BuyBtn(this);
}

void Upgrading::Refresh() {
    for (UpgradeThing& u : UpgradeButtons) u.UpdateUI();
}

// ---- LevelUpPop --------------------------------------------------------------------

void LevelUpPop::Describe(TypeInfo<LevelUpPop>& t) {
    t.field("state", &LevelUpPop::state)
        .field("amount", &LevelUpPop::amount)
        .field("glow", &LevelUpPop::glow);
}

void LevelUpPop::Start() {
    rest_ = transform().localScale();
    SetActive(glow, false);
}

void LevelUpPop::Update() {
    Animator* anim = GetComponent<Animator>();
    const AnimatorStateInfo info =
        anim ? anim->GetCurrentAnimatorStateInfo(0) : AnimatorStateInfo{};
    const bool popping = info.IsName(state) && info.normalizedTime < 1;
    const float t = popping ? math::Clamp(info.normalizedTime, 0.0f, 1.0f) : 1.0f;
    transform().SetLocalScale(rest_ * (1 + amount * std::sin(t * 3.14159265f)));
    SetActive(glow, popping);
    if (popping && glow)
        if (Image* img = glow->GetComponent<Image>()) img->color.a = 1 - t;
}

}  // namespace sr
