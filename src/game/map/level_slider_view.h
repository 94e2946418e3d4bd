// The level journey as built nodes: a full-screen scroll whose content holds five packs of
// twenty level items along one winding road, each pack with its 41-point path line and the
// holder of the player marker. The road is drawn by each pack itself (beneath its items);
// the dotted trail hangs under the path line and leaves the badges clear.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class LevelItem;
class MapPack;
class PlayerMark;
class SliderMenuOld;

struct LevelSliderView {
    static constexpr int kPacks = 5;
    static constexpr int kItemsPerPack = 20;
    static constexpr int kPointsPerPack = 2 * kItemsPerPack + 1;
    static constexpr float kSpacing = 180;    // canvas units between two levels, upwards
    static constexpr float kItemSize = 124;   // a level's touch area
    static constexpr float kAmplitude = 200;  // how far the road swings from the middle

    eng::Node* root = nullptr;  // "Levels": the scroll, as big as the canvas
    eng::ScrollArea* scroll = nullptr;
    SliderMenuOld* slider = nullptr;
    eng::Node* content = nullptr;       // "Content": the packs, pack 4 first
    std::vector<eng::Node*> packNodes;  // pack 0 first
    std::vector<MapPack*> packs;        // pack 0 first
    std::vector<LevelItem*> items;      // by level index
    eng::Node* marker = nullptr;        // "PlayerMark"
    PlayerMark* mark = nullptr;
    float focusY = 0;  // canvas y where the item in view stands

    // The road's x at level position s (levels from 0, fractions between them).
    static float RoadX(float s);
    // Where level position s lies inside its pack (pack-local units).
    static eng::Vec2 PackLocal(float s, int pack);

    void Build(GameContext& ctx, eng::Node* parent);
    // Sizes the scroll to `view` (canvas units) and places the packs so that item i stands at
    // `focus` (canvas y) when the scroll's value is i / (items - 1). Keeps the value.
    void Layout(eng::Vec2 view, float focus);
};

}  // namespace rf
