// The player's sound switch, kept in the store as "TRUE" (off) or "FALSE" (on).
#pragma once

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class SoundManager final : public eng::Behaviour {
public:
    explicit SoundManager(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    void Awake() override;  // rewrites the switch in its normal form

    bool IsOnAudio() const;
    void OnOffSound();
    void SwitchOn();
    void SwitchOff();
};

}  // namespace rf
