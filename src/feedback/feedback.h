#pragma once
// Sound, particles and vibration: the kinds every subsystem asks for, the two
// process-wide managers, and vibration that stays silent while the player has
// switched it off.

#include <vector>

#include "engine/audio/audio.h"
#include "engine/engine.h"

namespace sr {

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
SR_ENUM_NAMES(SoundType, "OnClick", "BG", "PickGoodObj", "PickBadObj", "PickGem", "Fall",
              "Complete", "Fail", "CoinAddition", "Kiss", "cheering", "FinishVoiceOver",
              "GlassBreak");

enum class ParticleType : int {
    dollerBlast = 0,
    dollerDirBlast = 1,
    HappyEmoji = 2,
    SadEmoji = 3,
    NormalEmoji = 4,
    heart = 5,
    MagicEffect = 6
};
SR_ENUM_NAMES(ParticleType, "dollerBlast", "dollerDirBlast", "HappyEmoji", "SadEmoji",
              "NormalEmoji", "heart", "MagicEffect");

// One sound by kind: its clip variants, one picked at random per play.
struct SoundClass {
    SoundType Type = SoundType::OnClick;
    std::vector<AudioClipPtr> clip;
    static void Describe(TypeInfo<SoundClass>& t) {
        t.field("Type", &SoundClass::Type).field("clip", &SoundClass::clip);
    }
};

// Plays one-shot effects and the music by kind, at the player's sound setting.
// The first one created serves every later scene; later copies destroy their
// own object.
class SoundManager : public Behaviour {
public:
    std::vector<SoundClass> soundData;
    Ref<AudioSource> OneShotSound;  // effects
    Ref<AudioSource> BgSound;       // music

    static SoundManager* Instance();
    // One variant of the type, once, at GameData::SoundVolume() x vol (none: nothing).
    void PlayOnShot(SoundType type, float vol);
    // One variant of the type as music on BgSound, from its start.
    void PlayBG(SoundType type, float vol);
    // The music's volume as the designer set it on BgSound: what the sound
    // switch turns it back up to.
    float MusicVolume() const { return musicVolume_; }
    // PlayOnShot on the instance, if there is one.
    static void Play(SoundType type, float vol = 1);
    static void Describe(TypeInfo<SoundManager>& t);

protected:
    void Awake() override;

private:
    float musicVolume_ = 1;
};

// Plays its sound when its button is pressed or, without a button, whenever
// its object is activated.
class SoundInstance : public Behaviour {
public:
    SoundType Sound = SoundType::OnClick;
    float volume = 1;

    void PlaySound();
    static void Describe(TypeInfo<SoundInstance>& t);

protected:
    void Start() override;
    void OnEnable() override;
};

// One particle effect by kind: its template variants and its cool-down flag.
struct ParticleClass {
    ParticleType Type = ParticleType::dollerBlast;
    std::vector<Ref<GameObject>> Particles;
    bool canSpawn = true;  // false for 0.5 s after each spawn
    static void Describe(TypeInfo<ParticleClass>& t) {
        t.field("Type", &ParticleClass::Type)
            .field("Particles", &ParticleClass::Particles)
            .field("canSpawn", &ParticleClass::canSpawn);
    }
};

// Spawns particle effects by kind. Survives scene loads like SoundManager.
class ParticleManager : public Behaviour {
public:
    std::vector<ParticleClass> particleData;
    Ref<ParticleSystem> tempParticle;  // the system started last

    static ParticleManager* Instance();
    // Spawns one effect of the type; none while the entry cools down (0.5 s).
    // A zero Pos or rot keeps the template's own placement.
    GameObject* spawnParticles(ParticleType type, Vec3 Pos, Vec3 rot, Transform* parent);
    static void Describe(TypeInfo<ParticleManager>& t);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Routine CoolDown(size_t entry);
};

// The vibration facility.
namespace Vibration {
void Vibrate(int milliseconds);  // nothing while GameData::Vibration() is 0
void Cancel();
}  // namespace Vibration

}  // namespace sr
