// Clips, sources and the record of plays.
//
// - A clip's length comes from its WAV header (sounds/<name>.wav), or from
//   content; a named clip is loaded once per world, so equal names are equal clips.
// - Sources run on the unscaled game clock; every Play, PlayOneShot and Stop
//   is recorded in order and queued for the window.
// - Disabling a source stops it (recorded as a Stop when it was playing).

#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/device.h"
#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/log.h"
#include "engine/render/asset_names.h"

namespace sr {

namespace {

// Assembles a little-endian value byte by byte, so the host's byte order doesn't matter: 44 AC 00
// 00 gives 44100. The top byte is widened to unsigned first because shifting it as an int could
// reach the sign bit.
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// Seconds of sound in a RIFF/WAVE file; < 0 when the file is not one.
double WavLength(const std::filesystem::path& file) {
    // Walks the chunks until "data", whose declared size divided by the byte rate gives the
    // seconds: 352800 bytes at 176400 bytes/s is 2 s. A "fmt " chunk has to come before "data", or
    // the rate is still 0 and the result is -1.
    std::ifstream in(file, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12)) return -1;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return -1;
    uint32_t byteRate = 0;
    // The bound ends the walk on a malformed file after 64 chunks.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return -1;
        uint32_t size = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
            byteRate = U32(fmt + 8);
            // Skips whatever the format chunk holds beyond the 16 bytes read. RIFF pads odd-sized
            // chunks to an even length, hence the extra byte, which `size` doesn't count.
            in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return byteRate > 0 ? double(size) / byteRate : -1;
        } else {
            in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
        }
    }
    return -1;
}

std::string ReadClipName(const Json& j, LoadContext& ctx) {
    // The type test has to come first, since get<std::string>() throws on a JSON value that isn't
    // a string.
    if (!j.is_string() || !detail::IsAssetName(j.get<std::string>()))
        ctx.Expected("a sound name (content/sounds/<name>.wav) of letters, digits, '_', '-'", j);
    return j.get<std::string>();
}

}  // namespace

// ---- clips -------------------------------------------------------------------------------

AudioClipPtr AudioClip::Load(const std::string& name) {
    World& w = World::Current();
    return w.Service<AudioService>().NamedClip(name, w);
}

AudioClipPtr AudioService::NamedClip(const std::string& name, World& world) {
    for (auto& [n, c] : clips_)
        if (n == name) return c;
    // A missing file or an unsuitable name still yields a clip, of length 0. It is cached like any
    // other, so a bad WAV is read and warned about once per service.
    float length = 0;
    auto file = detail::AssetFile(world, "sounds", name, ".wav");
    if (detail::IsAssetName(name) && std::filesystem::exists(file)) {
        double secs = WavLength(file);
        if (secs < 0)
            Debug::LogWarning("sounds/" + name + ".wav is not a WAV file; its length counts as 0");
        else
            length = float(secs);
    }
    auto clip = std::make_shared<AudioClip>(name, length);
    clips_.push_back({name, clip});
    return clip;
}

void Codec<AudioClipPtr>::read(const Json& j, AudioClipPtr& v, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return;
    World* w = World::CurrentOrNull();
    if (!w) ctx.Fail("a sound named outside a running world");
    AudioService& audio = w->Service<AudioService>();
    if (!j.is_object()) {
        v = audio.NamedClip(ReadClipName(j, ctx), *w);
        return;
    }
    // Rejects unknown keys before anything is loaded, so a misspelt "length" is reported rather
    // than ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "length") {
            PathScope s(ctx, it.key());
            ctx.Fail("unknown field \"" + it.key() + "\" of a sound (known: name, length)");
        }
    if (!j.contains("name")) ctx.Fail("a sound needs a \"name\"");
    std::string name;
    {
        PathScope s(ctx, "name");
        name = ReadClipName(j["name"], ctx);
    }
    v = audio.NamedClip(name, *w);
    if (j.contains("length")) {
        PathScope s(ctx, "length");
        const Json& len = j["length"];
        if (!len.is_number() || len.get<float>() < 0) ctx.Expected("seconds, at least 0", len);
        // The clip is shared by name, so this length replaces the one from the WAV header for
        // every source that holds the clip.
        v->length = len.get<float>();
    }
}

// Writes the object form that read accepts, so a length set by content survives a round trip; a
// null clip becomes JSON null.
Json Codec<AudioClipPtr>::write(const AudioClipPtr& v) {
    if (!v) return nullptr;
    return Json{{"name", v->name}, {"length", JsonFloat(v->length)}};
}

// ---- sources ------------------------------------------------------------------------------

void AudioSource::Describe(TypeInfo<AudioSource>& type) {
    type.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop);
}
SR_COMPONENT(AudioSource);

// Falls back to the current world when the object is in none, and to 0 when there is no world at
// all.
double AudioSource::Now() const {
    World* w = gameObject().world();
    if (!w) w = World::CurrentOrNull();
    return w ? w->clock().unscaledTime : 0.0;
}

namespace {
// Unlike Now(), this has no fallback: a source whose object is in no world keeps its own timing
// but records no events.
AudioService* ServiceOf(const Component& c) {
    World* w = c.gameObject().world();
    return w ? &w->Service<AudioService>() : nullptr;
}
}  // namespace

// Playing again restarts the clip from its beginning and leaves running one-shots alone. The event
// holds the volume as it is at this moment, 0 when muted.
void AudioSource::Play() {
    if (!clip) return;
    clipStart_ = Now();
    if (AudioService* s = ServiceOf(*this)) {
        AudioEvent e;
        e.kind = AudioEvent::Kind::Play;
        e.time = clipStart_;
        e.source = this;
        e.sourcePath = gameObject().Path();
        e.clip = clip;
        e.volume = mute ? 0 : volume;
        e.loop = loop;
        s->Record(*gameObject().world(), std::move(e));
    }
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) return;
    double now = Now();
    // Keeps the latest end among overlapping one-shots: a 3 s sound started at 10 and a 0.5 s one
    // started at 11 leave it at 13.
    oneShotsEnd_ = std::max(oneShotsEnd_, now + oneShot->length);
    // Finished one-shots are dropped here, so the list doesn't grow with each sound played.
    std::erase_if(oneShots_, [now](const OneShot& o) { return o.end <= now; });
    oneShots_.push_back({oneShot, volumeScale, now + oneShot->length});
    if (AudioService* s = ServiceOf(*this)) {
        AudioEvent e;
        e.kind = AudioEvent::Kind::OneShot;
        e.time = now;
        e.source = this;
        e.sourcePath = gameObject().Path();
        e.clip = oneShot;
        e.volume = mute ? 0 : volume * volumeScale;
        e.volumeScale = volumeScale;
        s->Record(*gameObject().world(), std::move(e));
    }
}

void AudioSource::Stop() {
    // Has to be read before the resets below, because isPlaying() works from those fields. A
    // source whose sounds have already run out records no Stop.
    bool was = isPlaying();
    clipStart_ = -1;
    oneShotsEnd_ = -1;
    oneShots_.clear();
    if (!was) return;
    if (AudioService* s = ServiceOf(*this)) {
        AudioEvent e;
        e.kind = AudioEvent::Kind::Stop;
        e.time = Now();
        e.source = this;
        e.sourcePath = gameObject().Path();
        s->Record(*gameObject().world(), std::move(e));
    }
}

// A negative `clipStart_` means no clip was started since the last Stop. A looping clip plays
// until stopped, whereas a non-looping clip of length 0 never counts as playing.
bool AudioSource::isPlaying() const {
    double now = Now();
    if (now < oneShotsEnd_) return true;
    if (clipStart_ < 0 || !clip) return false;
    return loop || now < clipStart_ + clip->length;
}

std::vector<AudioSource::Audible> AudioSource::audible() const {
    std::vector<Audible> out;
    // Uses the present volume and mute, not those recorded at Play, so changes reach sounds
    // already running. Muted sounds stay listed at volume 0.
    const float heard = mute ? 0 : volume;
    const double now = Now();
    if (clipStart_ >= 0 && clip && (loop || now < clipStart_ + clip->length))
        out.push_back({clip, heard, loop});
    for (const OneShot& o : oneShots_)
        if (now < o.end) out.push_back({o.clip, heard * o.volumeScale, false});
    return out;
}

float AudioSource::time() const {
    if (clipStart_ < 0 || !clip || !isPlaying()) return 0;
    double t = Now() - clipStart_;
    // Five seconds into a 2 s loop gives 1. The length test avoids fmod by 0, which is NaN.
    if (loop && clip->length > 0) t = std::fmod(t, double(clip->length));
    // The clamp matters when a one-shot outlasts a finished clip: isPlaying() is still true, and
    // the time stays at the clip's length.
    return float(std::min(t, double(clip->length)));
}

void AudioSource::OnEnable() {
    if (AudioService* s = ServiceOf(*this)) s->Add(*this);
    // Applies at every enable, not just the first.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Stop also forgets the start time, so enabling the source again doesn't resume the sound.
    Stop();
    if (AudioService* s = ServiceOf(*this)) s->Remove(*this);
}

// ---- the service ---------------------------------------------------------------------------

void AudioService::Record(const World& world, AudioEvent e) {
    // The history takes a copy because the event itself is moved into the queue below.
    if (world.options().keepRecordsInMemory) history_.push_back(e);
    // Nobody takes the queue: keep the latest half of it.
    if (pending_.size() >= kMaxQueued)
        pending_.erase(pending_.begin(), pending_.begin() + kMaxQueued / 2);
    pending_.push_back(std::move(e));
}

std::vector<AudioEvent> AudioService::TakeNewEvents() {
    std::vector<AudioEvent> out;
    // The swap leaves the queue empty, so each event is handed out once; the history is
    // unaffected.
    out.swap(pending_);
    return out;
}

std::vector<AudioEvent> AudioService::Find(AudioEvent::Kind kind,
                                           const std::string& clipName) const {
    std::vector<AudioEvent> out;
    // Searches the history, which fills only while keepRecordsInMemory is on. Stop events are
    // recorded without a clip, so they match only when `clipName` is empty.
    for (const AudioEvent& e : history_)
        if (e.kind == kind && (clipName.empty() || (e.clip && e.clip->name == clipName)))
            out.push_back(e);
    return out;
}

void AudioService::Remove(AudioSource& s) {
    // Keeps the order of the remaining sources, and does nothing if the source isn't listed.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
}

}  // namespace sr
