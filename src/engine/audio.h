// Audio output: clips, sources created per request, master volume.
// A backend does the actual output; the headless one only keeps time, so "a one-shot has
// finished" is true after its duration of real game time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono
    double Duration() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

// What a platform must do to make sound. All calls on the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int Load(const AudioClip& clip) = 0;                     // returns a clip handle
    virtual int Start(int clip, bool loop, float volume) = 0;        // returns a voice id
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void SetMasterVolume(float v) = 0;
    virtual void Advance(double /*seconds*/) {}                      // headless time keeping
};

std::unique_ptr<AudioBackend> MakeHeadlessAudioBackend();

class AudioSource;

// Owns clips and sources. Game code creates a source per sound request.
class Audio {
public:
    explicit Audio(std::unique_ptr<AudioBackend> backend);
    ~Audio();

    // Registers a clip under its name; returns its id (>= 0).
    int AddClip(AudioClip clip);
    int FindClip(const std::string& name) const;  // -1 when unknown
    const AudioClip* Clip(int id) const;

    float MasterVolume() const { return master_; }
    void SetMasterVolume(float v);

    // Engine::Frame calls this with game time; starts delayed sources, updates playing state.
    void Update(double dt);

    // Ids of sounds started since the last call (for the driver's "sounds" command).
    std::vector<std::string> TakePlayedLog();

    AudioBackend& Backend() { return *backend_; }

private:
    friend class AudioSource;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioClip> clips_;
    std::vector<int> backendClip_;
    std::vector<AudioSource*> pending_;  // sources waiting for their delay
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
    Audio& audio_;
    int clip_;
    bool loop_;
    float volume_;
    std::string logId_;
    int voice_ = -1;
    double delay_ = -1;  // >= 0 while waiting
};

}  // namespace eng
