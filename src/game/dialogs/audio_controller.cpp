#include "game/dialogs/audio_controller.h"

#include <map>

#include "engine/audio.h"
#include "engine/synth.h"
#include "game/dialogs/tutorial_manager.h"

namespace rf {

AudioController* AudioController::instance = nullptr;

AudioController::~AudioController() {
    if (instance == this) instance = nullptr;
}

void AudioController::Awake() { instance = this; }

void AudioController::LoadSoundBank(const std::string& path) {
    // Rendering the bank is the slowest part of a start; a process renders each file once
    // (tests build many scenes in one process).
    static std::map<std::string, std::vector<eng::SoundBankEntry>> rendered;
    eng::Audio& audio = GetEngine().GetAudio();
    auto it = rendered.find(path);
    if (it == rendered.end()) {
        std::string error;
        const std::string dataDir = GetEngine().GetPlatform().DataDir();
        auto bank = eng::LoadSoundBank(path, 44100, &error, dataDir.empty() ? "" : dataDir + "/sound-cache");
        if (!bank) {
            GetEngine().Log("[SoundManager] " + error);
            return;
        }
        it = rendered.emplace(path, std::move(*bank)).first;
    }
    for (const auto& entry : it->second) {
        SoundInfo info;
        info.id = entry.id;
        info.clipVolume = entry.clipVolume;
        info.audioClip = audio.AddClip(entry.clip);
        soundInfos.push_back(std::move(info));
    }
}

const SoundInfo* AudioController::Find(const std::string& id) const {
    for (const auto& s : soundInfos)
        if (s.id == id) return &s;  // the first entry with an id wins
    return nullptr;
}

void AudioController::Play(const std::string& id, bool loop, float playDelay) {
    const SoundInfo* info = Find(id);
    if (!info) {
        GetEngine().Log("[SoundManager] There is no Sound Info with the given id: " + id);
        return;
    }
    if (isMute) return;
    eng::Node* child = GetNode().CreateChild("sound_" + id);
    auto& holder = child->AddComponent<AudioSourceHolder>();
    holder.source = std::make_unique<eng::AudioSource>(GetEngine().GetAudio(), info->audioClip, loop,
                                                       info->clipVolume, id);
    holder.source->Play(playDelay > 0 ? playDelay : 0);
    PlayingSound ps{info, eng::Handle<AudioSourceHolder>(&holder)};
    (loop ? loopingAudioSources : playingAudioSources).push_back(ps);
}

void AudioController::Drop(PlayingSound& s) {
    if (AudioSourceHolder* h = s.audioSource.Get()) {
        if (h->source) h->source->Stop();
        GetEngine().Destroy(&h->GetNode());
    }
}

void AudioController::Update() {
    for (size_t i = 0; i < playingAudioSources.size();) {
        AudioSourceHolder* h = playingAudioSources[i].audioSource.Get();
        if (!h || !h->source || !h->source->IsPlaying()) {
            Drop(playingAudioSources[i]);
            playingAudioSources.erase(playingAudioSources.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void AudioController::Stop(const std::string& id) {
    for (auto* list : {&playingAudioSources, &loopingAudioSources}) {
        for (size_t i = 0; i < list->size();) {
            if ((*list)[i].soundInfo->id == id) {
                Drop((*list)[i]);
                list->erase(list->begin() + long(i));
            } else {
                ++i;
            }
        }
    }
}

void AudioController::StopAllSounds() {
    for (auto* list : {&playingAudioSources, &loopingAudioSources}) {
        while (!list->empty()) {
            Drop(list->back());
            list->pop_back();
        }
    }
}

void AudioController::Mute(bool ismute) {
    isMute = ismute;
    if (ismute) {
        GetEngine().GetAudio().SetMasterVolume(0);
        StopAllSounds();
    } else {
        GetEngine().GetAudio().SetMasterVolume(1);
        Play("button");
        ContinueSound();
    }
}

void AudioController::ContinueSound() {
    bool onBoard = TutorialManager::instance && TutorialManager::instance->isPlayGameBoard;
    Play(onBoard ? "game" : "menu", true, 0);
}

bool AudioController::IsPlaying(const std::string& id) const {
    for (const auto* list : {&playingAudioSources, &loopingAudioSources})
        for (const auto& s : *list)
            if (s.soundInfo->id == id && s.audioSource.Valid()) return true;
    return false;
}

}  // namespace rf
