/*
 * Builds the node tree of a catalogue screen and fits it to a canvas. Build makes the screen
 * hidden, with one tile per item index through MakeItem, and keeps pointers to the parts in the
 * struct. Place sizes and positions those same nodes, so Build has to come first; it can run again
 * for a new canvas because it works the bars, list and grid out afresh from its arguments. Nothing
 * here chooses which locks, check marks or price tags show: that is left to the user of the item
 * pointers.
 */
#include "game/customize/catalogue_view.h"

#include <algorithm>

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using ui::AddImage;
using ui::AddText;
using ui::MakeNode;

constexpr Color kPill = Color::Rgb(0x0B1524, 0.78f);
constexpr float kBarH = 128, kFooterH = 150;

// The three cards a face set is shown by: the ace of spades and the king of hearts behind,
// the ten of diamonds in front (its colour and pips tell the sets apart most).
constexpr int kFanValues[3] = {3, 49, 36};
// In the same order as kFanValues: MakeItem reads both arrays with one index, so entry 2 is the
// upright front card.
constexpr float kFanAngles[3] = {14, -14, 0};

}  // namespace

// The order of the tests settles overlapping flags: landscape beats all three, then s8_2, s8_3 and
// s8_1. The -20 is added to Place's own top padding, so 40 becomes 20.
CatalogueGrid CatalogueGridFor(bool landscape, bool s8_1, bool s8_2, bool s8_3) {
    if (landscape) return {{120, 180}, {40, 80}, 0};
    if (s8_2) return {{160, 240}, {40, 110}, 0};
    if (s8_3) return {{130, 180}, {60, 20}, -20};
    if (s8_1) return {{145, 200}, {40, 80}, 0};
    return {{145, 200}, {40, 40}, 0};
}

void CatalogueView::Build(eng::Node* parent, Catalogue kind, const std::string& name, const std::string& titleText) {
    root = MakeNode(parent, name, {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    group = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    eng::Node* bg = MakeNode(root, "Background", {}, {800, 1280});
    bg->SetAnchor(eng::Anchor::Fill());
    AddImage(bg, kind == Catalogue::BackGround ? "bg/1" : "bg/0", ui::kWhite, true);

    list = MakeNode(root, "List", {}, {800, 900});
    scroll = &list->AddComponent<eng::ScrollArea>();
    scroll->movement = eng::ScrollArea::Movement::Elastic;
    AddImage(list, "", Color{1, 1, 1, 0}, true);  // drags anywhere in the list scroll it
    content = MakeNode(list, "Content", {}, {800, 900});
    Layout = &content->AddComponent<eng::GridLayout>();
    Layout->childAlign = eng::GridLayout::Align::UpperCenter;
    Layout->fitHeight = true;
    scroll->SetContent(content);
    // Tiles go in by index, so items[i] is catalogue item i. MakeItem parents them to content,
    // which must exist by now.
    for (int i = 0; i < Looks::Count(kind); ++i) items.push_back(MakeItem(kind, i));

    bar = MakeNode(root, "Bar", {}, {800, kBarH});
    AddImage(bar, "ui/bar");
    backBtn = ui::MakeRoundButton(bar, "BackBtn", "icon/back", "", 96);
    title = &AddText(MakeNode(bar, "Title", {}, {360, 64}), titleText, 42, true);
    goldCounter = MakeNode(bar, "GoldCounter", {}, {210, 72});
    AddImage(goldCounter, "ui/rrect", kPill);
    AddImage(MakeNode(goldCounter, "Coin", {-72, 0}, {56, 56}), "icon/coin");
    goldValue = &AddText(MakeNode(goldCounter, "Value", {26, 2}, {140, 50}), "0", 36, true);

    footer = MakeNode(root, "Footer", {}, {800, kFooterH});
    AddImage(footer, "ui/bar");
    buyBtn = ui::MakeGoldButton(footer, "BuyBtn", "Unlock next  100", {520, 104}, "icon/coin");
    buyBtn.icon->SetColor(ui::kWhite);
    buyBtn.caption->SetFontSize(38);

    toast = MakeNode(root, "Toast", {}, {620, 92});
    AddImage(toast, "ui/toast");
    toastGroup = &toast->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    toastText = &AddText(MakeNode(toast, "Text", {}, {590, 80}), "", 28, true);
}

// Makes one tile with its art, lock, check mark and price tag all present; the caller sets which
// of them are active. The switch differs only in the art, and each kind leaves its main image in
// n.picture.
CatalogueItemNodes CatalogueView::MakeItem(Catalogue kind, int index) {
    CatalogueItemNodes n;
    n.tile = MakeNode(content, "Item" + std::to_string(index), {}, {145, 200});
    // A clear image over the whole tile, as on the list, so a touch between the fanned cards still
    // lands on the tile.
    AddImage(n.tile, "", Color{1, 1, 1, 0}, true);
    n.tile->AddComponent<eng::Button>();
    n.art = MakeNode(n.tile, "Art", {}, {145, 200});
    n.art->SetAnchor(eng::Anchor::Fill());
    switch (kind) {
        case Catalogue::CardBack: {
            eng::Node* pic = MakeNode(n.art, "Picture", {}, {145, 200});
            pic->SetAnchor(eng::Anchor::Fill());
            n.picture = &AddImage(pic, Looks::BackSprite(index));
            break;
        }
        case Catalogue::CardFace: {
            for (int c = 0; c < 3; ++c) {
                // Gives x = 18, -10 and 8 for c = 0, 1 and 2: the two tilted cards spread to
                // either side and the front one sits between them, 14 lower.
                const float x = c == 2 ? 8.f : float(c * 2 - 1) * -14 + 4;
                // The name matters: Place finds these nodes by the prefix "Card" to scale them.
                // They have a fixed size and don't stretch with the tile.
                eng::Node* card = MakeNode(n.art, "Card" + std::to_string(c), {x, c == 2 ? -8.f : 6.f}, {104, 146});
                card->SetRotation(kFanAngles[c]);
                AddImage(MakeNode(card, "Shadow", {0, -3}, {114, 156}), "card/shadow", Color{1, 1, 1, 0.7f});
                eng::Image& face = AddImage(MakeNode(card, "Face", {}, {104, 146}), Looks::FaceSprite(index, kFanValues[c]));
                if (c == 2) n.picture = &face;
            }
            break;
        }
        case Catalogue::BackGround: {
            eng::Node* frame = MakeNode(n.art, "Frame", {}, {145, 200});
            frame->SetAnchor(eng::Anchor::Fill());
            AddImage(frame, "ui/rrect", Color{1, 1, 1, 0.95f});
            eng::Node* pic = MakeNode(frame, "Picture", {}, {133, 188});
            // Insets of 6 leave the frame showing as a border: 145 x 200 becomes 133 x 188, and
            // the border keeps its width when the cell changes.
            pic->SetAnchor(eng::Anchor::Fill({6, 6, 6, 6}));
            n.picture = &AddImage(pic, Looks::BackgroundSprite(index));
            // A card or two on it, so the colour reads as a table.
            eng::Node* back = MakeNode(frame, "Back", {-18, -10}, {50, 70});
            back->SetRotation(8);
            AddImage(back, "card/back/0");
            eng::Node* face = MakeNode(frame, "Face", {18, -14}, {50, 70});
            face->SetRotation(-6);
            AddImage(face, "card/face/0/49");
            break;
        }
    }
    eng::Node* lock = MakeNode(n.tile, "Lock", {}, {145, 200});
    lock->SetAnchor(eng::Anchor::Fill());
    n.lock = &AddImage(lock, "card/veil");
    n.check = MakeNode(n.tile, "Check", {}, {56, 56});
    n.check->SetAnchor(eng::Anchor::Pin(eng::at::kTopRight, {14, 14}));
    AddImage(n.check, "ui/check_badge");
    n.price = MakeNode(n.tile, "Price", {}, {124, 48});
    // The tag's centre lies 18 below the tile's bottom edge and half its height is 24, so it hangs
    // 42 below. The row gap and bottom padding in Place have to leave room for that.
    n.price->SetAnchor(eng::Anchor::Pin(eng::at::kBottom, {0, -18}));
    AddImage(n.price, "ui/rrect", kPill);
    AddImage(MakeNode(n.price, "Coin", {-40, 0}, {34, 34}), "icon/coin");
    n.priceText = &AddText(MakeNode(n.price, "Text", {14, 1}, {84, 40}), "0", 28, true);
    return n;
}

// Lays the screen out from the outside in: bars, then the list between them, then the columns and
// row gaps that suit the list's size. Later steps read sizes set by earlier ones, so the order
// matters.
void CatalogueView::Place(const eng::CanvasInfo& canvas, float bottomInset, const CatalogueGrid& grid) {
    const float w = canvas.width;
    bar->SetSize({w, kBarH});
    bar->SetAnchor(eng::Anchor::Top().InSafeArea());
    footer->SetSize({w, kFooterH});
    footer->SetAnchor(eng::Anchor::Bottom(bottomInset).InSafeArea());
    // Caps the spread of the bar's contents on wide screens. At width 800 with no insets the gold
    // counter sits at 283; half its width is 105, so it ends 12 short of the edge.
    const float inner = std::min(w - canvas.safe.left - canvas.safe.right, canvas.landscape ? 1400.f : 1000.f);
    backBtn.node->SetPosition({-inner / 2 + 70, 0});
    goldCounter->SetPosition({inner / 2 - 117, 0});
    title->GetNode().SetPosition({0, 0});
    buyBtn.node->SetPosition({0, 0});
    list->SetAnchor(eng::Anchor::Fill({canvas.safe.left, canvas.safe.bottom + bottomInset + kFooterH,
                                       canvas.safe.right, canvas.safe.top + kBarH}));
    // Reads the list's size, so the list's anchor must be set before this. The height is left as
    // it is, since the grid layout fits it.
    content->SetSize({list->Size().x, content->Size().y});
    content->SetPosition({0, list->Size().y / 2 - content->Size().y / 2});
    Layout->cellSize = grid.cell;
    Layout->spacing = grid.spacing;
    Layout->padding.top = 40 + grid.topPadding;
    Layout->padding.bottom = 60;  // the last price tag hangs below its tile
    // A margin the fanned faces never cross, and rows as even as the columns allow: sixteen
    // in nine columns left a ragged seven below, and the outer fans touched the edges.
    constexpr float kSide = 20;
    // One gap is added because n cells have n - 1 gaps: at width 800 with cells of 145 and gaps of
    // 40, 800 / 185 gives 4. The floor of 1 also keeps the row division below from dividing by
    // zero.
    const int fit = std::max(1, int((list->Size().x - 2 * kSide + grid.spacing.x) / (grid.cell.x + grid.spacing.x)));
    const int count = int(items.size());
    const int rows = (count + fit - 1) / fit;
    // Spreads the items over the same number of rows with as few columns as will do: 16 items with
    // room for 9 need 2 rows, so 8 columns.
    Layout->columns = std::max(1, (count + rows - 1) / rows);
    // The margins, then the rows, close up (never over the price tags hanging 42 below their
    // tiles) before the last row has to sit under the translucent footer, as on a notched phone.
    const float listH = list->Size().y, cells = float(rows) * grid.cell.y;
    // Captures by reference, so each call sees the padding and spacing as last changed.
    auto height = [&] { return Layout->padding.top + Layout->padding.bottom + cells + float(rows - 1) * Layout->spacing.y; };
    // The padding gives way first. Four rows of 200 with gaps of 40 need 1020; in a list 1002 high
    // the smaller padding brings that to 984, and the gaps stay.
    if (height() > listH) {
        Layout->padding.top = 16 + grid.topPadding;
        Layout->padding.bottom = 48;
    }
    if (rows > 1 && height() > listH) {
        // The gap that would fit the rows exactly. With gaps of 80 in that same list it is (1002 -
        // 64 - 800) / 3 = 46, but the floor of 48 wins and the grid scrolls by 6. Gaps that start
        // below 48 stay as they are.
        const float room = (listH - Layout->padding.top - Layout->padding.bottom - cells) / float(rows - 1);
        Layout->spacing.y = std::max(std::min(grid.spacing.y, 48.f), room);
    }
    Layout->Apply();
    for (CatalogueItemNodes& n : items) {
        // The fan of faces grows with the cell.
        const float k = grid.cell.x / 145;
        // Back and background art stretches by its anchors and has no child of this name, so it is
        // skipped. A cell 120 wide gives 0.83, making a 104-wide card about 86.
        for (size_t c = 0; c < n.art->ChildCount(); ++c)
            if (n.art->Child(c)->Name().rfind("Card", 0) == 0) n.art->Child(c)->SetScale(k);
    }
    // Comes after Apply, which settles the grid's height, so the list starts from its top row.
    scroll->SetVerticalNormalizedPosition(1);
    // Measured from the screen's centre: 70 above the footer's top edge, which leaves 24 clear
    // under a toast 92 high.
    toast->SetPosition({0, -canvas.height / 2 + canvas.safe.bottom + bottomInset + kFooterH + 70});
}

}  // namespace rf
