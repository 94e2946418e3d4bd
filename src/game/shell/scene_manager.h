// The scene-wide play state every screen reaches: the level in play and the game mode.
#pragma once

#include "engine/engine.h"

namespace rf {

class PlayGameController;

class SceneManager final : public eng::Behaviour {
public:
    enum class GameMode { Arcade = 0, Classis = 1, Daily = 2 };

    static SceneManager* instance;

    int CurrentLevel = -1;  // level index from 0; the player sees CurrentLevel + 1
    int CurrentMap = 0;
    GameMode m_GameMode = GameMode::Arcade;
    int GameModeSave = 0;  // suffix of the saved-game keys: 0 Arcade, 2 Daily
    PlayGameController* playGameController = nullptr;

    ~SceneManager() override;
    void Awake() override;
};

}  // namespace rf
