// One sliding box of the map boxes screen: a grid of twenty level buttons and the map's name.
#pragma once

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "game/core/map_data.h"

namespace rf {

class LevelController;

class MapBoxController final : public eng::Behaviour {
public:
    LevelController* Template = nullptr;  // the first button, built with the scene
    // Makes one more button like the template, as a child of `grid`.
    std::function<LevelController&(eng::Node* grid)> makeButton;
    std::vector<LevelController*> CurrentLevelList;
    eng::Text* Level = nullptr;  // the map's name
    int CurrentLevel = 0;        // index of the last button filled
    eng::GridLayout* gridLayout = nullptr;
    int LevelPerMap = kLevelsPerMap;
    int MapShown = 0;  // the map number last filled in

    void Start() override;  // the template and its copies become the buttons
    void MakeButtons();     // the same, at once (idempotent)

    void InitData(int map, const std::vector<MapData>& records);
};

}  // namespace rf
