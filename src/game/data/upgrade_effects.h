#pragma once
// What the menu's upgrades do in play, for whatever plays it (the runner's
// finish, the store's walking, the counter): the summed effect of every
// upgrade with a given effect at its current level. The upgrade panel
// (store/upgrading) provides the figures; without one every effect is 0
// and the game plays its base figures.

#include <string_view>

namespace sr {

// The effect names the content may use, and what a step's value means:
// "WalkSpeed" (percent on the store player's walking and the supplier's
// refill), "Payout" (percent on the cash carried across the finish) and
// "CustomerPay" (coins on each customer's payment).
inline constexpr std::string_view kUpgradeEffects[] = {"WalkSpeed", "Payout", "CustomerPay"};

float UpgradeEffect(std::string_view effect);
// A walking or refilling rate with the "WalkSpeed" upgrades: 1 + percent / 100.
float WalkSpeedFactor();

// Where UpgradeEffect reads from (set once by the upgrade panel's code).
using UpgradeEffectSource = float (*)(std::string_view effect);
void SetUpgradeEffectSource(UpgradeEffectSource source);

}  // namespace sr
