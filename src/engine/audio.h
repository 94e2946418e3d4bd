// Audio output: clips, sources created per request, master volume.
// A backend does the actual output; the headless one only keeps time, so "a one-shot has
// finished" is true after its duration of real game time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

// Samples that stay in a file (the sound cache), mapped read-only: the system keeps in
// memory only what is played lately and may drop and reread it, so a clip costs no memory
// of the game's own.
class MappedSamples {
public:
    // The `count` samples at byte `offset` of `path`; nullptr when it can't be mapped.
    static std::shared_ptr<const MappedSamples> Open(const std::string& path, size_t offset, size_t count);
    ~MappedSamples();
    MappedSamples(const MappedSamples&) = delete;
    MappedSamples& operator=(const MappedSamples&) = delete;
    const int16_t* data() const { return data_; }
    size_t size() const { return count_; }
    // Drops the pages read so far from the game's memory (they stay in the file and come
    // back on the next read): a music loop nobody plays need not hold its megabytes.
    void Release() const;
    // Copies samples [first, first + count) from the file into `out` without mapping them
    // (music streams so); returns how many it copied, fewer when the file fell short.
    size_t Read(size_t first, int16_t* out, size_t count) const;

private:
    MappedSamples() = default;
    int fd_ = -1;
    size_t offset_ = 0;  // of the first sample in the file
    void* base_ = nullptr;
    size_t length_ = 0;
    const int16_t* data_ = nullptr;
    size_t count_ = 0;
};

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono
    std::shared_ptr<const MappedSamples> mapped;  // when set, the samples (and `samples` is empty)
    std::span<const int16_t> Samples() const {
        return mapped ? std::span<const int16_t>(mapped->data(), mapped->size()) : std::span<const int16_t>(samples);
    }
    double Duration() const { return sampleRate > 0 ? double(Samples().size()) / sampleRate : 0.0; }
};

// What a platform must do to make sound. All calls on the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Takes the clip (a backend keeps it in its device's format); returns a clip handle.
    virtual int Load(AudioClip clip) = 0;
    virtual int Start(int clip, bool loop, float volume) = 0;        // returns a voice id
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void SetMasterVolume(float v) = 0;
    virtual void Advance(double /*seconds*/) {}                      // headless time keeping
    // Seconds until Advance has work of its own (a device to close after silence), so a
    // loop that sleeps on a still screen wakes for it; nullopt: none is due.
    virtual std::optional<double> NextDueIn() const { return std::nullopt; }
};

std::unique_ptr<AudioBackend> MakeHeadlessAudioBackend();

class AudioSource;

// When clips registered with AddClipLater are made.
enum class ClipLoading {
    Now,            // in the call (headless runs and tests: every clip exists at once)
    Background,     // on one worker thread, each handed over in the next Update
    BetweenFrames,  // a slice of time in each Update (a page without threads)
};

// Makes a clip: works for about `budgetSeconds` (< 0: to the end) and returns true once
// `out` holds the clip. Runs on the worker thread in Background mode.
using ClipMaker = std::function<bool(double budgetSeconds, AudioClip& out)>;

// Owns clips and sources. Game code creates a source per sound request.
class Audio {
public:
    explicit Audio(std::unique_ptr<AudioBackend> backend);
    ~Audio();

    // Registers a clip under its name; returns its id (>= 0). The backend gets the clip (in
    // its own format); this keeps only its name, rate and length.
    int AddClip(AudioClip clip);
    // Registers a clip whose samples `make` produces as the loading mode says. Until it
    // exists a one-shot on it plays nothing (it would only sound late) and a loop begins
    // when it arrives. Clips are made in the order they were added.
    int AddClipLater(std::string name, ClipMaker make);
    void SetClipLoading(ClipLoading mode) { loading_ = mode; }
    ClipLoading GetClipLoading() const { return loading_; }
    // Called on the worker thread when a clip is ready, so a sleeping loop can wake.
    void SetWakeup(std::function<void()> fn);
    bool ClipReady(int id) const;
    bool LoadsPending() const;  // clips still to be made or handed over
    // Blocks until every clip is made, then hands them over (tests, tools).
    void FinishLoads();
    int FindClip(const std::string& name) const;  // -1 when unknown
    const AudioClip* Clip(int id) const;  // name and rate (the samples are the backend's)
    double ClipSeconds(int id) const;     // 0 until the clip exists

    float MasterVolume() const { return master_; }
    void SetMasterVolume(float v);

    // Engine::Frame calls this with game time; starts delayed sources, updates playing state.
    void Update(double dt);
    // Seconds until Update has work without a frame asking for it: the backend's own due
    // time, or a delayed source's start (in game seconds, so at most early when time runs
    // slow); nullopt when nothing is due.
    std::optional<double> NextDueIn() const;

    // Ids of sounds started since the last call (for the driver's "sounds" command).
    std::vector<std::string> TakePlayedLog();

    AudioBackend& Backend() { return *backend_; }

private:
    friend class AudioSource;
    struct Loads;
    int Register(AudioClip info, int backendHandle);
    void Supply(int id, AudioClip clip);
    void TakeMadeClips();

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioClip> clips_;  // without samples
    std::vector<int> backendClip_;  // -1 while the clip is still being made
    std::vector<size_t> frames_;    // samples of each clip
    std::vector<AudioSource*> pending_;  // sources waiting for their delay
    std::vector<AudioSource*> waiting_;  // loops waiting for their clip
    ClipLoading loading_ = ClipLoading::Now;
    std::unique_ptr<Loads> loads_;
    std::vector<std::string> played_;
    float master_ = 1;
};

// One playing sound. Destroying it stops the voice.
class AudioSource {
public:
    AudioSource(Audio& audio, int clip, bool loop, float volume, std::string logId = {});
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void Play(double delaySeconds = 0);
    void Stop();
    bool IsPlaying() const;  // true while waiting for its delay, too

private:
    friend class Audio;
    void StartNow();  // starts the voice and logs it; clip_ must be valid
    void StartVoice();
    Audio& audio_;
    int clip_;
    bool loop_;
    float volume_;
    std::string logId_;
    int voice_ = -1;
    double delay_ = -1;  // >= 0 while waiting
    bool waiting_ = false;  // a loop waiting for its clip to be made
};

}  // namespace eng
