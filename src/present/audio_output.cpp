// OpenAL output.
//
// - A bad clip is reported once (by the log line) and then stays silent; it
//   never stops the game.
// - At most kVoices one-shots play at once; a new one past that replaces the
//   oldest.

#include "present/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/device.h"
#include "engine/log.h"

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sr::present {

namespace {
// Decodes WAV files into 16-bit samples, keeps them as OpenAL buffers keyed by path, and plays
// them through sources. One-shots and music share the buffer cache, but music has a single source
// of its own while one-shots use the list in voices_, oldest first. A null device_ means the
// constructor failed, and the playing methods then do nothing. Finished one-shots hold their
// sources until Update runs, which PlayOneShot also does itself.
constexpr size_t kVoices = 24;

// Little-endian, without a bounds check, so the caller must make sure four bytes exist at `at`.
// Bytes 44 AC 00 00 give 44100.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
}  // namespace

// Walks the chunks and returns at the first data chunk, skipping kinds it does not know. The
// output is 16-bit whatever the input depth.
WavClip ParseWav(const std::vector<uint8_t>& b, const std::string& name) {
    auto fail = [&](const std::string& what) {
        throw std::runtime_error("sound clip " + name + ": " + what);
    };
    // The size test comes first because the comparisons read up to byte 11.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = U32(b, at + 4);
        size_t body = at + 8;
        // Written as a subtraction so that a huge size cannot overflow the sum; the loop condition
        // guarantees that body is not past the end.
        if (size > b.size() - body)
            fail("chunk at byte " + std::to_string(at) + " runs past the end");
        if (!std::memcmp(&b[at], "fmt ", 4)) {
            // The fields read below end at byte 16 of the chunk.
            if (size < 16) fail("format chunk too short");
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = int(U32(b, body + 4));
            bits = U16(b, body + 14);
            haveFormat = true;
        } else if (!std::memcmp(&b[at], "data", 4)) {
            if (!haveFormat) fail("data chunk before the format chunk");
            if (format != 1)
                fail("only uncompressed PCM is supported (format " + std::to_string(format) + ")");
            if (channels < 1 || channels > 2)
                fail(std::to_string(channels) + " channels (1 or 2 expected)");
            if (bits != 8 && bits != 16)
                fail(std::to_string(bits) + "-bit samples (8 or 16 expected)");
            // A rate too large for int turned negative in the cast above, so the lower bound
            // catches it too.
            if (rate < 1000 || rate > 192000) fail("sample rate " + std::to_string(rate));
            WavClip clip;
            clip.sampleRate = rate;
            clip.channels = channels;
            if (bits == 16) {
                // An odd trailing byte is dropped.
                clip.samples.resize(size / 2);
                for (size_t i = 0; i < clip.samples.size(); ++i)
                    clip.samples[i] = int16_t(U16(b, body + i * 2));
            } else {
                clip.samples.resize(size);
                // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
                // and 255 becomes 32512.
                for (size_t i = 0; i < size; ++i)
                    clip.samples[i] = int16_t((int(b[body + i]) - 128) * 256);
            }
            return clip;
        }
        // Chunks are padded to an even length that their size leaves out: a 25-byte body at 20
        // puts the next chunk at 46.
        at = body + size + (size & 1);
    }
    fail("no data chunk");
    return {};
}

WavClip ReadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("sound clip " + file.string() + ": cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return ParseWav(bytes, file.string());
}

namespace {
// Opens the default device. Without one the sound libraries below OpenAL
// print their own errors (a dozen ALSA lines); the game says it once in its
// own words instead, so theirs are kept off the console meanwhile.
ALCdevice* OpenQuietly() {
#if defined(__unix__)
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    // The redirection affects the whole process, so it lasts only for the open call. It happens
    // only if the old descriptor was saved; otherwise stderr could not be put back.
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    ALCdevice* dev = alcOpenDevice(nullptr);
    // Flushed before stderr is restored, so that text still buffered goes to /dev/null as well.
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return dev;
#else
    return alcOpenDevice(nullptr);
#endif
}
}  // namespace

AudioOutput::AudioOutput() {
    ALCdevice* dev = OpenQuietly();
    if (!dev) {
        problem_ = "no sound device";
        return;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        // Each failure path releases what it obtained, as the destructor does nothing while
        // device_ is null.
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        problem_ = "the sound device refused a context";
        return;
    }
    // Set only once the context is current, so a non-null device_ means that AL calls can be made.
    device_ = dev;
    context_ = ctx;
}

AudioOutput::~AudioOutput() {
    if (!device_) return;
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source; the context and device go last.
    for (unsigned v : voices_) alDeleteSources(1, &v);
    if (music_) alDeleteSources(1, &music_);
    for (auto& [path, buf] : buffers_)
        if (buf) alDeleteBuffers(1, &buf);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// Returns the cached buffer for the path, decoding it on first use, or 0 if the clip is bad.
unsigned AudioOutput::Buffer(const std::filesystem::path& clip) {
    auto key = clip.string();
    auto it = buffers_.find(key);
    if (it != buffers_.end()) return it->second;
    unsigned buf = 0;
    try {
        WavClip wav = ReadWav(clip);
        alGenBuffers(1, &buf);
        alBufferData(buf, wav.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                     wav.samples.data(), ALsizei(wav.samples.size() * sizeof(int16_t)),
                     wav.sampleRate);
    } catch (const std::exception& e) {
        Debug::LogWarning(e.what());
    }
    // Failures are stored too, as 0, so a bad clip is neither read nor logged again.
    buffers_[key] = buf;
    return buf;
}

void AudioOutput::PlayOneShot(const std::filesystem::path& clip, float volume) {
    if (!device_) return;
    unsigned buf = Buffer(clip);
    if (!buf) return;
    // Drops finished voices before the count, so that a playing one is replaced only when all 24
    // are really in use.
    Update();
    unsigned src = 0;
    if (voices_.size() >= kVoices) {
        src = voices_.front();
        voices_.erase(voices_.begin());
        // The source is reused, and its buffer cannot be changed while it plays.
        alSourceStop(src);
    } else {
        alGenSources(1, &src);
    }
    alSourcei(src, AL_BUFFER, ALint(buf));
    alSourcef(src, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    // Relative to the listener at the default position, so the sound keeps its level wherever the
    // listener is.
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcePlay(src);
    voices_.push_back(src);
}

void AudioOutput::PlayMusic(const std::filesystem::path& clip, float volume, bool loop) {
    if (!device_) return;
    if (!music_) alGenSources(1, &music_);
    SetMusicVolume(volume);
    ALint state = 0;
    alGetSourcei(music_, AL_SOURCE_STATE, &state);
    // The new volume is already applied by now. The same clip starts again if it has ended or was
    // stopped.
    if (musicClip_ == clip.string() && state == AL_PLAYING) return;
    unsigned buf = Buffer(clip);
    alSourceStop(music_);
    // Recorded even when the clip is bad: the old music has stopped, and the new clip stays
    // silent.
    musicClip_ = clip.string();
    if (!buf) return;
    alSourcei(music_, AL_BUFFER, ALint(buf));
    alSourcei(music_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(music_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcePlay(music_);
}

void AudioOutput::SetMusicVolume(float volume) {
    if (device_ && music_) alSourcef(music_, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void AudioOutput::StopMusic() {
    if (device_ && music_) alSourceStop(music_);
    musicClip_.clear();
}

void AudioOutput::Update() {
    if (!device_) return;
    std::erase_if(voices_, [](unsigned v) {
        ALint state = 0;
        alGetSourcei(v, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return false;
        // The source is deleted as its entry is removed, so voices_ holds only live sources.
        alDeleteSources(1, &v);
        return true;
    });
}

int AudioOutput::playingVoices() const {
    return int(voices_.size());
}

}  // namespace sr::present
