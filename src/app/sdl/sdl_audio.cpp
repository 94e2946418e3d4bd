#include "app/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace app {

namespace {

constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 64;

int MixLevel(float v) { return std::clamp(int(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

// While the audio drivers are probed, the system's sound library (when SDL uses it) writes a
// page of complaints to stderr on a machine with no sound card; we say it once ourselves.
// It is reached by name, so machines without it need nothing.
extern "C" void QuietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}

class QuietProbe {
public:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    QuietProbe() {
        lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib_) lib_ = dlopen("libasound.so.2", RTLD_LAZY);
        if (lib_) set_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (set_) set_(&QuietSoundLibrary);
    }
    ~QuietProbe() {
        if (set_) set_(nullptr);  // its own reporting again, for a device that did open
        if (lib_) dlclose(lib_);
    }
    QuietProbe(const QuietProbe&) = delete;
    QuietProbe& operator=(const QuietProbe&) = delete;

private:
    void* lib_ = nullptr;
    SetHandler set_ = nullptr;
};

}  // namespace

std::unique_ptr<eng::AudioBackend> SdlAudioBackend::Create(std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<eng::AudioBackend> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    QuietProbe quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("no audio subsystem");
    // Mono at the clips' rate: every clip is then played from the very samples it was made
    // as (no copy in a second format); SDL turns the mix into what the hardware wants.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 1, 1024, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE) != 0) {
        auto r = fail("no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return r;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    b->freq_ = freq;
    b->format_ = format;
    b->channels_ = channels;
    b->channelVoice_.assign(size_t(Mix_AllocateChannels(kInitialChannels)), 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& c : clips_)
        if (c->chunk) Mix_FreeChunk(c->chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<uint8_t> SdlAudioBackend::ConvertClip(const eng::AudioClip& clip, int freq, uint16_t format, int channels) {
    std::vector<uint8_t> out;
    const std::span<const int16_t> in = clip.Samples();
    if (in.empty() || clip.sampleRate <= 0 || freq <= 0 || channels <= 0) return out;
    // SDL's resampler holds back its last block, so the rate is changed here (linear is
    // plenty for these soft sounds) and SDL only converts format and channels.
    std::span<const int16_t> mono = in;
    std::vector<int16_t> resampled;
    if (clip.sampleRate != freq) {
        const double step = double(clip.sampleRate) / double(freq);
        const size_t n = size_t(double(in.size()) / step);
        resampled.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double pos = double(i) * step;
            const size_t a = std::min(size_t(pos), in.size() - 1);
            const size_t b = std::min(a + 1, in.size() - 1);
            const double t = pos - double(a);
            resampled[i] = int16_t(std::lround(in[a] * (1 - t) + in[b] * t));
        }
        mono = resampled;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, freq, SDL_AudioFormat(format), Uint8(channels), freq);
    if (!stream) return out;
    const int inBytes = int(mono.size() * sizeof(int16_t));
    if (SDL_AudioStreamPut(stream, mono.data(), inBytes) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        out.resize(size_t(SDL_AudioStreamAvailable(stream)));
        const int got = out.empty() ? 0 : SDL_AudioStreamGet(stream, out.data(), int(out.size()));
        out.resize(got > 0 ? size_t(got) : 0);
    }
    SDL_FreeAudioStream(stream);
    return out;
}

int SdlAudioBackend::Load(eng::AudioClip clip) {
    auto c = std::make_unique<Clip>();
    if (clip.sampleRate == freq_ && format_ == AUDIO_S16SYS && channels_ == 1) {
        c->clip = std::move(clip);  // already the device's format: played from where it is
        const auto s = c->clip.Samples();
        if (!s.empty())
            c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(s.data())),
                                         Uint32(s.size() * sizeof(int16_t)));
    } else {
        c->pcm = ConvertClip(clip, freq_, format_, channels_);
        if (!c->pcm.empty()) c->chunk = Mix_QuickLoad_RAW(c->pcm.data(), Uint32(c->pcm.size()));
    }
    clips_.push_back(std::move(c));
    return int(clips_.size()) - 1;
}

int SdlAudioBackend::FreeChannel() {
    for (int ch = 0; ch < int(channelVoice_.size()); ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (int(channelVoice_.size()) >= kMaxChannels) return -1;
    const int first = int(channelVoice_.size());
    channelVoice_.resize(size_t(Mix_AllocateChannels(std::min(kMaxChannels, first + 16))), 0);
    return first < int(channelVoice_.size()) ? first : -1;
}

int SdlAudioBackend::Start(int clip, bool loop, float volume) {
    const int voice = nextVoice_++;
    if (clip < 0 || clip >= int(clips_.size()) || !clips_[size_t(clip)]->chunk) return voice;  // silent, never playing
    const int ch = FreeChannel();
    if (ch < 0) return voice;
    // Volume before play: setting it after would let the first buffer out at full level.
    Mix_Volume(ch, MixLevel(volume));
    if (Mix_PlayChannel(ch, clips_[size_t(clip)]->chunk, loop ? -1 : 0) < 0) return voice;
    if (const int old = channelVoice_[size_t(ch)]; old != 0) voiceChannel_.erase(old);
    channelVoice_[size_t(ch)] = voice;
    voiceChannel_[voice] = ch;
    return voice;
}

void SdlAudioBackend::Stop(int voice) {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return;
    const int ch = it->second;
    if (channelVoice_[size_t(ch)] == voice) {
        Mix_HaltChannel(ch);
        channelVoice_[size_t(ch)] = 0;
    }
    voiceChannel_.erase(it);
}

bool SdlAudioBackend::IsPlaying(int voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return false;
    // A channel reused by a newer voice no longer speaks for this one.
    return channelVoice_[size_t(it->second)] == voice && Mix_Playing(it->second) != 0;
}

void SdlAudioBackend::SetMasterVolume(float v) { Mix_MasterVolume(MixLevel(v)); }

}  // namespace app
