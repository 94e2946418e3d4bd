// Sound on SDL's audio device: the device is opened mono int16 at the clips' rate and our
// own mixer (app/sdl/mixer.h) fills its buffers from the clips' samples in place. When
// nothing can be heard for a few seconds the device is closed, so its thread stops waking;
// the next sound opens it again before its first sample.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/sdl/mixer.h"
#include "engine/audio.h"

namespace app {

class SdlAudioBackend final : public eng::AudioBackend {
public:
    static constexpr int kRate = 44100;
    // 2048 frames: 46 ms from a tap to its sound at most, and half the wake-ups of 1024
    // while music plays.
    static constexpr int kFrames = 2048;
    static constexpr uint64_t kSilenceMs = 3000;  // nothing heard this long: the device closes

    // Opens the default device; nullptr (and *error) when none opens, so the caller can fall
    // back to eng::MakeHeadlessAudioBackend().
    static std::unique_ptr<eng::AudioBackend> Create(std::string* error);
    ~SdlAudioBackend() override;

    int Load(eng::AudioClip clip) override;
    int Start(int clip, bool loop, float volume) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMasterVolume(float v) override;
    // Called every frame, and when NextDueIn says: closes the device after kSilenceMs of
    // silence.
    void Advance(double seconds) override;
    std::optional<double> NextDueIn() const override;

    // Mono int16 at the clip's rate -> mono int16 at `freq` (linear is plenty for these
    // soft sounds).
    static std::vector<int16_t> Resample(const eng::AudioClip& clip, int freq);

    bool DeviceOpen() const { return device_ != 0; }
    int VoiceCount() const { return Mixer::kVoices; }
    int Opens() const { return opens_; }
    double LastOpenMilliseconds() const { return lastOpenMs_; }
    // Milliseconds the silence rule counts by (SDL_GetTicks64 unless a test sets its own).
    void SetClock(std::function<uint64_t()> now) { now_ = std::move(now); }

private:
    SdlAudioBackend() = default;
    bool Open(std::string* error);  // leaves the device paused
    void Resume();                  // opens (when closed) and lets the device play
    void Close();  // at once for the caller; SDL's own closing waits on another thread
    void AwaitClosed();
    static void SDLCALL Fill(void* self, Uint8* stream, int len);

    // The callback's lock, held while the main thread touches the mixer.
    class Guard {
    public:
        explicit Guard(SDL_AudioDeviceID d) : d_(d) {
            if (d_) SDL_LockAudioDevice(d_);
        }
        ~Guard() {
            if (d_) SDL_UnlockAudioDevice(d_);
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SDL_AudioDeviceID d_;
    };

    struct Clip {
        eng::AudioClip clip;             // the samples, when they are at the device's rate
        std::vector<int16_t> resampled;  // else these
        std::span<const int16_t> Samples() const { return resampled.empty() ? clip.Samples() : resampled; }
    };
    std::vector<std::unique_ptr<Clip>> clips_;  // voices point into them: never moved
    Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    // SDL_CloseAudioDevice lets two buffers drain (~115 ms at 2048 frames): a frame must not
    // wait for it, so a closing device is handed to this thread, its callback cut off first.
    std::thread closer_;
    bool attached_ = false;  // the callback may mix: read and written under the device's lock
    std::function<uint64_t()> now_ = [] { return uint64_t(SDL_GetTicks64()); };
    uint64_t heardAt_ = 0;  // now_() when something could last be heard
    std::vector<int> loops_;  // voices started as loops with a volume
    int opens_ = 0;
    double lastOpenMs_ = 0;
};

}  // namespace app
