#include "app/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// While the audio drivers are probed, the system's sound library (when SDL uses it) writes a
// page of complaints to stderr on a machine with no sound card; we say it once ourselves.
// It is reached by name, so machines without it need nothing.
extern "C" void QuietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}

class QuietProbe {
public:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // `load`: bring the library in to quiet it (the first opening); else only when SDL's
    // driver already holds it, so reopening never loads and drops it again.
    explicit QuietProbe(bool load = true) {
        lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib_ && load) lib_ = dlopen("libasound.so.2", RTLD_LAZY);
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
    QuietProbe quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio subsystem: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    if (!b->Open(error)) {
        b.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    Close();
    AwaitClosed();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Open(std::string* error) {
    AwaitClosed();  // one device at a time: some drivers open the default device only once
    const uint64_t t0 = SDL_GetPerformanceCounter();
    attached_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kFrames;
    want.callback = &SdlAudioBackend::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: the callback always sees mono int16 at kRate, so every clip plays
    // from the samples it was made as; SDL converts for hardware that wants otherwise.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        return false;
    }
    ++opens_;
    lastOpenMs_ = double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency());
    heardAt_ = now_();
    return true;
}

void SdlAudioBackend::Resume() {
    if (device_ == 0) {
        QuietProbe quiet(false);
        if (!Open(nullptr)) return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioBackend::Close() {
    if (device_ == 0) return;
    {
        Guard g(device_);
        attached_ = false;  // from its next buffer on the callback writes silence
    }
    AwaitClosed();
    closer_ = std::thread([d = device_] { SDL_CloseAudioDevice(d); });
    device_ = 0;
    // What can't be heard would end unheard; loops wait where they are for the next sound.
    mixer_.EndOneShots();
}

void SdlAudioBackend::AwaitClosed() {
    if (closer_.joinable()) closer_.join();
}

void SDLCALL SdlAudioBackend::Fill(void* self, Uint8* stream, int len) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    if (b->attached_) b->mixer_.Mix(reinterpret_cast<int16_t*>(stream), len / int(sizeof(int16_t)));
    else std::fill(stream, stream + len, Uint8(0));
}

std::vector<int16_t> SdlAudioBackend::Resample(const eng::AudioClip& clip, int freq) {
    const std::span<const int16_t> in = clip.Samples();
    std::vector<int16_t> out;
    if (in.empty() || clip.sampleRate <= 0 || freq <= 0) return out;
    const double step = double(clip.sampleRate) / double(freq);
    out.resize(size_t(double(in.size()) / step));
    for (size_t i = 0; i < out.size(); ++i) {
        const double pos = double(i) * step;
        const size_t a = std::min(size_t(pos), in.size() - 1);
        const size_t b = std::min(a + 1, in.size() - 1);
        const double t = pos - double(a);
        out[i] = int16_t(std::lround(in[a] * (1 - t) + in[b] * t));
    }
    return out;
}

int SdlAudioBackend::Load(eng::AudioClip clip) {
    auto c = std::make_unique<Clip>();
    if (clip.sampleRate != kRate) c->resampled = Resample(clip, kRate);
    else c->clip = std::move(clip);  // played from where it is
    clips_.push_back(std::move(c));
    return int(clips_.size()) - 1;
}

int SdlAudioBackend::Start(int clip, bool loop, float volume) {
    const std::span<const int16_t> samples =
        clip >= 0 && clip < int(clips_.size()) ? clips_[size_t(clip)]->Samples() : std::span<const int16_t>();
    if (samples.empty()) return mixer_.Start({}, loop, volume);  // silent, never playing
    // Opened (still paused) before the voice is added, so the sound's first buffer is its
    // own and at its volume.
    if (device_ == 0) {
        QuietProbe quiet(false);
        if (!Open(nullptr)) return mixer_.Start({}, loop, volume);
    }
    int voice = 0;
    {
        Guard g(device_);
        voice = mixer_.Start(samples, loop, volume);
    }
    if (loop && volume > 0) loops_.push_back(voice);
    heardAt_ = now_();
    SDL_PauseAudioDevice(device_, 0);
    return voice;
}

void SdlAudioBackend::Stop(int voice) {
    Guard g(device_);
    if (mixer_.Audible()) heardAt_ = now_();  // heard until now: the silence counts from here
    mixer_.Stop(voice);
    std::erase(loops_, voice);
}

bool SdlAudioBackend::IsPlaying(int voice) const {
    Guard g(device_);
    return mixer_.IsPlaying(voice);
}

void SdlAudioBackend::SetMasterVolume(float v) {
    bool audible = false;
    {
        Guard g(device_);
        if (mixer_.Audible()) heardAt_ = now_();
        mixer_.SetMaster(v);
        audible = mixer_.Audible();
    }
    // Unmuted with a loop waiting: it goes on where it was.
    if (audible && device_ == 0) Resume();
    if (audible) heardAt_ = now_();
}

void SdlAudioBackend::Advance(double) {
    if (device_ == 0) return;
    bool audible = false;
    {
        Guard g(device_);
        audible = mixer_.Audible();
    }
    const uint64_t now = now_();
    if (audible) heardAt_ = now;
    else if (now - heardAt_ >= kSilenceMs) Close();
}

std::optional<double> SdlAudioBackend::NextDueIn() const {
    if (device_ == 0) return std::nullopt;
    bool audible = false, loopHeard = false;
    {
        Guard g(device_);
        audible = mixer_.Audible();
        if (audible && mixer_.Master() > 0)
            for (int v : loops_) loopHeard = loopHeard || mixer_.IsPlaying(v);
    }
    // A loop heard stays heard until the main thread stops it or turns it down (which marks
    // the time); a one-shot ends by itself, so it is looked at again shortly. Once silent,
    // the rule runs when the silence has lasted kSilenceMs.
    if (loopHeard) return std::nullopt;
    if (audible) return 0.25;
    const uint64_t now = now_(), at = heardAt_ + kSilenceMs;
    return at > now ? double(at - now) / 1000.0 : 0.0;
}

}  // namespace app
