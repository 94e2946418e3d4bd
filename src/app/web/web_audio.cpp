#include "app/web/web_audio.h"

// library_rankfall.js
extern "C" {
void rf_audio_load(int clip, const int16_t* samples, int count, int sampleRate);
void rf_audio_start(int clip, int voice, int loop, float volume);
void rf_audio_stop(int voice);
int rf_audio_playing(int voice);
void rf_audio_master(float volume);
}

namespace app {

// The page copies the samples into its own buffer, so the clip goes when this returns.
int WebAudioBackend::Load(eng::AudioClip clip) {
    const int id = nextClip_++;
    const auto samples = clip.Samples();
    rf_audio_load(id, samples.data(), int(samples.size()), clip.sampleRate);
    return id;
}

int WebAudioBackend::Start(int clip, bool loop, float volume) {
    const int voice = nextVoice_++;
    rf_audio_start(clip, voice, loop ? 1 : 0, volume);
    return voice;
}

void WebAudioBackend::Stop(int voice) { rf_audio_stop(voice); }

bool WebAudioBackend::IsPlaying(int voice) const { return rf_audio_playing(voice) != 0; }

void WebAudioBackend::SetMasterVolume(float v) { rf_audio_master(v); }

}  // namespace app
