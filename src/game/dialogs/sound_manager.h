// The player's sound switch, kept in the store as "TRUE" (off) or "FALSE" (on).
#pragma once

#include "engine/engine.h"

namespace rf {

class SoundManager final : public eng::Behaviour {
public:
    static SoundManager* instance;

    ~SoundManager() override;
    void Awake() override;  // registers and rewrites the switch in its normal form

    bool IsOnAudio() const;
    void OnOffSound();
    void SwitchOn();
    void SwitchOff();
};

}  // namespace rf
