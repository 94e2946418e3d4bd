/*
 * Plays sounds by id from a loaded bank, giving each one its own child node and audio source.
 * One-shots and loops are kept in separate lists: Update clears away finished one-shots, while
 * loops run until Stop or StopAllSounds. The bank has to be loaded before Play can find an id, and
 * muting empties both lists, so unmuting starts the music afresh.
 */
#include "game/dialogs/audio_controller.h"

#include <map>

#include "engine/audio.h"
#include "engine/sound_loader.h"
#include "game/dialogs/tutorial_manager.h"

namespace rf {

void PlaySound(const GameContext& ctx, const std::string& id) {
    if (ctx.audio) ctx.audio->Play(id);
}

void AudioController::LoadSoundBank(const std::string& path) {
    std::string error;
    const auto bank = eng::LoadSoundBankInto(GetEngine().GetAudio(), path, 44100,
                                             GetEngine().GetPlatform().SoundCacheDir(), &error);
    // A failed load is logged and leaves the sounds already listed as they were.
    if (!bank) {
        GetEngine().Log("[SoundManager] " + error);
        return;
    }
    for (const auto& entry : *bank) soundInfos.push_back({entry.id, entry.clip, entry.clipVolume});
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
    // Checked after the lookup, so an unknown id is logged even while muted. A muted request is
    // dropped, not kept for later.
    if (isMute) return;
    eng::Node* child = GetNode().CreateChild("sound_" + id);
    auto& holder = child->AddComponent<AudioSourceHolder>();
    holder.source = std::make_unique<eng::AudioSource>(GetEngine().GetAudio(), info->audioClip, loop,
                                                       info->clipVolume, id);
    // A negative delay counts as none: -0.5 becomes 0.
    holder.source->Play(playDelay > 0 ? playDelay : 0);
    // The entry points into soundInfos instead of copying, so that element must stay at its
    // address while the entry is listed.
    PlayingSound ps{info, eng::Handle<AudioSourceHolder>(&holder)};
    (loop ? loopingAudioSources : playingAudioSources).push_back(ps);
}

void AudioController::Drop(PlayingSound& s) {
    // The handle yields null once the holder is gone, and then nothing is left to stop. Callers
    // remove the list entry themselves.
    if (AudioSourceHolder* h = s.audioSource.Get()) {
        if (h->source) h->source->Stop();
        GetEngine().Destroy(&h->GetNode());
    }
}

void AudioController::Update() {
    // The index moves on only when an entry is kept, because erasing shifts the next one into the
    // same place.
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
    // Set before anything else, since Play reads it: the two sounds started on unmuting would
    // otherwise be dropped.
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
    // Without a tutorial manager this falls back to the menu music.
    bool onBoard = ctx.tutorial && ctx.tutorial->isPlayGameBoard;
    Play(onBoard ? "game" : "menu", true, 0);
}

// A one-shot that has ended still counts until the next Update removes it, as only the list and
// the handle are checked.
bool AudioController::IsPlaying(const std::string& id) const {
    for (const auto* list : {&playingAudioSources, &loopingAudioSources})
        for (const auto& s : *list)
            if (s.soundInfo->id == id && s.audioSource.Valid()) return true;
    return false;
}

}  // namespace rf
