/*
 * Hands out its own clip and voice numbers and maps them to the device's, so numbers given before
 * Attach still hold after it. Until then Load stores clips and Start records loops. Attach loads
 * those clips and starts those loops, and from there on calls go through the two tables to the
 * device.
 */
#include "app/sdl/deferred_audio.h"

namespace app {

int DeferredAudioBackend::Load(eng::AudioClip clip) {
    const int handle = int(deviceClip_.size());
    if (attached_) {
        // A silent run adds an entry too, so the returned handle is a valid index either way.
        deviceClip_.push_back(device_ ? device_->Load(std::move(clip)) : -1);
    } else {
        deviceClip_.push_back(-1);
        waiting_.push_back(std::move(clip));  // one per handle until the device opens
    }
    return handle;
}

int DeferredAudioBackend::Start(int clip, bool loop, float volume) {
    if (clip < 0 || size_t(clip) >= deviceClip_.size()) return -1;
    if (attached_ && !device_) return -1;
    if (!attached_ && !loop) return -1;  // before the device a one-shot would only sound late
    const int id = nextVoice_++;
    Voice v{clip, loop, volume};
    // If the clip has no copy on the device, the voice is still recorded with device -1: IsPlaying
    // says false, and Advance drops it if it is a one-shot.
    if (attached_ && deviceClip_[size_t(clip)] >= 0) v.device = device_->Start(deviceClip_[size_t(clip)], loop, volume);
    voices_.emplace(id, v);
    return id;
}

void DeferredAudioBackend::Stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (device_ && it->second.device >= 0) device_->Stop(it->second.device);
    // This also cancels a loop stopped before Attach, which starts only what is still in the
    // table.
    voices_.erase(it);
}

bool DeferredAudioBackend::IsPlaying(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (!attached_) return it->second.loop;
    return device_ && it->second.device >= 0 && device_->IsPlaying(it->second.device);
}

void DeferredAudioBackend::SetMasterVolume(float v) {
    master_ = v;
    if (device_) device_->SetMasterVolume(v);
}

void DeferredAudioBackend::Advance(double seconds) {
    if (device_) device_->Advance(seconds);
    // Finished one-shots are forgotten, so the table stays the size of what plays.
    if (!attached_ || !device_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->second.loop && (it->second.device < 0 || !device_->IsPlaying(it->second.device))) it = voices_.erase(it);
        else ++it;
    }
}

std::optional<double> DeferredAudioBackend::NextDueIn() const {
    return device_ ? device_->NextDueIn() : std::nullopt;
}

void DeferredAudioBackend::Attach(std::unique_ptr<eng::AudioBackend> device) {
    if (attached_) return;
    attached_ = true;
    device_ = std::move(device);
    if (!device_) {
        waiting_.clear();
        voices_.clear();
        return;
    }
    device_->SetMasterVolume(master_);
    // Both vectors grew by one per Load, so index i is the same clip in each. The loops below need
    // the device handles stored here.
    for (size_t i = 0; i < waiting_.size(); ++i) deviceClip_[i] = device_->Load(std::move(waiting_[i]));
    waiting_.clear();
    for (auto& [id, v] : voices_)
        if (deviceClip_[size_t(v.clip)] >= 0) v.device = device_->Start(deviceClip_[size_t(v.clip)], v.loop, v.volume);
}

}  // namespace app
