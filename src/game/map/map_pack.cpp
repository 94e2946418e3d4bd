/*
 * Numbers a pack and its levels purely from the order of nodes. Init takes the pack's index from
 * its place among its siblings, collects the items and hands each its journey-wide index, so
 * reordering the children renumbers the levels.
 */
#include "game/map/map_pack.h"

#include "game/map/level_item.h"
#include "game/map/player_mark.h"

namespace rf {

void MapPack::Start() {
    Init(0, SceneStartLevel(ctx), false);
}

std::vector<LevelItem*> MapPack::CollectItems() const {
    std::vector<LevelItem*> out;
    const eng::Node& n = GetNode();
    // Written as i + 2 because ChildCount() - 2 could wrap round with fewer than two children.
    for (size_t i = 0; i + 2 < n.ChildCount(); ++i)
        if (auto* item = n.Child(i)->GetComponent<LevelItem>()) out.push_back(item);
    return out;
}

eng::PathLine* MapPack::Path() const {
    const eng::Node& n = GetNode();
    return n.ChildCount() >= 2 ? n.Child(n.ChildCount() - 2)->GetComponent<eng::PathLine>() : nullptr;
}

eng::Node* MapPack::MarkHolder() const {
    const eng::Node& n = GetNode();
    return n.ChildCount() >= 1 ? n.Child(n.ChildCount() - 1) : nullptr;
}

void MapPack::Init(int pack_index, int last_lvl_index, bool show_complete) {
    (void)pack_index;
    const eng::Node* parent = GetNode().Parent();
    // With five packs, the last sibling gets 5 - 4 - 1 = 0.
    PackIndex = parent ? int(parent->ChildCount()) - GetNode().SiblingIndex() - 1 : 0;
    levels = CollectItems();
    for (LevelItem* item : levels) item->onClickItem = item->onStartMoveAction = nullptr;
    const int count = int(levels.size());
    // Relies on equally filled packs: item 3 of pack 2 is 3 + 2 * 20 = 43.
    for (int i = 0; i < count; ++i)
        levels[size_t(i)]->SetData(PackIndex, i + PackIndex * count, last_lvl_index, show_complete, nullptr);
}

}  // namespace rf
