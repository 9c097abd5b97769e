#pragma once
// Sound: clips, sources and the world's record of what played.
//
// - A clip is a name and a length. Content names clips ("coin"); the window
//   plays content/sounds/<name>.wav. The length is read from that file's
//   header when it exists, or given in content ({"name": "coin", "length": 0.4});
//   a clip without either has length 0.
// - Sources follow clip lengths on the unscaled game clock (sound is not slowed
//   by the time scale): isPlaying turns false once a non-looping clip and every
//   one-shot started on the source have run out.
// - The AudioService queues every Play, PlayOneShot and Stop in order for the
//   window's audio output, which takes the queue once per frame; with nobody
//   taking it (headless) the queue keeps only the latest kMaxQueued. A world
//   that keeps its records (WorldOptions::keepRecordsInMemory, tests) also
//   keeps every event in the history.

#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"
#include "engine/world.h"

namespace sr {

class AudioClip {
public:
    AudioClip(std::string name, float length) : name(std::move(name)), length(length) {}
    std::string name;
    float length = 0;  // seconds
    // The clip by name from content/sounds/ of the current world, loaded once.
    static std::shared_ptr<AudioClip> Load(const std::string& name);
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Clip fields: a name, {"name": ..., "length": seconds}, or null.
template <>
struct Codec<AudioClipPtr> {
    static void read(const Json& j, AudioClipPtr& v, LoadContext& ctx);
    static void copy(AudioClipPtr& d, const AudioClipPtr& s, CloneContext&) { d = s; }
    static Json write(const AudioClipPtr& v);
};

class AudioSource : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    AudioClipPtr clip;
    float volume = 1;  // 0 ... 1
    bool loop = false;
    bool playOnAwake = true;  // plays `clip` whenever the source is enabled
    bool mute = false;

    static void Describe(TypeInfo<AudioSource>& type);

    // Plays `clip` from its start (again, if it was playing).
    void Play();
    // Plays a clip once over whatever else plays, at volume * volumeScale.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    // Stops `clip` and the one-shots.
    void Stop();
    bool isPlaying() const;
    // Seconds into `clip` (0 when it does not play).
    float time() const;

    // A sound that can be heard from this source now.
    struct Audible {
        AudioClipPtr clip;
        float volume = 0;  // as heard: 0 while muted; one-shots at their scale
        bool loop = false;
    };
    // What plays now: `clip` first (when it plays), then the one-shots still running.
    std::vector<Audible> audible() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    double Now() const;
    double clipStart_ = -1;  // < 0: not playing
    double oneShotsEnd_ = -1;
    struct OneShot {
        AudioClipPtr clip;
        float volumeScale = 1;
        double end = 0;
    };
    std::vector<OneShot> oneShots_;  // started and not known to have ended
};

struct AudioEvent {
    enum class Kind { Play, OneShot, Stop };
    Kind kind = Kind::Play;
    double time = 0;  // unscaled game seconds
    Ref<AudioSource> source;
    std::string sourcePath;  // the source object's path, kept after it is gone
    AudioClipPtr clip;       // null for Stop
    float volume = 0;        // what is heard: source volume (x volume scale for one-shots)
    float volumeScale = 1;   // the one-shot's scale
    bool loop = false;
};

class AudioService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Audio;
    static constexpr size_t kMaxQueued = 1024;
    // Every event so far, when the world keeps its records.
    const std::vector<AudioEvent>& history() const { return history_; }
    void ClearHistory() { history_.clear(); }
    // Events of one kind and clip name, in order.
    std::vector<AudioEvent> Find(AudioEvent::Kind kind, const std::string& clipName = {}) const;
    // The events since the last call (the window plays them).
    std::vector<AudioEvent> TakeNewEvents();
    // Enabled sources in the order they were enabled (the window reads their volume).
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // Named clips of the world.
    AudioClipPtr NamedClip(const std::string& name, World& world);

private:
    // Sources join and leave as they are enabled, and record what they play.
    friend class AudioSource;
    void Record(const World& world, AudioEvent e);
    void Add(AudioSource& s) { sources_.push_back(&s); }
    void Remove(AudioSource& s);

    std::vector<AudioEvent> history_;
    std::vector<AudioEvent> pending_;
    std::vector<AudioSource*> sources_;
    std::vector<std::pair<std::string, AudioClipPtr>> clips_;
};

}  // namespace sr
