#pragma once
// Particle systems: billboards the window draws with a named sprite
// ("dollar", "heart", "emoji_happy", ...), simulated here on game time.
//
// - Play() starts the system (and its child systems unless told otherwise);
//   it emits its bursts and its rate for `duration` seconds, again and again
//   when looping. A non-looping system stops playing once its duration is
//   over and its last particle has died (at most duration + the longest
//   lifetime after the start).
// - Stop() stops emitting; the particles alive live out their lifetime.
// - Particles step at frame order step 6 with the scaled frame time. Each
//   system draws from its own seeded generator, so effects never change the
//   game's random numbers.
// - Enabling a system with playOnAwake plays it; disabling it stops and clears it.
// - The ParticleService records every Play for tests (when the world keeps its
//   records, WorldOptions::keepRecordsInMemory).

#include <vector>

#include "engine/random.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

// A number or a random choice between two: content gives 2 or [1, 3].
struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float a, float b) : min(a), max(b) {}
    float Sample(Random& r) const { return min == max ? min : r.Range(min, max); }
};

template <>
struct Codec<FloatRange> {
    static void read(const Json& j, FloatRange& v, LoadContext& ctx);
    static void copy(FloatRange& d, const FloatRange& s, CloneContext&) { d = s; }
    static Json write(const FloatRange& v);
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    static void Describe(TypeInfo<ParticleBurst>& type) {
        type.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
    }
};

enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Circle };
SR_ENUM_NAMES(ParticleShape, "Point", "Sphere", "Hemisphere", "Cone", "Circle");
enum class ParticleSpace { Local, World };
SR_ENUM_NAMES(ParticleSpace, "Local", "World");

struct Particle {
    Vec3 position{0, 0, 0};  // in the system's simulation space
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    Color startColor;
    float size = 1;  // after sizeOverLifetime
    Color color;     // after colorOverLifetime
};

class ParticleSystem : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    FloatRange startLifetime{5};
    FloatRange startSpeed{5};
    FloatRange startSize{1};
    Color startColor;
    float gravityModifier = 0;  // times 9.81 down
    int maxParticles = 1000;
    float rateOverTime = 10;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;  // of the emitting shape
    float angle = 25;  // of the cone, degrees
    ParticleSpace simulationSpace = ParticleSpace::Local;
    AnimationCurve sizeOverLifetime;  // no keys: constant size
    Gradient colorOverLifetime;       // no keys: constant colour
    std::string texture = "default";  // sprite the window draws each particle with
    int randomSeed = 0;               // 0: taken from the object's creation order

    static void Describe(TypeInfo<ParticleSystem>& type);

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void PlayAll() { Play(true); }  // for content events
    void StopAll() { Stop(true); }
    // Removes every particle at once.
    void Clear(bool withChildren = true);
    // Emits particles at once (also when not playing).
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    float time() const { return time_; }  // seconds into the current cycle
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    Vec3 WorldPosition(const Particle& p) const;

    // Engine use (ParticleService).
    void Simulate(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlaySelf();
    void Spawn(int count);
    void EmitOver(float from, float to);
    Random& rng();

    std::vector<Particle> particles_;
    Random random_;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;  // seconds into the cycle (after the delay)
    float delayLeft_ = 0;
    float rateCarry_ = 0;           // fraction of a particle owed by the rate
    bool playWithChildren_ = true;  // of the last Play, for the record
};

struct ParticlePlay {
    double time = 0;  // game seconds
    Ref<ParticleSystem> system;
    std::string path;  // the object's path, kept after it is gone
    std::string texture;
    bool withChildren = true;
};

class ParticleService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Particles;
    void Animate(float dt) override;

    // Every Play so far, when the world keeps its records
    // (WorldOptions::keepRecordsInMemory).
    const std::vector<ParticlePlay>& plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    // Enabled systems in the order they were enabled.
    const std::vector<ParticleSystem*>& systems() const { return systems_; }

private:
    // Systems join and leave as they are enabled, and record what they play.
    friend class ParticleSystem;
    void Record(ParticlePlay p) { plays_.push_back(std::move(p)); }
    void Add(ParticleSystem& s);
    void Remove(ParticleSystem& s);
    uint32_t NextSeed() { return ++seedCounter_; }

    std::vector<ParticleSystem*> systems_;  // null: removed during a pass
    std::vector<ParticlePlay> plays_;
    bool walking_ = false;
    bool removed_ = false;
    uint32_t seedCounter_ = 0;
};

}  // namespace sr
