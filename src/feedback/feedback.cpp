// Sound, particles and vibration (placeholder bodies).

#include "feedback/feedback.h"

namespace sr {

SR_COMPONENT(SoundManager);
SR_COMPONENT(ParticleManager);

SoundManager* SoundManager::Instance() { return FindFirstObjectOfType<SoundManager>(); }
void SoundManager::PlayOnShot(SoundType, float) {}
void SoundManager::PlayBG(SoundType, float) {}
AudioSource* SoundManager::BgSound() const { return nullptr; }
AudioSource* SoundManager::OneShotSound() const { return nullptr; }
void SoundManager::Describe(TypeInfo<SoundManager>&) {}

ParticleManager* ParticleManager::Instance() { return FindFirstObjectOfType<ParticleManager>(); }
GameObject* ParticleManager::spawnParticles(ParticleType, Vec3, Vec3, Transform*) { return nullptr; }
void ParticleManager::Describe(TypeInfo<ParticleManager>&) {}

namespace Vibration {
void Vibrate(int) {}
void Cancel() {}
}  // namespace Vibration

}  // namespace sr
