// Sound on SDL's audio devices: each is opened mono int16 at the clips' rate and our own
// mixer (app/sdl/mixer.h) fills its buffers from the clips' samples in place. Music (the
// loops) plays on a device with a long buffer, so its thread wakes a few times a second; the
// one-shots play on a short-buffer device opened on demand, so a tap is heard at once. Where
// the driver opens only one device, that one plays both with the short buffer. A device with
// nothing to be heard for a few seconds is closed, so its thread stops waking; the next
// sound opens it again before its first sample.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    // One-shots: 2048 frames, 46 ms from a tap to its sound at most.
    static constexpr int kEffectFrames = 2048;
    // Music: 16384 frames, 372 ms: a change of music or volume may lag that much (a loop
    // has no moment to meet), and the audio thread wakes under 3 times a second while music
    // plays instead of 22.
    static constexpr int kMusicFrames = 16384;
    static constexpr uint64_t kSilenceMs = 3000;  // nothing heard this long: a device closes

    // What the sounds are played as: loops are music, the rest effects.
    enum Part { kMusic = 0, kEffects = 1 };

    // How devices are opened and closed: SDL's default device unless a test puts its own
    // (`close` runs on a helper thread).
    struct Driver {
        std::function<SDL_AudioDeviceID(const SDL_AudioSpec& want, SDL_AudioSpec* have)> open;
        std::function<void(SDL_AudioDeviceID)> close;
    };

    // Opens the default device; nullptr (and *error) when none opens, so the caller can fall
    // back to eng::MakeHeadlessAudioBackend().
    static std::unique_ptr<eng::AudioBackend> Create(std::string* error, Driver driver = {});
    ~SdlAudioBackend() override;

    int Load(eng::AudioClip clip) override;
    int Start(int clip, bool loop, float volume) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMasterVolume(float v) override;
    // Called every frame, and when NextDueIn says: closes a device after kSilenceMs of silence.
    void Advance(double seconds) override;
    std::optional<double> NextDueIn() const override;

    // Mono int16 at the clip's rate -> mono int16 at `freq` (linear is plenty for these
    // soft sounds).
    static std::vector<int16_t> Resample(const eng::AudioClip& clip, int freq);

    // One device plays both parts (the driver would not open a second one).
    bool Shared() const { return shared_; }
    // The device that plays `part` is open (the shared one, when Shared()).
    bool DeviceOpen(Part part) const { return Home(part).id != 0; }
    // Which device plays `part` now: its own, the other one (when its own would not open),
    // or -1 (closed).
    int PlayedOn(Part part) const { return HostOf(part); }
    int BufferFrames(Part part) const { return Home(part).frames; }  // as the driver gave it
    int Opens(Part part) const { return Home(part).opens; }
    double LastOpenMilliseconds(Part part) const { return Home(part).lastOpenMs; }
    int VoiceCount() const { return Mixer::kVoices; }
    // Milliseconds the silence rule counts by (SDL_GetTicks64 unless a test sets its own);
    // the rule counts afresh from the new clock's now.
    void SetClock(std::function<uint64_t()> now);

private:
    // What a callback sees of its device: one per opening, so a device still closing never
    // mixes for the one opened after it.
    struct Session {
        SdlAudioBackend* owner = nullptr;
        int index = 0;
        bool attached = true;  // the callback may mix: read and written under the device's lock
    };
    struct Device {
        SDL_AudioDeviceID id = 0;
        std::shared_ptr<Session> session;
        int frames = 0;
        uint64_t heardAt = 0;  // now_() until which something could be heard
        int opens = 0;
        double lastOpenMs = 0;
    };
    struct Closing {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    SdlAudioBackend();
    const Device& Home(Part part) const { return devices_[shared_ ? kEffects : part]; }
    bool Open(int device, std::string* error);  // leaves the device paused
    int Place(Part part);                        // the device that plays `part`, opened if need be
    void Close(int device);  // at once for the caller; SDL's own closing waits on another thread
    void AwaitClosed(bool all);  // all, or only those done
    bool Audible(int device) const;  // under its lock
    static void SDLCALL Fill(void* session, Uint8* stream, int len);

    // The callback's lock, held while the main thread touches a mixer it plays.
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
    int HostOf(int part) const { return host_[size_t(part)].load(std::memory_order_relaxed); }
    SDL_AudioDeviceID HostId(int part) const {
        const int d = HostOf(part);
        return d >= 0 ? devices_[size_t(d)].id : 0;
    }

    struct Clip {
        eng::AudioClip clip;             // the samples, when they are at the device's rate
        std::vector<int16_t> resampled;  // else these
        std::span<const int16_t> Samples() const { return resampled.empty() ? clip.Samples() : resampled; }
    };
    std::vector<std::unique_ptr<Clip>> clips_;  // voices point into them: never moved
    std::array<Mixer, 2> mixers_{Mixer(kMusic), Mixer(kEffects)};  // by Part
    std::array<Device, 2> devices_;                               // each Part's own
    // The device each part's mixer is played by (-1: none); changed under that device's
    // lock, read by every callback.
    std::array<std::atomic<int>, 2> host_{};
    bool shared_ = false;  // set once, before anything plays
    float master_ = 1;
    Driver driver_;
    std::vector<Closing> closing_;
    std::function<uint64_t()> now_ = [] { return uint64_t(SDL_GetTicks64()); };
};

}  // namespace app
