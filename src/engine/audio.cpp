// Audio: clip registry, clips made later (in the background or between frames), per-request
// sources with delays, and the played log the driver reads.
#include "engine/audio.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

namespace eng {

namespace {
// Frame steps summed in doubles miss a delay by ~1e-16 (five steps of 0.1 leave a hair of
// 0.5); without slack such a sound would start one frame late.
constexpr double kTimeSlack = 1e-9;
// Time a frame may spend making clips when there is no thread for it: the loading bar and
// the first screens keep their pace on a slow phone.
constexpr double kFrameBudget = 0.006;
}  // namespace

// Clips still to be made, and (Background) the worker making them.
struct Audio::Loads {
    struct Job {
        int id;
        ClipMaker make;
        AudioClip made;
        bool done = false;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> todo;           // in order; the worker takes from the front
    std::vector<Job> made;          // made on the worker, not yet handed over
    bool stop = false, busy = false;
    std::function<void()> wakeup;
    std::thread worker;

    void Run() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return stop || !todo.empty(); });
            if (stop) return;
            Job job = std::move(todo.front());
            todo.pop_front();
            busy = true;
            lock.unlock();
            job.make(-1, job.made);
            lock.lock();
            made.push_back(std::move(job));
            if (wakeup) wakeup();  // must not call into this Audio
            busy = false;
            changed.notify_all();
        }
    }
};

Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    backend_->SetMasterVolume(master_);
}

// Sources hold a reference to their Audio: they must be gone before it is.
Audio::~Audio() {
    if (loads_ && loads_->worker.joinable()) {
        {
            std::lock_guard lock(loads_->mutex);
            loads_->stop = true;
        }
        loads_->changed.notify_all();
        loads_->worker.join();
    }
}

int Audio::Register(AudioClip info, int backendHandle) {
    // A clip registered again under its name replaces the old one; its id stays valid.
    if (int id = FindClip(info.name); id >= 0) {
        clips_[size_t(id)] = std::move(info);
        backendClip_[size_t(id)] = backendHandle;
        return id;
    }
    clips_.push_back(std::move(info));
    backendClip_.push_back(backendHandle);
    return int(clips_.size()) - 1;
}

int Audio::AddClip(AudioClip clip) {
    AudioClip info;
    info.name = clip.name;
    info.sampleRate = clip.sampleRate;
    const size_t frames = clip.Samples().size();
    const int handle = backend_->Load(std::move(clip));
    info.samples.clear();
    const int id = Register(std::move(info), handle);
    frames_.resize(clips_.size());
    frames_[size_t(id)] = frames;
    return id;
}

int Audio::AddClipLater(std::string name, ClipMaker make) {
    if (loading_ == ClipLoading::Now) {
        AudioClip clip;
        make(-1, clip);
        clip.name = std::move(name);
        return AddClip(std::move(clip));
    }
    AudioClip info;
    info.name = name;
    const int id = Register(std::move(info), -1);
    frames_.resize(clips_.size());
    if (!loads_) loads_ = std::make_unique<Loads>();
    {
        std::lock_guard lock(loads_->mutex);
        loads_->todo.push_back({id, std::move(make), {}, false});
    }
    if (loading_ == ClipLoading::Background) {
        if (!loads_->worker.joinable()) loads_->worker = std::thread([l = loads_.get()] { l->Run(); });
        loads_->changed.notify_all();
    }
    return id;
}

void Audio::SetWakeup(std::function<void()> fn) {
    if (!loads_) loads_ = std::make_unique<Loads>();
    std::lock_guard lock(loads_->mutex);
    loads_->wakeup = std::move(fn);
}

bool Audio::ClipReady(int id) const {
    return id >= 0 && size_t(id) < backendClip_.size() && backendClip_[size_t(id)] >= 0;
}

bool Audio::LoadsPending() const {
    if (!loads_) return false;
    std::lock_guard lock(loads_->mutex);
    return !loads_->todo.empty() || !loads_->made.empty() || loads_->busy;
}

void Audio::Supply(int id, AudioClip clip) {
    clip.name = clips_[size_t(id)].name;
    clips_[size_t(id)].sampleRate = clip.sampleRate;
    frames_[size_t(id)] = clip.Samples().size();
    backendClip_[size_t(id)] = backend_->Load(std::move(clip));
    // Loops asked for before their clip existed begin now.
    std::vector<AudioSource*> ready;
    std::erase_if(waiting_, [&](AudioSource* s) {
        if (s->clip_ != id) return false;
        ready.push_back(s);
        return true;
    });
    for (AudioSource* s : ready) s->StartVoice();
}

void Audio::TakeMadeClips() {
    if (!loads_) return;
    std::vector<Loads::Job> made;
    {
        std::lock_guard lock(loads_->mutex);
        made.swap(loads_->made);
    }
    if (loading_ == ClipLoading::BetweenFrames) {
        // One slice of work a frame; the clip goes to the backend the frame it is done.
        Loads::Job* job = nullptr;
        {
            std::lock_guard lock(loads_->mutex);
            if (!loads_->todo.empty()) job = &loads_->todo.front();
        }
        if (job && job->make(kFrameBudget, job->made)) {
            std::lock_guard lock(loads_->mutex);
            made.push_back(std::move(loads_->todo.front()));
            loads_->todo.pop_front();
        }
    }
    for (auto& job : made) Supply(job.id, std::move(job.made));
}

void Audio::FinishLoads() {
    if (!loads_) return;
    if (loading_ == ClipLoading::Background) {
        std::unique_lock lock(loads_->mutex);
        loads_->changed.wait(lock, [&] { return loads_->todo.empty() && !loads_->busy; });
    } else {
        std::deque<Loads::Job> todo;
        {
            std::lock_guard lock(loads_->mutex);
            todo.swap(loads_->todo);
        }
        for (auto& job : todo) {
            job.make(-1, job.made);
            std::lock_guard lock(loads_->mutex);
            loads_->made.push_back(std::move(job));
        }
    }
    std::vector<Loads::Job> made;
    {
        std::lock_guard lock(loads_->mutex);
        made.swap(loads_->made);
    }
    for (auto& job : made) Supply(job.id, std::move(job.made));
}

int Audio::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return int(i);
    return -1;
}

const AudioClip* Audio::Clip(int id) const {
    return id >= 0 && size_t(id) < clips_.size() ? &clips_[size_t(id)] : nullptr;
}

double Audio::ClipSeconds(int id) const {
    if (id < 0 || size_t(id) >= clips_.size() || clips_[size_t(id)].sampleRate <= 0) return 0;
    return double(frames_[size_t(id)]) / clips_[size_t(id)].sampleRate;
}

void Audio::SetMasterVolume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    backend_->SetMasterVolume(master_);
}

void Audio::Update(double dt) {
    TakeMadeClips();
    // Voices already playing age first, so a source started now gets its whole duration.
    backend_->Advance(dt);
    std::vector<AudioSource*> due;
    std::erase_if(pending_, [&](AudioSource* s) {
        s->delay_ -= dt;
        if (s->delay_ > kTimeSlack) return false;
        due.push_back(s);
        return true;
    });
    for (AudioSource* s : due) s->StartNow();
}

std::optional<double> Audio::NextDueIn() const {
    std::optional<double> due = backend_->NextDueIn();
    for (const AudioSource* s : pending_) {
        const double d = std::max(s->delay_, 0.0);
        if (!due || d < *due) due = d;
    }
    return due;
}

std::vector<std::string> Audio::TakePlayedLog() {
    std::vector<std::string> out;
    out.swap(played_);
    return out;
}

AudioSource::AudioSource(Audio& audio, int clip, bool loop, float volume, std::string logId)
    : audio_(audio), clip_(clip), loop_(loop), volume_(volume), logId_(std::move(logId)) {}

AudioSource::~AudioSource() { Stop(); }

void AudioSource::Play(double delaySeconds) {
    Stop();
    if (!audio_.Clip(clip_)) return;  // unknown clip: the caller logs missing sound ids
    if (delaySeconds <= 0) {
        StartNow();
        return;
    }
    delay_ = delaySeconds;
    audio_.pending_.push_back(this);
}

void AudioSource::Stop() {
    if (voice_ >= 0) audio_.backend_->Stop(voice_);
    voice_ = -1;
    if (delay_ >= 0) std::erase(audio_.pending_, this);
    delay_ = -1;
    if (waiting_) std::erase(audio_.waiting_, this);
    waiting_ = false;
}

bool AudioSource::IsPlaying() const {
    return delay_ >= 0 || waiting_ || (voice_ >= 0 && audio_.backend_->IsPlaying(voice_));
}

void AudioSource::StartNow() {
    delay_ = -1;
    audio_.played_.push_back(logId_.empty() ? audio_.clips_[size_t(clip_)].name : logId_);
    if (!audio_.ClipReady(clip_)) {
        if (loop_) {
            waiting_ = true;
            audio_.waiting_.push_back(this);
        }
        return;
    }
    StartVoice();
}

void AudioSource::StartVoice() {
    waiting_ = false;
    voice_ = audio_.backend_->Start(audio_.backendClip_[size_t(clip_)], loop_, volume_);
}

}  // namespace eng
