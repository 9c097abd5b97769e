// Upgrade effects, as the game reads them.

#include "game/data/upgrade_effects.h"

namespace sr {

namespace {
UpgradeEffectSource g_source = nullptr;
}

void SetUpgradeEffectSource(UpgradeEffectSource source) {
    g_source = source;
}

float UpgradeEffect(std::string_view effect) {
    return g_source ? g_source(effect) : 0.0f;
}

float WalkSpeedFactor() {
    return 1 + UpgradeEffect("WalkSpeed") / 100;
}

}  // namespace sr
