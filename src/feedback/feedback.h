#pragma once
// Sound, particles and vibration: the kinds every subsystem asks for, the two
// process-wide managers, and vibration that stays silent while the player has
// switched it off.

#include <vector>

#include "engine/engine.h"

namespace sr {

class AudioSource;
class AudioClip;
class ParticleSystem;

enum class SoundType : int {
    OnClick = 0,
    BG = 1,
    PickGoodObj = 2,
    PickBadObj = 3,
    PickGem = 4,
    Fall = 5,
    Complete = 6,
    Fail = 7,
    CoinAddition = 8,
    Kiss = 9,
    cheering = 10,
    FinishVoiceOver = 11,
    GlassBreak = 12
};
SR_ENUM_NAMES(SoundType, "OnClick", "BG", "PickGoodObj", "PickBadObj", "PickGem", "Fall", "Complete",
              "Fail", "CoinAddition", "Kiss", "cheering", "FinishVoiceOver", "GlassBreak");

enum class ParticleType : int {
    dollerBlast = 0,
    dollerDirBlast = 1,
    HappyEmoji = 2,
    SadEmoji = 3,
    NormalEmoji = 4,
    heart = 5,
    MagicEffect = 6
};
SR_ENUM_NAMES(ParticleType, "dollerBlast", "dollerDirBlast", "HappyEmoji", "SadEmoji", "NormalEmoji",
              "heart", "MagicEffect");

class SoundManager : public Behaviour {
public:
    static SoundManager* Instance();
    // soundData, OneShotSound, BgSound: see the implementation's Describe.
    void PlayOnShot(SoundType type, float vol);
    void PlayBG(SoundType type, float vol);
    AudioSource* BgSound() const;
    AudioSource* OneShotSound() const;
    static void Describe(TypeInfo<SoundManager>& t);
};

class ParticleManager : public Behaviour {
public:
    static ParticleManager* Instance();
    // Spawns one effect of the type; none while the entry cools down (0.5 s).
    GameObject* spawnParticles(ParticleType type, Vec3 Pos, Vec3 rot, Transform* parent);
    static void Describe(TypeInfo<ParticleManager>& t);
};

// The vibration facility.
namespace Vibration {
void Vibrate(int milliseconds);  // nothing while GameData::Vibration() is 0
void Cancel();
}  // namespace Vibration

}  // namespace sr
