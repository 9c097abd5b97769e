#pragma once
// The upgrade panel of the main menu: a row of upgrades, each with a level
// bought with coins (level x 1000) or, when the balance is short, by watching
// a rewarded video. Each level carries an effect on play, set in content:
// the store player's walking speed and the supplier's refill, the level's
// payout, or what a customer pays (see UpgradeEffect).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "game/data/upgrade_effects.h"

namespace sr {

class Text;
class ParticleSystem;
class Upgrading;

// One upgrade of the panel (a plain record of the panel's list).
struct UpgradeThing {
    std::string Name;                // part of the settings key ("Upgrade" + Name) and of the event
    Ref<Text> lvl;                   // "Lvl." + level
    Ref<Text> Coins;                 // the coin price
    Ref<GameObject> VideoBtn;        // shown while the coins are short
    Ref<GameObject> coinsBtn;        // shown while the coins suffice
    Ref<GameObject> btn;             // may carry an Animator with the state "lvlup"
    Ref<ParticleSystem> _Particles;  // played on each level-up (optional)
    Ref<Upgrading> obj;              // the panel of the last purchase attempt
    // What the levels change: "WalkSpeed" (percent on the store player's walk
    // and the supplier's refill), "Payout" (percent on the cash carried across
    // the finish) or "CustomerPay" (coins on each customer's payment); empty
    // for none.
    std::string Effect;
    // The effect at each level, level 1 first (0: the game's base figures);
    // the last entry is the highest level there is.
    std::vector<float> Steps;
    Ref<Text> Card;  // shows the current effect ("+10 % walk speed")

    // The settings key of this upgrade's level.
    std::string Key() const { return "Upgrade" + Name; }
    // The stored level, 1 when none is stored; a stored level below 1 (a
    // damaged settings file) counts as 1.
    int currentLvl() const;
    void currentLvl(int level);
    // The coin price of the next level: currentLvl x 1000 (capped).
    int UpgradeForCoins() const;
    // The highest level (the number of Steps; no cap without Steps).
    int MaxLevel() const;
    bool AtMax() const { return currentLvl() >= MaxLevel(); }
    // The effect of the current level (capped at the highest).
    float EffectValue() const { return EffectAt(currentLvl()); }
    float EffectAt(int level) const;
    // The card's text for an effect value: "+10 % walk speed".
    static std::string EffectText(const std::string& effect, float value);
    // What the card shows: the current effect, or on level 1 (which plays
    // the base figures) what the first purchase brings: "next +10 % payout".
    std::string CardText() const;

    void BuyBtn(Upgrading* _obj);
    void BuyWithCoins();
    void BuyWithVideo();
    void Upgrade();
    void UpdateUI();

    static void Describe(TypeInfo<UpgradeThing>& t);

private:
    void ShowMaxOnButton(bool max);
    std::optional<float> priceX_;  // the price's place beside the coin, as laid out
};

class Upgrading : public Behaviour {
public:
    std::vector<UpgradeThing> UpgradeButtons;

    // Bound to the buy buttons with the entry's index; an index outside the
    // list is refused with a message.
    void BuyBtn(int Index);
    void Refresh();

    static void Describe(TypeInfo<Upgrading>& t);

protected:
    void OnEnable() override;
};

// The level-up pop of an upgrade's card: while the Animator on the same
// object plays `state`, the object's scale swells by up to `amount` and
// settles back (the shape of a sine half wave over the state's clip), and
// `glow` (optional) shows behind it, fading out.
class LevelUpPop : public Behaviour {
public:
    std::string state = "lvlup";
    float amount = 0.18f;
    Ref<GameObject> glow;

    static void Describe(TypeInfo<LevelUpPop>& t);

protected:
    void Start() override;
    void Update() override;

private:
    Vec3 rest_{1, 1, 1};
};

}  // namespace sr
