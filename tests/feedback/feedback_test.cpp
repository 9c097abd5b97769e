// Sound, particles and vibration: what each request plays, spawns or buzzes,
// and how the player's settings and the particle cool-down silence them.

#include "feedback/feedback.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/fx/particle_system.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"
#include "game/data/game_data.h"
#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// The real sound manager, and particle managers with tables made per test.
class FeedbackTest : public test::WorldTest {
protected:
    // The particle table is spliced into the scene text as it stands, so the argument must be a
    // complete JSON array. Fx sits at x = 10 rather than at the origin so that a test can tell a
    // placement relative to the manager from one in world space.
    void LoadManagers(const std::string& particleData = kOneBlast) {
        LoadSceneJson(R"({"objects": [
            {"template": "templates/managers/sound_manager.json", "name": "SoundManager"},
            {"name": "Fx", "position": [10, 0, 0], "components": [{"type": "ParticleManager",
              "particleData": )" +
                      particleData + R"(}]}]})");
    }
    // Events pile up over a test and nothing here clears them, so counts are running totals and
    // index 1 is the second start of a clip.
    std::vector<AudioEvent> OneShots(const std::string& clip = {}) {
        return world().Service<AudioService>().Find(AudioEvent::Kind::OneShot, clip);
    }
    // Dereferenced without a check: a test has to load a scene with a particle manager before
    // calling this.
    ParticleManager& fx() { return *ParticleManager::Instance(); }

    // With a single entry there is no fallback while it cools down, which is what makes a refused
    // second spawn visible.
    static constexpr const char* kOneBlast =
        R"([{"Type": "dollerBlast", "Particles": [{"template": "templates/fx/dollar_blast.json"}]}])";
};

TEST_F(FeedbackTest, EffectsPlayAtTheSoundSettingAndMutedStillStart) {
    LoadManagers();
    // The requested 0.5 comes through unchanged, so this step relies on the sound setting starting
    // at full.
    SoundManager::Instance()->PlayOnShot(SoundType::Fall, 0.5f);
    ASSERT_EQ(OneShots("fall").size(), 1u);
    EXPECT_FLOAT_EQ(OneShots("fall")[0].volumeScale, 0.5f);
    EXPECT_EQ(OneShots("fall")[0].sourcePath, "SoundManager/Effects");

    // Muting scales the volume to 0 instead of dropping the request, hence a second event whose
    // volumeScale is 0.
    GameData::SoundVolume(0);
    SoundManager::Instance()->PlayOnShot(SoundType::Fall, 1);
    ASSERT_EQ(OneShots("fall").size(), 2u) << "the clip is still started";
    EXPECT_FLOAT_EQ(OneShots("fall")[1].volumeScale, 0);
}

TEST_F(FeedbackTest, AKindWithoutAnEntryIsIgnoredAndVariantsArePickedAtRandom) {
    // The table lists OnClick alone, so Kiss has nothing to play. Effects and music share one
    // AudioSource here, with playOnAwake off so that it stays quiet on load.
    LoadSceneJson(R"({"objects": [{"name": "Sound", "components": [
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "SoundManager", "OneShotSound": "Sound:AudioSource", "BgSound": "Sound:AudioSource",
         "soundData": [{"Type": "OnClick", "clip": ["a", "b", "c"]}]}]}]})");
    SoundManager& sound = *SoundManager::Instance();
    sound.PlayOnShot(SoundType::Kiss, 1);
    EXPECT_TRUE(OneShots().empty());
    // An even pick gives about 20 plays per clip in 60 tries; asking for more than 5 leaves wide
    // room for chance but still fails if a variant is never chosen.
    for (int i = 0; i < 60; ++i) sound.PlayOnShot(SoundType::OnClick, 1);
    for (const char* clip : {"a", "b", "c"}) EXPECT_GT(OneShots(clip).size(), 5u) << clip;
}

TEST_F(FeedbackTest, MusicRestartsOnTheMusicSourceAtTheSetting) {
    LoadManagers();
    SoundManager& sound = *SoundManager::Instance();
    // The music source also starts by itself when the scene loads.
    const size_t before =
        world().Service<AudioService>().Find(AudioEvent::Kind::Play, "bg_music").size();
    sound.PlayBG(SoundType::BG, 0.8f);
    auto plays = world().Service<AudioService>().Find(AudioEvent::Kind::Play, "bg_music");
    ASSERT_EQ(plays.size(), before + 1);
    EXPECT_EQ(plays.back().sourcePath, "SoundManager/Music");
    // Music volume is set on the source itself, unlike one-shots, which carry theirs in the event.
    EXPECT_FLOAT_EQ(sound.BgSound->volume, 0.8f);
    GameData::SoundVolume(0);
    // Even at volume 0 the track is started again, so the count rises to before + 2.
    sound.PlayBG(SoundType::BG, 0.8f);
    EXPECT_EQ(world().Service<AudioService>().Find(AudioEvent::Kind::Play, "bg_music").size(),
              before + 2);
    EXPECT_FLOAT_EQ(sound.BgSound->volume, 0);
}

TEST_F(FeedbackTest, TheFirstManagersServeEveryLaterSceneAndLaterCopiesRemoveThemselves) {
    LoadManagers();
    SoundManager* first = SoundManager::Instance();
    ParticleManager* firstFx = ParticleManager::Instance();
    LoadManagers();
    // The copies from the second load get a frame to remove themselves before the managers are
    // counted.
    Step();
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(ParticleManager::Instance(), firstFx);
    EXPECT_EQ(world().FindObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<ParticleManager>().size(), 1u);
    // One click event, not two, shows that a single manager answers the request.
    first->PlayOnShot(SoundType::OnClick, 1);
    EXPECT_EQ(OneShots("click").size(), 1u);
}

TEST_F(FeedbackTest, AnEntryCoolsDownForHalfASecondAfterEachSpawn) {
    LoadManagers();
    EXPECT_NE(fx().spawnParticles(ParticleType::dollerBlast, {1, 2, 3}, {}, nullptr), nullptr);
    // The refused request at 0.2 s must not restart the cool-down: if it did, the wait would last
    // until 0.7 s and the spawn at 0.6 s would fail too.
    RunSeconds(0.2f);
    EXPECT_EQ(fx().spawnParticles(ParticleType::dollerBlast, {1, 2, 3}, {}, nullptr), nullptr);
    RunSeconds(0.4f);
    EXPECT_NE(fx().spawnParticles(ParticleType::dollerBlast, {1, 2, 3}, {}, nullptr), nullptr);
    EXPECT_EQ(fx().spawnParticles(ParticleType::heart, {1, 2, 3}, {}, nullptr), nullptr)
        << "no entry of that kind";
}

TEST_F(FeedbackTest, ASecondEntryOfTheKindServesWhileTheFirstCoolsDown) {
    LoadManagers(R"([
        {"Type": "dollerBlast", "Particles": [{"template": "templates/fx/dollar_blast.json"}]},
        {"Type": "dollerBlast", "Particles": [{"template": "templates/fx/dollar_dir_blast.json"}]}])");
    GameObject* a = fx().spawnParticles(ParticleType::dollerBlast, {}, {}, nullptr);
    // At 0.2 s the first entry is still cooling, so the search moves on to the second; the object
    // names tell which entry served. After that both are cooling and a third request returns null.
    RunSeconds(0.2f);
    GameObject* b = fx().spawnParticles(ParticleType::dollerBlast, {}, {}, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "dollar_blast");
    EXPECT_EQ(b->name, "dollar_dir_blast");
    EXPECT_FALSE(fx().particleData[0].canSpawn);
    EXPECT_FALSE(fx().particleData[1].canSpawn);
    EXPECT_EQ(fx().spawnParticles(ParticleType::dollerBlast, {}, {}, nullptr), nullptr);
}

TEST_F(FeedbackTest, ASpawnedEffectIsPlacedPlayedAndRemovedAfterItsDuration) {
    LoadManagers();
    GameObject& holder = world().CreateObject("Holder");
    // The holder is off the origin so that world and local placement differ: taken as local, {1,
    // 2, 3} would end up at {1, 7, 3}.
    holder.transform().SetPosition({0, 5, 0});
    GameObject* e =
        fx().spawnParticles(ParticleType::dollerBlast, {1, 2, 3}, {0, 90, 0}, &holder.transform());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->activeInHierarchy());
    EXPECT_EQ(e->transform().parent(), &holder.transform());
    EXPECT_NEAR(math::Distance(e->transform().position(), {1, 2, 3}), 0, 1e-4f);
    EXPECT_NEAR(e->transform().eulerAngles().y, 90, 1e-3f);
    ParticleSystem* system = e->GetComponent<ParticleSystem>();
    EXPECT_EQ(fx().tempParticle.get(), system);
    EXPECT_TRUE(system->isPlaying());
    // The Ref turns false once the object is destroyed, whereas the raw pointers e and system must
    // not be used after that.
    Ref<GameObject> spawned = e;
    // Checks both sides of the limit: still there at duration + 1.9 s, gone by duration + 2.1 s.
    RunSeconds(system->duration + 1.9f);
    EXPECT_TRUE(spawned);
    RunSeconds(0.2f);
    EXPECT_FALSE(spawned) << "gone duration + 2 s after the spawn";
}

TEST_F(FeedbackTest, AZeroPlacementKeepsTheTemplatesPlacementUnderItsParent) {
    LoadManagers();
    // With a null parent the effect goes under the manager, and zero vectors mean "keep the
    // template's own placement", so zeros do not ask for the world origin.
    GameObject* under = fx().spawnParticles(ParticleType::dollerBlast, {}, {}, nullptr);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->transform().parent(), &Find("Fx").transform());
    EXPECT_NEAR(math::Distance(under->transform().position(), {10, 0, 0}), 0, 1e-4f)
        << "where the template sits under the manager, not the world origin";
}

TEST_F(FeedbackTest, SoundInstancesPlayOnTheirButtonOrWheneverTheyAreActivated) {
    LoadSceneJson(R"({"objects": [
        {"template": "templates/managers/sound_manager.json", "name": "SoundManager"},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Button", "components": [
            {"type": "RectTransform", "sizeDelta": [200, 200]},
            {"type": "Image"}, {"type": "Button"},
            {"type": "SoundInstance", "Sound": "OnClick", "volume": 0.5}]}]},
        {"name": "Popup", "active": false,
         "components": [{"type": "SoundInstance", "Sound": "CoinAddition"}]}]})");
    Step();
    EXPECT_TRUE(OneShots("click").empty()) << "a button's sound waits for a press";
    Vec2 c = Find("Canvas/Button").GetComponent<RectTransform>()->screenRect().center();
    // Press and release each get their own frame, so the button sees a full click at its centre.
    world().Service<InputService>().PointerDown(c.x, c.y);
    Step();
    world().Service<InputService>().PointerUp(c.x, c.y);
    Step();
    ASSERT_EQ(OneShots("click").size(), 1u);
    EXPECT_FLOAT_EQ(OneShots("click")[0].volumeScale, 0.5f);

    // Popup starts inactive and so is silent on load. Each activation plays at once, with no Step
    // needed, and deactivation adds nothing: two activations, two sounds.
    Find("Popup").SetActive(true);
    Find("Popup").SetActive(false);
    Find("Popup").SetActive(true);
    EXPECT_EQ(OneShots("coin_add").size(), 2u);
}

TEST_F(FeedbackTest, VibrationFollowsTheSetting) {
    // Reads the platform's log afresh on each call, so the result is a running total that stays at
    // 1 when a request is suppressed.
    auto buzzes = [] { return Platform::Get().events().Count("vibrator", "vibrate"); };
    Vibration::Vibrate(50);
    EXPECT_EQ(buzzes(), 1u);
    EXPECT_EQ(Platform::Get().vibrator().lastMilliseconds(), 50);
    GameData::Vibration(0);
    Vibration::Vibrate(20);
    EXPECT_EQ(buzzes(), 1u) << "switched off: no vibration";
    // Cancel still reaches the vibrator with the setting off; only starting a vibration is held
    // back.
    Vibration::Cancel();
    EXPECT_EQ(Platform::Get().events().Count("vibrator", "cancel"), 1u);
}

}  // namespace
}  // namespace sr
