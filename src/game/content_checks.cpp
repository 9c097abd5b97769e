// Checks of designer-set values that the game cannot run without, made when
// a content file loads (see SR_CONTENT_CHECK): a mistake stops the load with
// the file, the JSON path and what to fix, instead of a crash mid-level.
//
// - The level hub needs at least one level, and every entry must name one.
// (The cash stack checks its own Ratio, rows and col where it is defined.)
// - The character's track half-width divides its steering limits: above 0
//   (for a character that steers at all).
// - The sound and particle managers need a table, and every entry of it at
//   least one variant to pick from.

#include <cstdio>
#include <string>

#include "feedback/feedback.h"
#include "game/game_manager.h"
#include "game/level_properties.h"
#include "runner/player_movement.h"

namespace sr {
namespace {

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

void CheckPlayerMovement(const PlayerMovement& player, LoadContext& ctx) {
    if (!player.enabled() || player.RampWidth > 0) return;  // a switched-off one never steers
    PathScope s(ctx, "RampWidth");
    char got[32];
    std::snprintf(got, sizeof got, "%g", double(player.RampWidth));
    ctx.Fail(std::string("RampWidth (half the track's usable width) must be above 0, got ") + got);
}

void CheckSoundManager(const SoundManager& sound, LoadContext& ctx) {
    PathScope s(ctx, "soundData");
    if (sound.soundData.empty())
        ctx.Fail("the sound table is missing: list a {\"Type\": ..., \"clip\": [...]} per sound");
    for (size_t i = 0; i < sound.soundData.size(); ++i)
        if (sound.soundData[i].clip.empty()) {
            PathScope s2(ctx, i);
            PathScope s3(ctx, "clip");
            ctx.Fail(std::string("no clip for ") + EnumName(sound.soundData[i].Type) +
                     ": list at least one clip name");
        }
}

void CheckParticleManager(const ParticleManager& fx, LoadContext& ctx) {
    PathScope s(ctx, "particleData");
    if (fx.particleData.empty())
        ctx.Fail(
            "the particle table is missing: list a {\"Type\": ..., \"Particles\": [...]} per "
            "effect");
    for (size_t i = 0; i < fx.particleData.size(); ++i) {
        const ParticleClass& entry = fx.particleData[i];
        PathScope s2(ctx, i);
        PathScope s3(ctx, "Particles");
        if (entry.Particles.empty())
            ctx.Fail(std::string("no effect template for ") + EnumName(entry.Type) +
                     ": list at least one {\"template\": ...}");
        for (size_t k = 0; k < entry.Particles.size(); ++k)
            if (!entry.Particles[k]) {
                PathScope s4(ctx, k);
                ctx.Fail("names no effect template");
            }
    }
}

}  // namespace

SR_CONTENT_CHECK(GameManager, CheckGameManager);
SR_CONTENT_CHECK(PlayerMovement, CheckPlayerMovement);
SR_CONTENT_CHECK(SoundManager, CheckSoundManager);
SR_CONTENT_CHECK(ParticleManager, CheckParticleManager);

}  // namespace sr
