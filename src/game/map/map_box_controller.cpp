/*
 * Fills one box of level buttons for one map. The template is the first button and the rest are
 * made from it once, on whichever comes first, Start or InitData; each later fill reuses them.
 */
#include "game/map/map_box_controller.h"

#include "game/map/level_controller.h"

namespace rf {

void MapBoxController::Start() {
    MakeButtons();
}

void MapBoxController::MakeButtons() {
    if (!CurrentLevelList.empty() || !Template) return;
    CurrentLevelList.push_back(Template);
    eng::Node* grid = Template->GetNode().Parent();
    for (int i = 1; i < LevelPerMap && makeButton; ++i) {
        LevelController& copy = makeButton(grid);
        copy.GetNode().SetScale(1);
        CurrentLevelList.push_back(&copy);
    }
    if (gridLayout) gridLayout->Apply();
}

void MapBoxController::InitData(int map, const std::vector<MapData>& records) {
    MakeButtons();
    MapShown = map;
    if (Level) Level->SetValue("MAP " + std::to_string(map));
    for (size_t i = 0; i < CurrentLevelList.size(); ++i) {
        if (i >= records.size()) {
            CurrentLevelList[i]->setBlock();
            continue;
        }
        // Level indices run on across maps: with 20 per map, button 3 of map 2 is 3 + 20 * 1 = 23.
        const int index = int(i) + LevelPerMap * (map - 1);
        CurrentLevel = index;
        CurrentLevelList[i]->InitData(records[i], index);
    }
}

}  // namespace rf
