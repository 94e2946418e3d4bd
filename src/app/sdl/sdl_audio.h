// Sound through SDL_mixer: each clip becomes a chunk in the device's format (one copy: the
// device is opened mono at the clips' rate), each voice a mixer channel. Main thread only,
// like the AudioBackend it implements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace app {

class SdlAudioBackend final : public eng::AudioBackend {
public:
    // Opens the default device at 44100 Hz; nullptr (and *error) when none opens, so the
    // caller can fall back to eng::MakeHeadlessAudioBackend().
    static std::unique_ptr<eng::AudioBackend> Create(std::string* error);
    ~SdlAudioBackend() override;

    int Load(eng::AudioClip clip) override;
    int Start(int clip, bool loop, float volume) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMasterVolume(float v) override;

    // Mono int16 at the clip's rate -> interleaved PCM at freq/format/channels.
    static std::vector<uint8_t> ConvertClip(const eng::AudioClip& clip, int freq, uint16_t format, int channels);

    int DeviceFrequency() const { return freq_; }
    int ChannelCount() const { return int(channelVoice_.size()); }

private:
    SdlAudioBackend() = default;
    int FreeChannel();

    struct Clip {
        eng::AudioClip clip;       // the samples, when they are the device's format
        std::vector<uint8_t> pcm;  // else converted; the chunk only points at one of them
        Mix_Chunk* chunk = nullptr;
    };
    std::vector<std::unique_ptr<Clip>> clips_;
    std::vector<int> channelVoice_;              // voice id that last started on each channel
    std::unordered_map<int, int> voiceChannel_;  // voice id -> channel, while it owns it
    int nextVoice_ = 1;
    int freq_ = 0, channels_ = 0;
    uint16_t format_ = 0;
};

}  // namespace app
