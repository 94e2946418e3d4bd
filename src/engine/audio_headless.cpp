// Headless audio: no sound, only time. A voice lives for its clip's duration of advanced
// game time (loops until stopped), so tests and the driver can see a one-shot finish.
#include <map>
#include <vector>

#include "engine/audio.h"

namespace eng {

namespace {

// Same slack as Audio's delays: a clip advanced by its length in frame steps has ended.
constexpr double kTimeSlack = 1e-9;

class HeadlessAudioBackend final : public AudioBackend {
public:
    int Load(AudioClip clip) override {
        durations_.push_back(clip.Duration());
        return int(durations_.size()) - 1;
    }

    int Start(int clip, bool loop, float /*volume*/) override {
        const double d = clip >= 0 && size_t(clip) < durations_.size() ? durations_[size_t(clip)] : 0.0;
        const int id = nextVoice_++;
        voices_[id] = Voice{d, loop};
        return id;
    }

    void Stop(int voice) override { voices_.erase(voice); }

    bool IsPlaying(int voice) const override {
        auto it = voices_.find(voice);
        return it != voices_.end() && (it->second.loop || it->second.remaining > kTimeSlack);
    }

    void SetMasterVolume(float /*v*/) override {}

    void Advance(double seconds) override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            if (!v.loop) v.remaining -= seconds;
            it = !v.loop && v.remaining <= kTimeSlack ? voices_.erase(it) : std::next(it);
        }
    }

private:
    struct Voice {
        double remaining = 0;
        bool loop = false;
    };
    std::vector<double> durations_;
    std::map<int, Voice> voices_;
    int nextVoice_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeHeadlessAudioBackend() { return std::make_unique<HeadlessAudioBackend>(); }

}  // namespace eng
