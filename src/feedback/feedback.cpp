// Sound, particles and vibration.
//
// - Both managers are process-wide: the first one created becomes Instance
//   and is kept across scene loads; a later one destroys its own object and
//   leaves no trace: none of its sources ever plays.
// - A kind without a table entry is ignored. Sound switched off (SoundVolume
//   0) still starts the clip, at volume 0.
// - A particle entry cools down for 0.5 s of game time after each spawn; a
//   request meanwhile is dropped unless a later entry of the same kind is
//   ready. Non-looping effects are destroyed duration + 2 s after the spawn.
// - Vibration asks the platform's vibrator unless the player switched it off.

#include "feedback/feedback.h"

#include "engine/fx/particle_system.h"
#include "engine/ui/button.h"
#include "game/data/game_data.h"
#include "platform/platform.h"

namespace sr {

SR_COMPONENT(SoundManager);
SR_COMPONENT(SoundInstance);
SR_COMPONENT(ParticleManager);

namespace {
// The world's sound and particle managers.
const WorldLocal<Ref<SoundManager>> g_sound;
const WorldLocal<Ref<ParticleManager>> g_particles;

template <class T>
T* Located(const WorldLocal<Ref<T>>& slot) {
    if (!slot) slot = FindFirstObjectOfType<T>();
    return slot.get();
}

// Keeps the first manager of the run; a later copy removes its own object.
// It goes inactive first, from inside its own Awake: its children (the music's
// and the effects' sources) are then never enabled, so a copy never starts a
// sound of its own nor stops one on its way out.
template <class T>
bool BecomeInstance(T& self, const WorldLocal<Ref<T>>& slot) {
    if (slot && slot.get() != &self) {
        self.gameObject().SetActive(false);
        Destroy(&self.gameObject());
        return false;
    }
    slot = &self;
    DontDestroyOnLoad(self.gameObject());  // keeps the object's whole root
    return true;
}
}  // namespace

// ---- sound ----------------------------------------------------------------------------------

void SoundManager::Describe(TypeInfo<SoundManager>& t) {
    t.field("soundData", &SoundManager::soundData)
        .field("OneShotSound", &SoundManager::OneShotSound)
        .field("BgSound", &SoundManager::BgSound);
}

SoundManager* SoundManager::Instance() {
    return Located(g_sound);
}

void SoundManager::Awake() {
    BecomeInstance(*this, g_sound);
    if (BgSound) musicVolume_ = BgSound->volume;
    // The music starts with the game; a player who switched sound off hears none
    // of it from the first frame, not only once the settings panel is opened.
    if (g_sound.get() == this && BgSound && GameData::SoundVolume() != 1) BgSound->volume = 0;
}

void SoundManager::Play(SoundType type, float vol) {
    if (SoundManager* sound = Instance()) sound->PlayOnShot(type, vol);
}

namespace {
const AudioClipPtr* PickClip(const std::vector<SoundClass>& table, SoundType type) {
    for (const SoundClass& entry : table) {
        if (entry.Type != type) continue;
        if (entry.clip.empty()) return nullptr;
        return &entry.clip[size_t(Rand::Range(0, int(entry.clip.size())))];
    }
    return nullptr;
}
}  // namespace

void SoundManager::PlayOnShot(SoundType type, float vol) {
    const AudioClipPtr* clip = PickClip(soundData, type);
    if (!clip || !OneShotSound) return;
    OneShotSound->PlayOneShot(*clip, float(GameData::SoundVolume()) * vol);
}

void SoundManager::PlayBG(SoundType type, float vol) {
    const AudioClipPtr* clip = PickClip(soundData, type);
    if (!clip || !BgSound) return;
    if (BgSound->clip != *clip) BgSound->clip = *clip;
    BgSound->volume = float(GameData::SoundVolume()) * vol;
    BgSound->Play();
}

void SoundInstance::Describe(TypeInfo<SoundInstance>& t) {
    t.field("Sound", &SoundInstance::Sound)
        .field("volume", &SoundInstance::volume)
        .method("PlaySound", &SoundInstance::PlaySound);
}

void SoundInstance::PlaySound() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayOnShot(Sound, volume);
}

void SoundInstance::Start() {
    if (Button* button = GetComponent<Button>()) {
        Ref<SoundInstance> self = this;
        button->AddListener([self] {
            if (self) self->PlaySound();
        });
    }
}

void SoundInstance::OnEnable() {
    if (!GetComponent<Button>()) PlaySound();
}

// ---- particles ------------------------------------------------------------------------------

void ParticleManager::Describe(TypeInfo<ParticleManager>& t) {
    t.field("particleData", &ParticleManager::particleData)
        .field("tempParticle", &ParticleManager::tempParticle);
}

ParticleManager* ParticleManager::Instance() {
    return Located(g_particles);
}

void ParticleManager::Awake() {
    BecomeInstance(*this, g_particles);
}

void ParticleManager::OnDisable() {
    // The cool-down routines stop with the object; nothing may stay locked.
    for (ParticleClass& entry : particleData) entry.canSpawn = true;
}

GameObject* ParticleManager::spawnParticles(ParticleType type, Vec3 Pos, Vec3 rot,
                                            Transform* parent) {
    size_t index = particleData.size();
    for (size_t i = 0; i < particleData.size(); ++i)
        if (particleData[i].Type == type && particleData[i].canSpawn) {
            index = i;
            break;
        }
    if (index == particleData.size()) return nullptr;
    ParticleClass& entry = particleData[index];
    if (entry.Particles.empty()) return nullptr;
    const Ref<GameObject>& source =
        entry.Particles[size_t(Rand::Range(0, int(entry.Particles.size())))];
    if (!source) return nullptr;

    GameObject& copy = Instantiate(*source, &transform());
    if (parent) copy.transform().SetParent(parent, false);
    if (Pos != Vec3(0, 0, 0)) copy.transform().SetPosition(Pos);
    if (rot != Vec3(0, 0, 0)) copy.transform().SetRotation(math::Euler(rot));
    copy.SetActive(true);
    ParticleSystem* system = copy.GetComponentInChildren<ParticleSystem>(true);
    tempParticle = system;
    if (system) {
        system->Play(false);
        if (!system->looping) Destroy(&copy, system->duration + 2);
    }
    entry.canSpawn = false;
    StartRoutine(CoolDown(index));
    return &copy;
}

Routine ParticleManager::CoolDown(size_t entry) {
    co_await WaitForSeconds(0.5f);
    if (entry < particleData.size()) particleData[entry].canSpawn = true;
}

// ---- vibration ------------------------------------------------------------------------------

namespace Vibration {
void Vibrate(int milliseconds) {
    if (GameData::Vibration() == 0) return;
    Platform::Get().vibrator().Vibrate(milliseconds);
}
void Cancel() {
    Platform::Get().vibrator().Cancel();
}
}  // namespace Vibration

// ---- content checks ---------------------------------------------------------------

namespace {

// The sound and particle managers need a table, and every entry of it at
// least one variant to pick from.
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

SR_CONTENT_CHECK(SoundManager, CheckSoundManager);
SR_CONTENT_CHECK(ParticleManager, CheckParticleManager);

}  // namespace sr
