// Audio: clip registry, per-request sources with delays, and the played log the driver reads.
#include "engine/audio.h"

#include <algorithm>

namespace eng {

namespace {
// Frame steps summed in doubles miss a delay by ~1e-16 (five steps of 0.1 leave a hair of
// 0.5); without slack such a sound would start one frame late.
constexpr double kTimeSlack = 1e-9;
}  // namespace

Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    backend_->SetMasterVolume(master_);
}

// Sources hold a reference to their Audio: they must be gone before it is.
Audio::~Audio() = default;

int Audio::AddClip(AudioClip clip) {
    const int handle = backend_->Load(clip);
    // A clip registered again under its name replaces the old one; its id stays valid.
    if (int id = FindClip(clip.name); id >= 0) {
        clips_[size_t(id)] = std::move(clip);
        backendClip_[size_t(id)] = handle;
        return id;
    }
    clips_.push_back(std::move(clip));
    backendClip_.push_back(handle);
    return int(clips_.size()) - 1;
}

int Audio::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return int(i);
    return -1;
}

const AudioClip* Audio::Clip(int id) const {
    return id >= 0 && size_t(id) < clips_.size() ? &clips_[size_t(id)] : nullptr;
}

void Audio::SetMasterVolume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    backend_->SetMasterVolume(master_);
}

void Audio::Update(double dt) {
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
}

bool AudioSource::IsPlaying() const {
    return delay_ >= 0 || (voice_ >= 0 && audio_.backend_->IsPlaying(voice_));
}

void AudioSource::StartNow() {
    delay_ = -1;
    const auto id = size_t(clip_);
    voice_ = audio_.backend_->Start(audio_.backendClip_[id], loop_, volume_);
    audio_.played_.push_back(logId_.empty() ? audio_.clips_[id].name : logId_);
}

}  // namespace eng
