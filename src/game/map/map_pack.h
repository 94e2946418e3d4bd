// One pack of the journey: a node whose children are its decoration, its level items, then
// its path line and the holder of the player marker (always the last two). Packs are the
// children of one parent in reverse order, so the last child is pack 0, the first levels.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class LevelItem;

class MapPack final : public eng::Behaviour {
public:
    explicit MapPack(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    int PackIndex = 0;
    std::vector<LevelItem*> levels;  // in level order

    void Start() override;  // Init(0, the scene's current level, false)

    // Numbers the pack from its place among its siblings and fills its items. The first
    // argument is not used: a pack knows its index from where it stands.
    void Init(int pack_index, int last_lvl_index, bool show_complete);

    // The pack's level items: children carrying a LevelItem, the last two excepted.
    std::vector<LevelItem*> CollectItems() const;
    eng::PathLine* Path() const;    // second-to-last child
    eng::Node* MarkHolder() const;  // last child
};

}  // namespace rf
