// Particles: a non-looping system stopping after its duration and the last
// particle's life, looping, children, motion, and the record of plays.

#include <gtest/gtest.h>

#include "engine/fx/particle_system.h"
#include "engine/services_fixture.h"

namespace sr {
namespace {

// Checks when a particle system emits, plays and dies, how its particles move, and how it is read
// from scene content. Tests take a stopped, empty, non-looping system from MakeSystem, change the
// few settings that matter, start it and advance the world by frames or seconds. The times rest on
// the defaults given there: 1 s of emission and a particle life of 0.5 s. The particle service
// supplies a record of plays, which shows what was started and in what order.
class ParticleTest : public test::ServicesTest {
protected:
    ParticleSystem& MakeSystem(const std::string& name = "Blast", Transform* parent = nullptr) {
        GameObject& g = world().CreateObject(name, parent);
        auto& p = g.AddComponent<ParticleSystem>();
        // A new system can start by itself when added, because playOnAwake may be on. Stopping and
        // clearing it first means no early particle enters a test's counts.
        p.Stop();
        p.Clear();
        p.looping = false;
        p.duration = 1;
        p.startLifetime = 0.5f;
        p.rateOverTime = 20;
        p.texture = "dollar";
        return p;
    }
    ParticleService& fx() { return world().Service<ParticleService>(); }
};

TEST_F(ParticleTest, NonLoopingSystemStopsAfterItsDurationAndTheLastParticle) {
    ParticleSystem& p = MakeSystem();
    p.bursts = {{0, 10}};
    p.Play();
    EXPECT_TRUE(p.isPlaying());
    Step();
    // Steady emission adds nothing yet: 20 a second over 1/60 s comes to a third of a particle.
    EXPECT_EQ(p.particleCount(), 10);  // the burst at time 0
    RunSeconds(0.9f);
    EXPECT_TRUE(p.isEmitting());
    RunSeconds(0.3f);  // 1.2 s: emission is over, the last particles still live
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying());
    EXPECT_GT(p.particleCount(), 0);
    RunSeconds(0.4f);  // 1.6 s: past duration + lifetime
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.isStopped());
    EXPECT_EQ(p.particleCount(), 0);

    p.looping = true;
    p.Play();
    RunSeconds(5);
    EXPECT_TRUE(p.isPlaying());
    // Stop ends the emission; what is alive lives out its lifetime.
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.IsAlive());
    // Longer than the 0.5 s lifetime, so even a particle born just before Stop has died.
    RunSeconds(0.6f);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleTest, PlayStartsChildrenOnlyWhenAskedAndIsRecorded) {
    ParticleSystem& root = MakeSystem("Emoji");
    ParticleSystem& child = MakeSystem("Sparks", &root.transform());
    child.texture = "star";
    // Building the two systems may already have recorded plays, which would shift the indexes
    // checked below.
    fx().ClearPlays();
    root.Play(false);
    EXPECT_TRUE(root.isPlaying());
    EXPECT_FALSE(child.isPlaying());
    root.Stop();
    root.Play();
    EXPECT_TRUE(child.isPlaying());

    // One entry from Play(false) for the root, then two from Play(): the root at index 1 and its
    // child at index 2.
    ASSERT_EQ(fx().plays().size(), 3u);
    EXPECT_EQ(fx().plays()[0].path, "Emoji");
    EXPECT_FALSE(fx().plays()[0].withChildren);
    EXPECT_EQ(fx().plays()[2].path, "Emoji/Sparks");
    EXPECT_EQ(fx().plays()[2].texture, "star");

    // An inactive system does not play; activating one with playOnAwake does.
    root.gameObject().SetActive(false);
    root.Play();
    EXPECT_FALSE(root.isPlaying());
    root.playOnAwake = true;
    root.gameObject().SetActive(true);
    EXPECT_TRUE(root.isPlaying());
}

TEST_F(ParticleTest, ParticlesMoveFromTheEmitterOnGameTime) {
    ParticleSystem& p = MakeSystem();
    p.transform().SetPosition({10, 0, 0});
    p.shape = ParticleShape::Point;
    p.startSpeed = 2;
    // With no steady emission and no gravity, the single particle from Emit moves in a straight
    // line: 2 units a second for 0.25 s is 0.5. Its 0.5 s life keeps it alive for the check.
    p.rateOverTime = 0;
    p.gravityModifier = 0;
    p.Play();
    p.Emit(1);
    RunSeconds(0.25f);
    ASSERT_EQ(p.particleCount(), 1);
    const Particle& one = p.particles()[0];
    EXPECT_NEAR(one.position.z, 0.5f, 0.02f);  // local: along +z
    EXPECT_NEAR(p.WorldPosition(one).x, 10, 1e-4f);
    EXPECT_NEAR(one.age, 0.25f, 0.02f);

    // The same seed gives the same effect; effects leave the game's numbers alone.
    auto run = [&](int seed) {
        ParticleSystem& s = MakeSystem();
        s.randomSeed = seed;
        s.shape = ParticleShape::Sphere;
        s.startSpeed = FloatRange(1, 3);
        s.Emit(5);
        return s.particles();
    };
    // A copy of the world's generator taken before the effects run. If they drew from the world's
    // generator, its next number would differ from the copy's.
    Random game = world().random();
    auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a[4].velocity, b[4].velocity);
    EXPECT_NE(a[4].velocity, c[4].velocity);
    EXPECT_EQ(world().random().NextU32(), game.NextU32());
}

TEST_F(ParticleTest, SystemsComeFromContent) {
    LoadSceneJson(R"({"objects": [{"name": "Heart", "components": [{"type": "ParticleSystem",
        "duration": 2, "looping": false, "startLifetime": [0.5, 1], "startSize": 0.3,
        "startColor": "#ff3366", "bursts": [{"time": 0, "count": 12}], "rateOverTime": 0,
        "shape": "Hemisphere", "texture": "heart", "randomSeed": 3,
        "sizeOverLifetime": {"linear": [0, 1, 1, 0]},
        "colorOverLifetime": {"colors": [[0, "#ffffff"], [1, "#ffcc00"]],
                              "alphas": [[0, 1], [1, 0]]}}]}]})");
    auto* p = Find("Heart").GetComponent<ParticleSystem>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isPlaying());  // playOnAwake
    Step();
    // The rate is 0 in this content, so the burst of 12 is the sole source of particles.
    EXPECT_EQ(p->particleCount(), 12);
    for (const Particle& q : p->particles()) {
        EXPECT_GE(q.lifetime, 0.5f);
        EXPECT_LE(q.lifetime, 1.0f);
        EXPECT_GE(q.velocity.z, 0);  // a hemisphere opens along +z
    }
    // About 0.27 s in total, under the shortest lifetime of 0.5 s, so the first particle still
    // exists. It is between 27% and 53% through its life, where both size and alpha have dropped.
    RunSeconds(0.25f);
    const Particle& q = p->particles().front();
    EXPECT_LT(q.size, 0.3f);  // shrinking and fading over its life
    EXPECT_LT(q.color.a, 1.0f);
    // A range with its minimum above its maximum is refused, and the message points to the exact
    // value in the scene.
    std::string msg = LoadError(R"({"objects": [{"name": "X", "components": [
        {"type": "ParticleSystem", "startLifetime": [2, 1]}]}]})");
    EXPECT_NE(msg.find("/objects/0/components/0/startLifetime"), std::string::npos) << msg;
}

}  // namespace
}  // namespace sr
