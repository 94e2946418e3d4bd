// A catalogue screen as built nodes: a bar with the way back, the title and the gold
// counter; a scrolling grid of items (a picture, the padlock tile when locked, a price tag
// on the next one to buy, the check mark on the chosen one); the unlock button; a toast.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/core/looks.h"
#include "game/core/menu_widgets.h"

namespace rf {

// Grid cells for a screen shape: the designer's table per orientation and shape flag.
struct CatalogueGrid {
    eng::Vec2 cell, spacing;
    float topPadding = 0;
};
CatalogueGrid CatalogueGridFor(bool landscape, bool s8_1, bool s8_2, bool s8_3);

struct CatalogueItemNodes {
    eng::Node* tile = nullptr;
    eng::Node* art = nullptr;     // the item's own picture(s)
    eng::Image* picture = nullptr; // the main picture (the back, the table, the face set's front card)
    eng::Image* lock = nullptr;   // the padlock tile, shown in place of the art
    eng::Node* check = nullptr;   // the check mark of the chosen item
    eng::Node* price = nullptr;   // the price tag of the next item to buy
    eng::Text* priceText = nullptr;
};

struct CatalogueView {
    eng::Node* root = nullptr;
    eng::CanvasGroup* group = nullptr;
    eng::Node* bar = nullptr;
    ui::UiButton backBtn;
    eng::Text* title = nullptr;
    eng::Node* goldCounter = nullptr;
    eng::Text* goldValue = nullptr;
    eng::Node* list = nullptr;     // the scrolling viewport
    eng::ScrollArea* scroll = nullptr;
    eng::Node* content = nullptr;  // the grid
    eng::GridLayout* Layout = nullptr;
    eng::Node* footer = nullptr;
    ui::UiButton buyBtn;
    eng::Node* toast = nullptr;
    eng::CanvasGroup* toastGroup = nullptr;
    eng::Text* toastText = nullptr;
    std::vector<CatalogueItemNodes> items;

    void Build(eng::Node* parent, Catalogue kind, const std::string& name, const std::string& title);
    CatalogueItemNodes MakeItem(Catalogue kind, int index);
    // Bars on the safe area's edges (the footer above a banner), the grid between them.
    void Place(const eng::CanvasInfo& canvas, float bottomInset, const CatalogueGrid& grid);
};

}  // namespace rf
