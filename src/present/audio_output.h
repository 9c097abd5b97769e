#pragma once
// Sound out of the speakers: an OpenAL device, a cache of decoded clips, a
// pool of voices for one-shot effects and one voice for the music.
//
// - Without a sound device (a server, a test machine) everything is a quiet
//   no-op; `available()` says which.
// - Clips are 8- or 16-bit PCM WAV files, mono or stereo.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sr::present {

struct WavClip {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    float seconds() const {
        return sampleRate > 0 && channels > 0 ? float(samples.size()) / float(sampleRate * channels)
                                              : 0;
    }
};

// Throws std::runtime_error naming the file and what is wrong with it.
WavClip ReadWav(const std::filesystem::path& file);
WavClip ParseWav(const std::vector<uint8_t>& bytes, const std::string& name);

class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool available() const { return device_ != nullptr; }
    // Why the device is missing, for the log.
    const std::string& problem() const { return problem_; }

    void PlayOneShot(const std::filesystem::path& clip, float volume);
    // Starts the music clip (restarting only when the clip changes).
    void PlayMusic(const std::filesystem::path& clip, float volume, bool loop = true);
    void SetMusicVolume(float volume);
    void StopMusic();
    // Frees voices whose clips have finished.
    void Update();

    int playingVoices() const;

private:
    unsigned Buffer(const std::filesystem::path& clip);

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::string problem_;
    std::map<std::string, unsigned> buffers_;  // clip path -> AL buffer (0: unreadable)
    std::vector<unsigned> voices_;
    unsigned music_ = 0;
    std::string musicClip_;
};

}  // namespace sr::present
