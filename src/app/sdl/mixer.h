// The desktop's mixing core: voices that play mono int16 clips from their own samples (no
// copy; a loop from the sound cache streams from its file), summed into one mono int16
// buffer. It knows no device and takes no lock: its owner calls it from the device's
// callback and, under the device's lock, from the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace eng {
class MappedSamples;
}

namespace app {

class Mixer {
public:
    static constexpr int kVoices = 64;

    // `family` (0 or 1) marks this mixer's ids, so two mixers behind one backend never hand
    // out the same id and each ignores the other's.
    explicit Mixer(int family = 0) : family_((family & 1) << 29) {}

    // Plays `samples` (which must outlive the voice) at `volume` (clamped to 0..1), applied
    // from its first sample. Returns the voice's id; an empty clip or no free voice gives an
    // id that never plays. When the samples are `pages` (mapped from a file), a loop streams
    // from the file through a small window of its own instead of reading the mapping, and a
    // one-shot's pages go back when it ends: neither holds its file in memory.
    int Start(std::span<const int16_t> samples, bool loop, float volume, const eng::MappedSamples* pages = nullptr);
    void Stop(int id);  // a stale or unknown id is ignored
    bool IsPlaying(int id) const;

    void SetMaster(float volume);  // clamped to 0..1
    float Master() const { return float(master_) / kUnity; }

    // Something playing can be heard: a voice with a volume, and the master above zero.
    bool Audible() const;
    // A loop can be heard: audible until the main thread says otherwise.
    bool LoopAudible() const;
    int Playing() const { return activeCount_; }
    // Frees every one-shot; loops keep their place.
    void EndOneShots();

    // Writes `frames` samples: the playing voices summed and saturated (silence when none
    // plays). Touches only playing voices; a one-shot that ends frees its voice.
    void Mix(int16_t* out, int frames);
    // The same for several mixers summed into one buffer (saturated once, as one mixer's
    // voices are); an empty list writes silence.
    static void Mix(std::span<Mixer* const> mixers, int16_t* out, int frames);

private:
    static constexpr int32_t kUnity = 1 << 15;  // gains are Q15
    struct Voice {
        const int16_t* data = nullptr;
        uint32_t length = 0, pos = 0;
        int32_t gain = 0;
        int id = 0;  // 0 while free
        bool loop = false;
        const eng::MappedSamples* pages = nullptr;
        std::vector<int16_t> window;  // a streamed loop's samples [windowAt, + windowLength)
        uint32_t windowAt = 0, windowLength = 0;
    };
    static constexpr int kBlock = 512;
    // 128 kB, 1.5 s at 44.1 kHz: a read every fourth buffer of a music device.
    static constexpr uint32_t kWindow = 65536;
    static void Refill(Voice& v);  // the window from the voice's place on
    static constexpr int kMaxSerial = (1 << 23) - 1;  // below the family bit
    void Accumulate(int32_t* acc, int n);  // adds one block of the playing voices
    bool Audible(bool loopsOnly) const;
    void Free(int activeIndex);
    int FindActive(int id) const;

    std::array<Voice, kVoices> voices_{};
    std::array<uint8_t, kVoices> active_{};  // slots of playing voices, the first activeCount_
    int activeCount_ = 0;
    int32_t master_ = kUnity;
    int serial_ = 0;
    int family_ = 0;
};

}  // namespace app
