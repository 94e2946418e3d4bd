// Stands in for the sound device until it is opened, after the first frame: opening one can
// take longer than the whole first frame, and nothing is heard before it anyway. Clips handed
// over meanwhile are kept and passed on; a loop started meanwhile begins on the device, a
// one-shot does not (it would only sound late). Without a device the game stays silent.
// Main thread only, like the AudioBackend it implements.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"

namespace app {

class DeferredAudioBackend final : public eng::AudioBackend {
public:
    int Load(eng::AudioClip clip) override;
    int Start(int clip, bool loop, float volume) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMasterVolume(float v) override;
    void Advance(double seconds) override;
    std::optional<double> NextDueIn() const override;

    // The opened device, or nullptr when none opened (silent from then on). Once only.
    void Attach(std::unique_ptr<eng::AudioBackend> device);
    bool Attached() const { return attached_; }

private:
    struct Voice {
        int clip;
        bool loop;
        float volume;
        int device = -1;  // the device's voice, once it plays there
    };

    std::unique_ptr<eng::AudioBackend> device_;
    bool attached_ = false;
    std::vector<eng::AudioClip> waiting_;  // clips kept until the device opens, by handle
    std::vector<int> deviceClip_;          // handle -> the device's clip (-1: none)
    std::unordered_map<int, Voice> voices_;
    int nextVoice_ = 1;
    float master_ = 1;
};

}  // namespace app
