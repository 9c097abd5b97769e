// Particle simulation.
//
// - A step ages and moves the living particles first, then emits what the
//   cycle owes for the step (bursts whose time falls in it, and the rate), so
//   new particles start at age 0.
// - Looping systems wrap their cycle and fire their bursts again; others stop
//   emitting at `duration` and stop playing when their last particle dies.
// - Shapes emit along the object's local +z (cone, hemisphere), or outward.

#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/transform.h"

namespace sr {

// Reads and writes number ranges, and runs particle systems from start to last particle. An
// enabled system registers with the service, whose Animate calls Simulate on each one; Simulate
// hands the emitting part of the step to EmitOver, which asks Spawn for particles. PlaySelf resets
// the cycle clock, the fractional emission and the delay that Simulate then advances. Two flags
// steer this: emitting_ allows new particles from the cycle, while playing_ stays set until a
// system that does not loop has also lost its last particle.
void Codec<FloatRange>::read(const Json& j, FloatRange& v, LoadContext& ctx) {
    if (j.is_number()) {
        v = FloatRange(j.get<float>());
        return;
    }
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        ctx.Expected("a number or a range [min, max]", j);
    float a = j[0].get<float>(), b = j[1].get<float>();
    if (b < a) ctx.Expected("a range [min, max] with min <= max", j);
    v = FloatRange(a, b);
}

Json Codec<FloatRange>::write(const FloatRange& v) {
    // Equal ends are written as the bare number that read also accepts, so a range of 2 to 2
    // becomes 2.
    if (v.min == v.max) return JsonFloat(v.min);
    return Json::array({JsonFloat(v.min), JsonFloat(v.max)});
}

void ParticleSystem::Describe(TypeInfo<ParticleSystem>& type) {
    type.field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startDelay", &ParticleSystem::startDelay)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("shape", &ParticleSystem::shape)
        .field("radius", &ParticleSystem::radius)
        .field("angle", &ParticleSystem::angle)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .field("texture", &ParticleSystem::texture)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .method("Play", &ParticleSystem::PlayAll)
        .method("Stop", &ParticleSystem::StopAll);
}
SR_COMPONENT(ParticleSystem);

namespace {
ParticleService* ServiceOf(const Component& c) {
    World* w = c.gameObject().world();
    return w ? &w->Service<ParticleService>() : nullptr;
}
// Shortest cycle. With a duration of 0 the loop in EmitOver would take segments of no length and
// never finish.
constexpr float kMinCycle = 0.01f;
}  // namespace

// Seeds on first use. A nonzero randomSeed gives a repeatable sequence; 0 takes the next seed from
// the service, or stays 0 when the object has no world.
Random& ParticleSystem::rng() {
    if (!seeded_) {
        uint64_t seed = uint32_t(randomSeed);
        if (randomSeed == 0)
            if (ParticleService* s = ServiceOf(*this)) seed = s->NextSeed();
        random_.Seed(seed);
        seeded_ = true;
    }
    return random_;
}

// ---- control -----------------------------------------------------------------------------

void ParticleSystem::PlaySelf() {
    if (!isActiveAndEnabled()) return;
    // Both flags are needed: a system past its duration that only waits for its last particles
    // starts a new cycle here, and keeps those particles.
    if (playing_ && emitting_) return;  // already running: carries on
    playing_ = emitting_ = true;
    time_ = 0;
    rateCarry_ = 0;
    delayLeft_ = startDelay;
    if (ParticleService* s = ServiceOf(*this)) {
        World* w = gameObject().world();
        if (w && w->options().keepRecordsInMemory)
            s->Record({w->clock().time, this, gameObject().Path(), texture, playWithChildren_});
    }
}

void ParticleSystem::Play(bool withChildren) {
    // Set before PlaySelf, which copies it into the play record.
    playWithChildren_ = withChildren;
    PlaySelf();
    if (!withChildren) return;
    for (ParticleSystem* c : gameObject().GetComponentsInChildren<ParticleSystem>())
        if (c != this) {
            c->playWithChildren_ = true;
            c->PlaySelf();
        }
}

void ParticleSystem::Stop(bool withChildren) {
    // Living particles stay: Simulate ages and moves them before it looks at playing_, so they
    // fade out by themselves.
    auto stop = [](ParticleSystem& s) { s.playing_ = s.emitting_ = false; };
    stop(*this);
    if (withChildren)
        for (ParticleSystem* c : gameObject().GetComponentsInChildren<ParticleSystem>(true))
            stop(*c);
}

// Drops the particles but leaves the flags alone, so a playing system goes on emitting.
void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : gameObject().GetComponentsInChildren<ParticleSystem>(true))
            c->particles_.clear();
}

void ParticleSystem::OnEnable() {
    if (ParticleService* s = ServiceOf(*this)) s->Add(*this);
    if (playOnAwake) {
        playWithChildren_ = false;
        PlaySelf();
    }
}

void ParticleSystem::OnDisable() {
    if (ParticleService* s = ServiceOf(*this)) s->Remove(*this);
    playing_ = emitting_ = false;
    particles_.clear();
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position
                                                   : transform().TransformPoint(p.position);
}

// ---- emission -----------------------------------------------------------------------------

void ParticleSystem::Emit(int count) {
    Spawn(count);
}

void ParticleSystem::Spawn(int count) {
    // Particles beyond the free room are dropped, not kept for later: with a maximum of 100 and 95
    // alive, a request for 10 makes 5.
    count = std::min(count, std::max(0, maxParticles - int(particles_.size())));
    if (count <= 0) return;
    Random& r = rng();
    const float rad = std::max(0.0f, radius);
    for (int i = 0; i < count; ++i) {
        Vec3 pos{0, 0, 0}, dir{0, 0, 1};
        auto randomDir = [&] {
            // Picking z and the angle evenly spreads directions evenly over the sphere, without
            // crowding at the poles. The max keeps rounding from giving sqrt a negative number.
            float z = r.Range(-1.0f, 1.0f), a = r.Range(0.0f, 6.2831853f);
            float s = std::sqrt(std::max(0.0f, 1 - z * z));
            return Vec3(s * std::cos(a), s * std::sin(a), z);
        };
        switch (shape) {
            case ParticleShape::Point:
                break;
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere:
                dir = randomDir();
                if (shape == ParticleShape::Hemisphere) dir.z = std::abs(dir.z);
                // The cube root fills the ball evenly by volume: a draw of 0.125 lands at half the
                // radius, which encloses an eighth of the volume.
                pos = dir * rad * std::cbrt(r.Value());
                break;
            case ParticleShape::Cone: {
                // The square root does the same for a disk's area: a draw of 0.25 lands at half
                // the radius.
                float a = r.Range(0.0f, 6.2831853f), d = std::sqrt(r.Value());
                Vec2 disk(std::cos(a) * d, std::sin(a) * d);
                pos = Vec3(disk * rad, 0);
                float tilt = glm::radians(math::Clamp(angle, 0.0f, 90.0f));
                // The tilt grows from the axis to the rim. At an angle of 30, a particle at the
                // centre goes straight along z, one halfway out leans about 16 degrees and one on
                // the rim the full 30.
                dir = glm::normalize(Vec3(disk * std::sin(tilt), std::cos(tilt)));
                break;
            }
            case ParticleShape::Circle: {
                float a = r.Range(0.0f, 6.2831853f);
                dir = Vec3(std::cos(a), std::sin(a), 0);
                pos = dir * rad * std::sqrt(r.Value());
                break;
            }
        }
        Particle p;
        Vec3 vel = dir * startSpeed.Sample(r);
        // World particles are converted once, at birth, and no longer follow the object; local
        // ones are converted in WorldPosition each time they are asked for.
        if (simulationSpace == ParticleSpace::World) {
            p.position = transform().TransformPoint(pos);
            p.velocity = transform().TransformDirection(vel);
        } else {
            p.position = pos;
            p.velocity = vel;
        }
        // Simulate divides by the lifetime, so it must stay above 0.
        p.lifetime = std::max(0.001f, startLifetime.Sample(r));
        p.startSize = p.size = startSize.Sample(r);
        p.startColor = p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::EmitOver(float from, float to) {
    auto emitRange = [&](float a, float b) {
        // The range includes its start but not its end, so a burst on the border of two steps
        // fires once. A burst at 0 fires in the first step, and one exactly at the cycle's end
        // does not fire.
        for (const ParticleBurst& burst : bursts)
            if (burst.time >= a && burst.time < b) Spawn(burst.count);
        // Carries the fraction between steps. At a rate of 10 and steps of 0.016, each adds 0.16;
        // the seventh reaches 1.12, emits one particle and keeps 0.12.
        rateCarry_ += std::max(0.0f, rateOverTime) * (b - a);
        int n = int(std::floor(rateCarry_));
        rateCarry_ -= float(n);
        Spawn(n);
    };
    const float cycle = std::max(kMinCycle, duration);
    if (!looping) {
        float b = std::min(to, cycle);
        if (b > from) emitRange(from, b);
        return;
    }
    float t = from, left = to - from;
    while (left > 0) {
        // Cuts the step at the cycle's end. With a cycle of 1, going from 0.9 to 1.25 covers 0.9
        // to 1 and then 0 to 0.25, so early bursts fire again.
        float seg = std::min(left, cycle - t);
        emitRange(t, t + seg);
        t += seg;
        left -= seg;
        if (t >= cycle) t = 0;
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move.
    Vec3 g(0, -9.81f * gravityModifier, 0);
    // Local velocities are in the object's frame, so world down is turned into it; otherwise a
    // tilted object would pull its particles sideways.
    if (simulationSpace == ParticleSpace::Local) g = glm::inverse(transform().rotation()) * g;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float life = math::Clamp01(p.age / p.lifetime);
        // Size and colour are worked out from the start values every step, so the curve's factor
        // does not compound.
        p.size =
            p.startSize * (sizeOverLifetime.keys.empty() ? 1.0f : sizeOverLifetime.Evaluate(life));
        if (!colorOverLifetime.colorKeys.empty() || !colorOverLifetime.alphaKeys.empty()) {
            Color c = colorOverLifetime.Evaluate(life);
            p.color = {p.startColor.r * c.r, p.startColor.g * c.g, p.startColor.b * c.b,
                       p.startColor.a * c.a};
        }
    }
    // Removing the dead before emitting frees their room under maxParticles for this same step.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!playing_) return;

    // Emit.
    float step = dt;
    if (delayLeft_ > 0) {
        delayLeft_ -= step;
        if (delayLeft_ > 0) return;
        // Only the time past the delay counts for the cycle: with 0.05 left and a step of 0.08, it
        // advances 0.03.
        step = -delayLeft_;
        delayLeft_ = 0;
    }
    const float cycle = std::max(kMinCycle, duration);
    if (emitting_) EmitOver(time_, time_ + step);
    time_ += step;
    if (looping) {
        time_ = std::fmod(time_, cycle);
    } else if (time_ >= cycle) {
        time_ = cycle;
        emitting_ = false;
        // Runs again on every later step, since time_ is held at the cycle's end, until no
        // particle is left.
        if (particles_.empty()) playing_ = false;
    }
}

// ---- the service --------------------------------------------------------------------------

void ParticleService::Add(ParticleSystem& s) {
    systems_.push_back(&s);
}

void ParticleService::Remove(ParticleSystem& s) {
    auto it = std::find(systems_.begin(), systems_.end(), &s);
    if (it == systems_.end()) return;
    // Erasing during Animate's walk would shift the later systems and make it skip one, so the
    // slot is emptied and closed up afterwards.
    if (walking_) {
        *it = nullptr;
        removed_ = true;
    } else {
        systems_.erase(it);
    }
}

void ParticleService::Animate(float dt) {
    walking_ = true;
    // The count is taken first, so a system added during the walk waits for the next call.
    // Indexing stays valid even if that addition reallocates the vector.
    const size_t n = systems_.size();
    for (size_t i = 0; i < n; ++i)
        if (ParticleSystem* s = systems_[i]) s->Simulate(dt);
    walking_ = false;
    if (removed_) {
        systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
        removed_ = false;
    }
}

}  // namespace sr
