// Sections: one level button -> the screen -> layout.
#include "game/map/map_view.h"

#include <algorithm>
#include <string>

#include "game/core/safe_area.h"
#include "game/map/level_controller.h"
#include "game/map/map_box_controller.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using namespace ui;

constexpr int kDigitSlots = 3;
// Height kept free at the bottom of the panel when Flags::bannerRoom is set.
constexpr float kBannerHeight = 100;

MapView::Box BuildBox(GameContext& ctx, eng::Node* parent, const std::string& name) {
    MapView::Box b;
    b.node = MakeNode(parent, name, {}, {652, 1095});
    b.caption = &AddText(MakeNode(b.node, "Caption", {}, {400, 50}), "MAP 1", 40, true, kGold);
    b.grid = MakeNode(b.node, "Grid", {}, {652, 1095});
    b.layout = &b.grid->AddComponent<eng::GridLayout>();
    b.layout->columns = 4;
    b.controller = &b.node->AddComponent<MapBoxController>();
    b.controller->Level = b.caption;
    b.controller->gridLayout = b.layout;
    // The template goes into the grid first, and makeButton builds its copies with the same
    // function, so all buttons of a box share one structure.
    b.controller->Template = &MapView::MakeLevelButton(ctx, b.grid);
    // Holds `ctx` by reference, so the context must outlive the box's controller.
    b.controller->makeButton = [&ctx](eng::Node* grid) -> LevelController& {
        return MapView::MakeLevelButton(ctx, grid);
    };
    return b;
}

}  // namespace

// ---------------------------------------------------------------- one level button

LevelController& MapView::MakeLevelButton(GameContext& ctx, eng::Node* grid) {
    // The number is the child count before this button joins, so the template is "Level0" and its
    // copies follow on.
    eng::Node* n = MakeNode(grid, "Level" + std::to_string(grid->ChildCount()), {}, {138, 199});
    auto& face = AddImage(n, "ui/button/white", kWhite, true);
    n->AddComponent<eng::Button>();
    auto& c = n->AddComponent<LevelController>(ctx);
    c.Main = &face;
    c.StageText =
        &AddText(MakeNode(n, "Stage", {}, {130, 30}), "LEVEL", 22, true, Color::Rgb(0x8A6D3B), false);
    for (int i = 0; i < kDigitSlots; ++i)
        c.LevelText.push_back(
            &AddText(MakeNode(n, "Digit" + std::to_string(i), {}, {40, 64}), "", 56, true, kDarkText, false));
    for (int i = 0; i < 3; ++i)
        c.StarList.push_back(
            &AddImage(MakeNode(n, "Star" + std::to_string(i + 1), {}, {36, 36}), "icon/star_empty"));
    c.lockIcon = MakeNode(n, "Lock", {}, {60, 60});
    AddImage(c.lockIcon, "icon/lock", Color::Rgb(0x5F666D));
    c.Gift = &AddImage(MakeNode(n, "Gift", {}, {50, 50}), "icon/gift", Color{1, 1, 1, 0});
    c.GiftBlock = MakeNode(n, "GiftBlock", {}, {52, 52});
    AddImage(c.GiftBlock, "icon/chest_open");
    // The three card pictures are children of GiftBlock, so they are shown and hidden together
    // with it.
    c.GiftBg = &AddImage(MakeNode(c.GiftBlock, "GiftBg", {}, {40, 30}), "bg/0", Color{1, 1, 1, 0});
    c.GiftBack =
        &AddImage(MakeNode(c.GiftBlock, "GiftBack", {-8, 0}, {22, 31}), "card/back/0", Color{1, 1, 1, 0});
    c.GiftFace =
        &AddImage(MakeNode(c.GiftBlock, "GiftFace", {8, 0}, {22, 31}), "card/face/0/51", Color{1, 1, 1, 0});
    c.GiftBlock->SetActive(false);
    return c;
}

// ---------------------------------------------------------------- the screen

void MapView::Build(GameContext& ctx, eng::Node* parent, int mapCount) {
    root = MakeNode(parent, "MapBoxes", {10000, 10000}, {800, 1280});  // parked while hidden: sized by Layout
    group = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    background = MakeNode(root, "Background", {}, {800, 1280});
    background->SetAnchor(eng::Anchor::Fill());
    AddImage(background, "bg/1", kWhite, true);

    // A scroll that never moves: it takes drags, so a swipe that starts on a button slides
    // the boxes and does not also open the level.
    auto& still = root->AddComponent<eng::ScrollArea>();
    still.movement = eng::ScrollArea::Movement::Clamped;
    still.clip = false;
    stage = MakeNode(root, "Stage", {}, {800, 1280});
    // Everything but the background hangs under the stage, so the header, boxes and arrows all lie
    // within this scroll's content.
    still.SetContent(stage);
    panel = MakeNode(stage, "SafeArea", {}, {800, 1280});
    // Fits the panel to the safe area. MapController hooks onFitted to run the layout again,
    // because Layout reads the panel's size rather than setting it.
    safeArea = &panel->AddComponent<SafeAreaPanel>(ctx);

    boxes = MakeNode(panel, "Boxes", {}, {800, 1100});
    box1 = BuildBox(ctx, boxes, "MapBox1");
    box2 = BuildBox(ctx, boxes, "MapBox2");
    // Only a starting place; MapController later moves the box to its own SlidePos.
    box2.node->SetPosition({2000, 0});

    header = MakeNode(panel, "Header", {}, {800, 120});
    AddImage(MakeNode(header, "Shade", {}, {800, 150}), "ui/bar");
    title = &AddText(MakeNode(header, "Title", {}, {460, 70}), "Choose a level", 48, true, kWhite);
    backBtn = MakeRoundButton(header, "BackBtn", "icon/back", "", 96);

    leftArrow = MakeRoundButton(panel, "LeftArrow", "icon/arrow_left", "", 96);
    rightArrow = MakeRoundButton(panel, "RightArrow", "icon/arrow_right", "", 96);

    miniMap = MakeNode(panel, "MiniMap", {}, {float(mapCount) * 44, 40});
    for (int m = 0; m < mapCount; ++m) {
        // Centres the row on the middle of the mini-map: with five maps the slots stand at -88,
        // -44, 0, 44 and 88.
        eng::Node* slot = MakeNode(miniMap, "Map" + std::to_string(m + 1),
                                   {(float(m) - (mapCount - 1) * 0.5f) * 44, 0}, {24, 24});
        AddImage(slot, "ui/circle", Color{1, 1, 1, 0.3f});
        eng::Node* lit = MakeNode(slot, "On", {}, {30, 30});
        AddImage(lit, "ui/circle", kGold);
        lit->SetActive(false);
        // Only the inner "On" node is listed, so switching a dot off leaves the faint circle of
        // its slot in view.
        miniDots.push_back(lit);
    }
}

// ---------------------------------------------------------------- layout

void MapView::Layout(const eng::CanvasInfo& canvas, const Flags& f) {
    const Vec2 size{canvas.width, canvas.height};
    root->SetSize(size);
    background->SetSize(size);
    stage->SetSize(size);
    const Vec2 p = panel->Size();
    // Positions count from the panel's centre with y upwards. A panel 1280 high with banner room
    // has its top at 640 and its bottom at -640 + 100 = -540.
    const float top = p.y * 0.5f, bottom = -p.y * 0.5f + (f.bannerRoom ? kBannerHeight : 0);
    compact = f.landscape;

    Vec2 cell, spacing;
    eng::GridLayout::Padding padding;
    int columns;
    if (!f.landscape) {
        cell = f.s8_2 ? Vec2{150, 230} : Vec2{138, 199};
        // s8_2 is tested first, so it decides the spacing even when s8_1 is set as well.
        spacing = f.s8_2 ? Vec2{30, 40} : f.s8_1 ? Vec2{30, 20} : Vec2{30, 10};
        padding.left = 10;
        padding.top = 60;
        columns = 4;
    } else {
        cell = {110, 180};
        spacing = f.s8_3 ? Vec2{10, 100} : Vec2{10, 40};
        columns = 10;
    }
    // Division rounded up for the twenty buttons: 4 columns give 5 rows and 10 columns give 2.
    const int rows = (20 + columns - 1) / columns;
    // Plain portrait gives 10 + 4 * 138 + 3 * 30 = 652 wide and 60 + 5 * 199 + 4 * 10 = 1095 high,
    // the size the boxes are built with.
    const float gridW = padding.left + float(columns) * cell.x + float(columns - 1) * spacing.x;
    const float gridH = padding.top + float(rows) * cell.y + float(rows - 1) * spacing.y;
    const float captionRoom = f.landscape ? 96.f : 0.f;  // portrait: the caption sits in the top margin
    const Vec2 boxSize{gridW, gridH + captionRoom};

    header->SetPosition({0, top - 70});
    // The header's shade reaches up past a notch to the screen's edge.
    const float above = canvas.safe.top;
    header->Find("Shade")->SetSize({size.x, 150 + above});
    // The x offset cancels the panel's own shift, so the shade stays centred on the screen.
    // Raising it by half the added height keeps its lower edge still: with 40 above, it is 190
    // high at y = 20, and the edge stays at -75.
    header->Find("Shade")->SetPosition({-panel->Position().x, above * 0.5f});
    backBtn.node->SetPosition({-p.x * 0.5f + 80, 0});
    miniMap->SetPosition({0, bottom + 44});

    // The boxes fill what the header and the mini-map leave, shrinking when they must.
    const float arrowRoom = 2 * 136;
    const float availH = (top - 140) - (bottom + 80);
    const float availW = p.x - arrowRoom;
    // They may grow a little into a tall phone's or a wide window's room.
    const float scale = std::min({1.15f, availH / boxSize.y, availW / boxSize.x});
    boxes->SetPosition({0, (top - 140 + bottom + 80) * 0.5f});
    boxes->SetSize({boxSize.x * scale, boxSize.y * scale});
    // The waiting box is laid out too, so it slides in at the same size as the one it replaces.
    for (Box* b : {&box1, &box2}) {
        // The size stays unscaled and the node's scale shrinks it, so the grid and caption inside
        // are placed in unscaled units.
        b->node->SetSize(boxSize);
        b->node->SetScale(scale);
        b->layout->cellSize = cell;
        b->layout->spacing = spacing;
        b->layout->padding = padding;
        b->layout->columns = columns;
        b->grid->SetSize({gridW, gridH});
        // In landscape the box is 96 higher than its grid. Moving the grid down by 48 leaves that
        // whole strip free above it for the caption.
        b->grid->SetPosition({0, -captionRoom * 0.5f});
        b->caption->GetNode().SetPosition({0, boxSize.y * 0.5f - (f.landscape ? 30.f : 32.f)});
        b->layout->Apply();
        for (LevelController* c : b->controller->CurrentLevelList) c->Arrange(cell, compact);
        // Before MakeButtons has run the list is empty and the template is the only button there
        // is.
        if (b->controller->CurrentLevelList.empty()) b->controller->Template->Arrange(cell, compact);
    }
    // Measured from the scaled box, so the arrows keep 64 units from its sides to their centres.
    // Since the box is never wider than the panel less 272, arrowX is at most half the panel's
    // width less 72.
    const float arrowX = boxSize.x * scale * 0.5f + 64;
    leftArrow.node->SetPosition({-arrowX, boxes->Position().y});
    rightArrow.node->SetPosition({arrowX, boxes->Position().y});
}

}  // namespace rf
