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

SdlAudioBackend::SdlAudioBackend() {
    for (auto& h : host_) h.store(-1);
}

std::unique_ptr<eng::AudioBackend> SdlAudioBackend::Create(std::string* error, Driver driver) {
    QuietProbe quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio subsystem: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    b->driver_ = std::move(driver);
    if (!b->driver_.open)
        b->driver_.open = [](const SDL_AudioSpec& want, SDL_AudioSpec* have) {
            // Only the buffer may change: the callback always sees mono int16 at kRate, so
            // every clip plays from the samples it was made as (SDL converts for hardware
            // that wants otherwise), and it mixes whatever length the driver asks for.
            return SDL_OpenAudioDevice(nullptr, 0, &want, have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        };
    if (!b->driver_.close) b->driver_.close = [](SDL_AudioDeviceID id) { SDL_CloseAudioDevice(id); };
    if (!b->Open(kEffects, error)) {
        b.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Some drivers open the default device only once: then the one device plays music too,
    // with the short buffer, as it would alone.
    if (!b->Open(kMusic, nullptr)) b->shared_ = true;
    for (const Device& d : b->devices_)
        if (d.id) SDL_PauseAudioDevice(d.id, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    Close(kMusic);
    Close(kEffects);
    AwaitClosed(true);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Open(int device, std::string* error) {
    // A driver that opens only one device may still be closing the last one.
    AwaitClosed(shared_);
    Device& d = devices_[size_t(device)];
    const uint64_t t0 = SDL_GetPerformanceCounter();
    auto session = std::make_shared<Session>(Session{this, device, true});
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = Uint16(device == kMusic ? kMusicFrames : kEffectFrames);
    want.callback = &SdlAudioBackend::Fill;
    want.userdata = session.get();
    SDL_AudioSpec have{};
    d.id = driver_.open(want, &have);
    if (d.id == 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        return false;
    }
    d.session = std::move(session);
    d.frames = have.samples;
    ++d.opens;
    d.lastOpenMs = double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency());
    d.heardAt = now_();
    return true;
}

int SdlAudioBackend::Place(Part part) {
    const int now = HostOf(part);
    if (now >= 0) return now;
    const int own = shared_ ? kEffects : part, other = 1 - own;
    int d = -1;
    QuietProbe quiet(false);
    if (devices_[size_t(own)].id || Open(own, nullptr)) d = own;
    // Its own would not open this time: the other device plays it, late rather than unheard.
    else if (!shared_ && (devices_[size_t(other)].id || Open(other, nullptr))) d = other;
    if (d < 0) return -1;
    Guard g(devices_[size_t(d)].id);
    host_[part].store(d, std::memory_order_relaxed);
    return d;
}

void SdlAudioBackend::Close(int device) {
    Device& d = devices_[size_t(device)];
    if (d.id == 0) return;
    {
        Guard g(d.id);
        d.session->attached = false;  // from its next buffer on the callback writes silence
        for (int p = 0; p < 2; ++p)
            if (HostOf(p) == device) host_[size_t(p)].store(-1);
    }
    // What can't be heard would end unheard; loops wait where they are for the next sound.
    for (int p = 0; p < 2; ++p)
        if (HostId(p) == 0) mixers_[size_t(p)].EndOneShots();
    auto done = std::make_shared<std::atomic<bool>>(false);
    closing_.push_back({std::thread([close = driver_.close, id = d.id, session = std::move(d.session), done] {
                            close(id);
                            done->store(true);
                        }),
                        done});
    d.id = 0;
}

void SdlAudioBackend::AwaitClosed(bool all) {
    std::erase_if(closing_, [all](Closing& c) {
        if (!all && !c.done->load()) return false;
        c.thread.join();
        return true;
    });
}

bool SdlAudioBackend::Audible(int device) const {
    for (int p = 0; p < 2; ++p)
        if (HostOf(p) == device && mixers_[size_t(p)].Audible()) return true;
    return false;
}

void SDLCALL SdlAudioBackend::Fill(void* session, Uint8* stream, int len) {
    const auto* s = static_cast<const Session*>(session);
    SdlAudioBackend* b = s->owner;
    std::array<Mixer*, 2> parts{};
    size_t n = 0;
    if (s->attached)
        for (int p = 0; p < 2; ++p)
            if (b->HostOf(p) == s->index) parts[n++] = &b->mixers_[size_t(p)];
    Mixer::Mix(std::span<Mixer* const>(parts.data(), n), reinterpret_cast<int16_t*>(stream),
               len / int(sizeof(int16_t)));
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
    const Part part = loop ? kMusic : kEffects;
    Mixer& mixer = mixers_[part];
    const std::span<const int16_t> samples =
        clip >= 0 && clip < int(clips_.size()) ? clips_[size_t(clip)]->Samples() : std::span<const int16_t>();
    if (samples.empty()) return mixer.Start({}, loop, volume);  // silent, never playing
    // Opened (still paused) before the voice is added, so the sound's first buffer is its
    // own and at its volume.
    const int at = Place(part);
    if (at < 0) return mixer.Start({}, loop, volume);
    Device& d = devices_[size_t(at)];
    int voice = 0;
    {
        Guard g(d.id);
        const Clip& c = *clips_[size_t(clip)];
        voice = mixer.Start(samples, loop, volume, c.resampled.empty() ? c.clip.mapped.get() : nullptr);
    }
    // A one-shot is heard until it ends (a buffer later at most), a loop while it plays.
    uint64_t heard = now_();
    if (!loop && volume > 0 && master_ > 0)
        heard += (uint64_t(samples.size()) + uint64_t(d.frames)) * 1000 / uint64_t(kRate) + 1;
    d.heardAt = std::max(d.heardAt, heard);
    SDL_PauseAudioDevice(d.id, 0);
    return voice;
}

void SdlAudioBackend::Stop(int voice) {
    // Each mixer ignores the other's ids.
    for (int p = 0; p < 2; ++p) {
        const int at = HostOf(p);
        Guard g(HostId(p));
        // The silence rule counts from now, not from when the device last looked.
        if (at >= 0 && mixers_[size_t(p)].IsPlaying(voice) && Audible(at))
            devices_[size_t(at)].heardAt = std::max(devices_[size_t(at)].heardAt, now_());
        mixers_[size_t(p)].Stop(voice);
    }
}

bool SdlAudioBackend::IsPlaying(int voice) const {
    for (int p = 0; p < 2; ++p) {
        Guard g(HostId(p));
        if (mixers_[size_t(p)].IsPlaying(voice)) return true;
    }
    return false;
}

void SdlAudioBackend::SetClock(std::function<uint64_t()> now) {
    now_ = std::move(now);
    for (Device& d : devices_) d.heardAt = now_();
}

void SdlAudioBackend::SetMasterVolume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    const uint64_t now = now_();
    for (int d = 0; d < 2; ++d) {
        Device& dev = devices_[size_t(d)];
        if (dev.id == 0) continue;
        Guard g(dev.id);
        // Heard until now; muted, nothing is heard from here, not even a one-shot's tail.
        if (Audible(d)) dev.heardAt = std::max(dev.heardAt, now);
        if (master_ == 0) dev.heardAt = std::min(dev.heardAt, now);
    }
    for (int p = 0; p < 2; ++p) {
        Guard g(HostId(p));
        mixers_[size_t(p)].SetMaster(master_);
    }
    // Unmuted with a loop waiting: it goes on where it was.
    for (Part p : {kMusic, kEffects}) {
        bool audible = false;
        {
            Guard g(HostId(p));
            audible = mixers_[p].Audible();
        }
        if (!audible) continue;
        const int at = Place(p);
        if (at < 0) continue;
        Device& dev = devices_[size_t(at)];
        dev.heardAt = std::max(dev.heardAt, now);
        SDL_PauseAudioDevice(dev.id, 0);
    }
}

void SdlAudioBackend::Advance(double) {
    const uint64_t now = now_();
    for (int d = 0; d < 2; ++d) {
        Device& dev = devices_[size_t(d)];
        if (dev.id == 0) continue;
        bool audible = false;
        {
            Guard g(dev.id);
            audible = Audible(d);
        }
        if (audible) dev.heardAt = std::max(dev.heardAt, now);
        else if (now >= dev.heardAt + kSilenceMs) Close(d);
    }
}

std::optional<double> SdlAudioBackend::NextDueIn() const {
    const uint64_t now = now_();
    std::optional<double> due;
    for (int d = 0; d < 2; ++d) {
        const Device& dev = devices_[size_t(d)];
        if (dev.id == 0) continue;
        bool loopHeard = false;
        {
            Guard g(dev.id);
            for (int p = 0; p < 2; ++p)
                if (HostOf(p) == d && mixers_[size_t(p)].LoopAudible())
                    loopHeard = true;
        }
        // A loop heard stays heard until the main thread changes something; else the rule
        // runs when the last sound has been over for kSilenceMs.
        if (loopHeard) continue;
        const uint64_t at = dev.heardAt + kSilenceMs;
        const double in = at > now ? double(at - now) / 1000.0 : 0.0;
        if (!due || in < *due) due = in;
    }
    return due;
}

}  // namespace app
