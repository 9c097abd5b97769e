// Audio: sources following clip lengths on the unscaled clock, one-shots,
// the record of plays, and clip lengths from WAV files.

#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include "engine/fx/particle_system.h"
#include "engine/log.h"
#include "engine/services_fixture.h"

namespace sr {
namespace {

// Drives audio sources in a test world, steps its clock and compares what the sources report with
// what the audio service recorded. A Play or PlayOneShot on a source shows up in two places of the
// service: the history, searched with Find, and a queue that TakeNewEvents empties. The two are
// separate, so taking the queue leaves the history whole. Sources come from MakeSource or from a
// JSON scene; clips come from code, from the scene or from WAV files that WriteWav builds byte by
// byte.
class AudioTest : public test::ServicesTest {
protected:
    // The clip is put in after the component has been added, and the first test counts on such a
    // source staying silent until Play is called.
    AudioSource& MakeSource(AudioClipPtr clip = nullptr) {
        auto& s = world().CreateObject("Speaker").AddComponent<AudioSource>();
        s.clip = std::move(clip);
        return s;
    }
    AudioService& audio() { return world().Service<AudioService>(); }

    // A 16-bit mono WAV of `samples` samples at 8000 Hz.
    void WriteWav(const std::string& file, uint32_t samples) {
        std::string d;
        // WAV numbers are little-endian, so the lowest byte goes first whatever the host's byte
        // order: 8000 is 0x1F40 and comes out as 40 1F 00 00.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) d += char((v >> (8 * i)) & 0xff);
        };
        auto u16 = [&](uint16_t v) { d += char(v & 0xff), d += char(v >> 8); };
        d += "RIFF";
        // The RIFF size leaves out the first 8 bytes of the file: 36 header bytes remain, plus 2
        // per sample, so 4000 samples give 8036 in a file of 8044 bytes.
        u32(36 + samples * 2);
        d += "WAVEfmt ";
        // The byte rate has to agree with the other numbers: 8000 samples a second times 2 bytes
        // is 16000.
        u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
        d += "data";
        u32(samples * 2);
        d += std::string(samples * 2, '\0');
        Write(file, d);
    }
};

TEST_F(AudioTest, IsPlayingFollowsTheClipLengthOnTheUnscaledClock) {
    auto clip = std::make_shared<AudioClip>("coin", 0.5f);
    AudioSource& s = MakeSource(clip);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    Step(24);  // 0.4 s
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.4f, 1e-3f);
    Step(12);  // 0.6 s
    EXPECT_FALSE(s.isPlaying());

    // Sound is not slowed by the time scale.
    Time::SetTimeScale(0.25f);
    s.Play();
    // 31 frames are about 0.52 s unscaled, past the 0.5 s clip, but 0.13 s scaled, so a source on
    // the scaled clock would still be playing here.
    Step(31);
    EXPECT_FALSE(s.isPlaying());
    Time::SetTimeScale(1);

    s.loop = true;
    s.Play();
    Step(120);
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());

    // A one-shot plays over the source without replacing its clip.
    s.loop = false;
    s.volume = 0.8f;
    s.PlayOneShot(std::make_shared<AudioClip>("cheer", 1.0f), 0.5f);
    // 0.9 s into the 1 s cheer; the 12 frames further down bring it to 1.1 s.
    Step(54);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.clip, clip);
    Step(12);
    EXPECT_FALSE(s.isPlaying());

    auto shots = audio().Find(AudioEvent::Kind::OneShot, "cheer");
    ASSERT_EQ(shots.size(), 1u);
    // The recorded volume is the product of both settings: 0.8 of the source times 0.5 of the
    // shot.
    EXPECT_FLOAT_EQ(shots[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(shots[0].volumeScale, 0.5f);
    EXPECT_EQ(shots[0].sourcePath, "Speaker");
    EXPECT_EQ(audio().Find(AudioEvent::Kind::Play, "coin").size(), 3u);
    EXPECT_EQ(audio().Find(AudioEvent::Kind::Stop).size(), 1u);  // only the loop was cut short
}

TEST_F(AudioTest, PlaysAreRecordedAndQueuedForTheWindowOnce) {
    Write("sounds/bgm.txt", "");
    LoadSceneJson(R"({"objects": [
        {"name": "SoundManager", "children": [
            {"name": "Music", "components": [{"type": "AudioSource", "loop": true,
                "volume": 0.6, "clip": {"name": "bgm", "length": 30}}]},
            {"name": "Effects", "components": [{"type": "AudioSource", "playOnAwake": true,
                "clip": null}]}]}]})");
    auto events = audio().TakeNewEvents();
    ASSERT_EQ(events.size(), 1u);  // a source with no clip plays nothing
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::Play);
    EXPECT_EQ(events[0].sourcePath, "SoundManager/Music");
    EXPECT_TRUE(events[0].loop);
    EXPECT_FLOAT_EQ(events[0].volume, 0.6f);
    EXPECT_TRUE(audio().TakeNewEvents().empty());

    auto* effects = Find("SoundManager/Effects").GetComponent<AudioSource>();
    AudioClipPtr ding = AudioClip::Load("ding");  // no file: a clip of length 0
    EXPECT_FLOAT_EQ(ding->length, 0);
    effects->PlayOneShot(ding, 0);  // sound switched off: still started, at volume 0
    Find("SoundManager").SetActive(false);
    events = audio().TakeNewEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::OneShot);
    EXPECT_FLOAT_EQ(events[0].volume, 0);
    EXPECT_EQ(events[1].kind, AudioEvent::Kind::Stop);  // the music stops with its object
    EXPECT_EQ(audio().history().size(), 3u);
}

TEST_F(AudioTest, AWorldThatKeepsNoRecordsHoldsOnlyTheQueueAndBoundsIt) {
    // A game plays for hours: sounds, bursts and log lines must not pile up.
    options.keepRecordsInMemory = false;
    Restart();
    auto clip = std::make_shared<AudioClip>("coin", 0.1f);
    AudioSource& s = MakeSource(clip);
    auto& burst = world().CreateObject("Burst").AddComponent<ParticleSystem>();
    const size_t plays = 3 * AudioService::kMaxQueued + 7;
    for (size_t i = 0; i < plays; ++i) {
        // The loop index travels as the volume scale, so a queued event tells which play it came
        // from.
        s.PlayOneShot(clip, float(i));
        burst.Stop();
        burst.Play();
        Debug::Log("play " + std::to_string(i));
    }
    EXPECT_TRUE(audio().history().empty());
    EXPECT_TRUE(world().Service<ParticleService>().plays().empty());
    EXPECT_TRUE(world().logLines().empty());
    // Nobody took the queue: only the latest sounds are still owed.
    auto events = audio().TakeNewEvents();
    EXPECT_LE(events.size(), AudioService::kMaxQueued);
    // The lower bound leaves room for dropping old events in blocks instead of one at a time.
    EXPECT_GE(events.size(), AudioService::kMaxQueued / 2);
    ASSERT_FALSE(events.empty());
    EXPECT_FLOAT_EQ(events.back().volumeScale, float(plays - 1));
    // With n events left the oldest must be play number plays - n, which shows that the queue lost
    // its oldest entries.
    EXPECT_FLOAT_EQ(events.front().volumeScale, float(plays - events.size()));
}

TEST_F(AudioTest, ClipLengthComesFromTheWavFile) {
    WriteWav("sounds/beep.wav", 4000);
    Write("sounds/noise.wav", "not a wave file at all");
    LoadSceneJson(R"({"objects": [
        {"name": "A", "components": [{"type": "AudioSource", "clip": "beep", "playOnAwake": false}]},
        {"name": "B", "components": [{"type": "AudioSource", "clip": "beep", "playOnAwake": false}]},
        {"name": "C", "components": [{"type": "AudioSource", "clip": "noise", "playOnAwake": false}]}]})");
    auto* a = Find("A").GetComponent<AudioSource>();
    ASSERT_TRUE(a->clip);
    EXPECT_NEAR(a->clip->length, 0.5f, 1e-6f);
    EXPECT_EQ(a->clip, Find("B").GetComponent<AudioSource>()->clip);  // one clip per name
    // A file that is not a WAV does not fail the load: the clip gets length 0 and a log line names
    // the file.
    EXPECT_FLOAT_EQ(Find("C").GetComponent<AudioSource>()->clip->length, 0);
    bool warned = false;
    for (const std::string& line : Debug::Lines())
        warned |= line.find("noise.wav") != std::string::npos;
    EXPECT_TRUE(warned);

    std::string msg = LoadError(R"({"objects": [{"name": "X", "components": [
        {"type": "AudioSource", "clip": {"name": "beep", "length": -2}}]}]})");
    EXPECT_NE(msg.find("/objects/0/components/0/clip/length"), std::string::npos) << msg;
}

}  // namespace
}  // namespace sr
