// The map boxes screen as built nodes: a header with the back button, two boxes of level
// buttons side by side off screen, arrow buttons and the mini-map. Lays itself out for
// portrait and landscape from the grid sizes of the design.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/menu_widgets.h"

namespace rf {

class LevelController;
class MapBoxController;
class MapController;
class SafeAreaPanel;

struct MapView {
    struct Flags {
        bool landscape = false, s8_1 = false, s8_2 = false, s8_3 = false, bannerRoom = false;
    };

    eng::Node* root = nullptr;  // "MapBoxes"
    eng::CanvasGroup* group = nullptr;
    eng::Node* background = nullptr;
    eng::Node* stage = nullptr;  // "Stage": spans the canvas, never moves
    eng::Node* panel = nullptr;  // "SafeArea"
    SafeAreaPanel* safeArea = nullptr;
    eng::Node* header = nullptr;
    eng::Text* title = nullptr;
    ui::UiButton backBtn, leftArrow, rightArrow;
    eng::Node* boxes = nullptr;  // "Boxes": the two boxes slide inside it
    struct Box {
        eng::Node* node = nullptr;
        eng::Text* caption = nullptr;
        eng::Node* grid = nullptr;
        eng::GridLayout* layout = nullptr;
        MapBoxController* controller = nullptr;
    };
    Box box1, box2;
    eng::Node* miniMap = nullptr;
    std::vector<eng::Node*> miniDots;  // the lit dot of each map

    void Build(GameContext& ctx, eng::Node* parent, int mapCount);
    void Layout(const eng::CanvasInfo& canvas, const Flags& flags);
    static LevelController& MakeLevelButton(GameContext& ctx, eng::Node* grid);
    bool compact = false;  // landscape buttons
};

}  // namespace rf
