// Every sound of the game, played by id. One source node per playing sound ("sound_" + id),
// destroyed when it is stopped or, for one-shots, when it has finished.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

struct SoundInfo {
    std::string id;
    int audioClip = -1;  // clip id in the engine's audio
    float clipVolume = 1;
};

// Holds the engine source of one playing sound; stopping the node stops the sound.
class AudioSourceHolder final : public eng::Component {
public:
    std::unique_ptr<eng::AudioSource> source;
};

struct PlayingSound {
    const SoundInfo* soundInfo = nullptr;
    eng::Handle<AudioSourceHolder> audioSource;
};

class AudioController final : public eng::Behaviour {
public:
    explicit AudioController(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    std::vector<SoundInfo> soundInfos;
    std::vector<PlayingSound> playingAudioSources;
    std::vector<PlayingSound> loopingAudioSources;
    bool isMute = false;

    // Fills the table from the sound bank (`path`, JSON recipes). The clips are made as the
    // engine's audio says, perhaps after the first frame; a bank that can't be read is logged.
    void LoadSoundBank(const std::string& path);

    void Play(const std::string& id) { Play(id, false, 0); }
    void Play(const std::string& id, bool loop, float playDelay);
    void Stop(const std::string& id);
    void StopAllSounds();
    void Mute(bool ismute);
    void ContinueSound();

    bool IsPlaying(const std::string& id) const;

    void Update() override;

private:
    const SoundInfo* Find(const std::string& id) const;
    void Drop(PlayingSound& s);
};

// Plays `id` through the game's audio controller; nothing in a scene built without one.
void PlaySound(const GameContext& ctx, const std::string& id);

}  // namespace rf
