// Sound through the page's Web Audio. Browsers start audio only after a touch or key, so
// until then voices keep their time without sound, and the loops still playing begin
// when the page unlocks audio. Main thread only, like the AudioBackend it implements.
#pragma once

#include "engine/audio.h"

namespace app {

class WebAudioBackend final : public eng::AudioBackend {
public:
    int Load(eng::AudioClip clip) override;
    int Start(int clip, bool loop, float volume) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMasterVolume(float v) override;

private:
    int nextClip_ = 1;
    int nextVoice_ = 1;
};

}  // namespace app
