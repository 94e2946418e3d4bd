// The chest screen as built nodes: the treasure room, the title and the gold counter, the
// key slots, one slot per chest, the video button and the close button. Laid out for
// every screen shape: the header and footer keep to the safe area's edges and the chests
// fill what is left between them.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/skeleton.h"
#include "game/core/menu_widgets.h"

namespace rf {

struct ChestGameView {
    eng::Node* root = nullptr;   // "ChestGame": active while the screen is up
    eng::Node* stage = nullptr;  // everything, the flying coins included (the safe area)
    eng::Node* header = nullptr;
    eng::Node* goldCounter = nullptr;
    eng::Text* goldValue = nullptr;
    eng::Node* coinsEndAnimation = nullptr;  // the counter's coin: where coins land
    eng::Node* keyRow = nullptr;
    std::vector<eng::Image*> keyList;
    eng::Node* chestArea = nullptr;  // "Chests": the slots' parent
    std::vector<eng::Node*> chestContent;
    eng::Node* footer = nullptr;
    ui::UiButton rewardAdsButton;
    ui::UiButton closeButton;
    eng::Text* closeText = nullptr;

    void Build(eng::Node* parent, int chestCount);
    // The chests' grid for this canvas: columns, cell size and the chests' scale.
    // `bottomInset`: room a banner takes along the bottom.
    void Layout(const eng::CanvasInfo& canvas, float bottomInset = 0);
};

// One chest's nodes in `slot`: the rig (its sprites skinned), the touch area, the hint,
// the coin spot. The names are the chest's: Slot/Chest/{Rig bones, NeedKey, MoneyIcon}.
eng::Node* BuildChestNode(eng::Node* slot, const eng::SkeletonData& rig, const std::string& skin);

// A rig's sprites with "{skin}" replaced.
eng::SkeletonData SkinnedRig(const eng::SkeletonData& rig, const std::string& skin);

// Plays a looping idle `rounds` times, then rests the rig in its first pose: a screen left
// open redraws nothing (the loop would redraw the chest every frame for as long as it shows).
// `listener` holds the completion listener's id until it is done (then 0).
void IdleThenRest(eng::SkeletonAnimation& skeleton, const std::string& clip, int rounds, int& listener,
                  eng::Owner owner);

}  // namespace rf
