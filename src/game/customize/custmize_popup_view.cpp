/*
 * Builds the nodes and animation clips of the card-back popup and sizes them for a canvas. Build
 * makes the hidden panel with an empty grid, MakeCard adds one card at a time to it, and Layout
 * picks columns, card size and panel size from the canvas and the card count. Layout therefore
 * comes after Build, and needs the real number of cards to get the rows right. The popup relies on
 * the order of a card's children and on the clip names set here.
 */
#include "game/customize/custmize_popup_view.h"

#include <algorithm>

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using ui::AddImage;
using ui::AddText;
using ui::MakeNode;

// A starting size; Layout replaces the grid's cell size with one worked out for the screen.
constexpr Vec2 kCard{112, 157};
// Used both as the grid's spacing and in Layout's sums, which must agree or the cards won't fit
// the width and height given to the grid.
constexpr float kGap = 22;
const Color kSoftText = Color::Rgb(0x6B7785);

ui::UiButton MakeWhiteButton(eng::Node* parent, const std::string& name, const std::string& text, float width) {
    ui::UiButton b;
    b.node = MakeNode(parent, name, {}, {width, 92});
    b.face = &AddImage(b.node, "ui/button/white", Color{1, 1, 1, 0.95f}, true);
    b.button = &b.node->AddComponent<eng::Button>();
    b.caption = &AddText(MakeNode(b.node, "Text", {0, 2}, {width - 24, 50}), text, 28, true, ui::kDarkText, false);
    return b;
}

}  // namespace

void CustmizePopupView::Build(eng::Node* parent) {
    root = MakeNode(parent, "CustmizePopup", {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    group = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    animator = &root->AddComponent<eng::Animator>();
    eng::Node* dim = MakeNode(root, "Dim", {}, {800, 1280});
    dim->SetAnchor(eng::Anchor::Fill());
    AddImage(dim, "ui/dim", Color{1, 1, 1, 0.6f}, true);

    // Two nested nodes keep two scales apart: Layout scales the holder to fit the screen, while
    // the clips scale the panel. On a single node the animation would overwrite the fit.
    holder = MakeNode(root, "Holder", {}, {640, 1060});
    panel = MakeNode(holder, "Panel", {}, {640, 1060});
    AddImage(panel, "ui/panel", ui::kWhite, true);
    title = &AddText(MakeNode(panel, "Title", {}, {520, 70}), "Card Backs", 56, true, ui::kDarkText, false);
    subtitle = &AddText(MakeNode(panel, "Subtitle", {}, {560, 40}), "A new back comes with every tenth level", 26,
                        false, kSoftText, false);

    closeBtn.node = MakeNode(panel, "closeBtn", {}, {92, 92});
    closeBtn.face = &AddImage(closeBtn.node, "ui/button/round_white", ui::kWhite, true);
    closeBtn.button = &closeBtn.node->AddComponent<eng::Button>();
    closeBtn.icon = &AddImage(MakeNode(closeBtn.node, "Icon", {0, 2}, {44, 44}), "icon/close", ui::kDarkText);

    gridCards = MakeNode(panel, "gridCards", {}, {560, 700});
    grid = &gridCards->AddComponent<eng::GridLayout>();
    grid->cellSize = kCard;
    grid->spacing = {kGap, kGap};
    grid->childAlign = eng::GridLayout::Align::UpperCenter;

    eng::Node* row = MakeNode(panel, "Catalogues", {}, {600, 92});
    moreBacks = MakeWhiteButton(row, "MoreBacks", "More backs", 196);
    cardFaces = MakeWhiteButton(row, "CardFaces", "Card faces", 196);
    backgrounds = MakeWhiteButton(row, "Backgrounds", "Tables", 196);

    auto addClip = [this](const char* name, std::vector<eng::AnimKey> keys, bool hidden) {
        eng::AnimClip c;
        c.name = name;
        // The path is made of node names below the root, so renaming Holder or Panel means
        // changing it here too.
        c.tracks.push_back({"Holder/Panel", eng::AnimProperty::Scale, std::move(keys)});
        // Set at the time of the closing clip's last key, so the popup disappears just as the
        // shrinking ends.
        if (hidden) c.cues.push_back({0.2f, "Hidden"});
        c.Normalise();
        animator->AddClip(std::move(c));
    };
    // Opens from 0.75, overshoots to 1.03 and settles at 1.
    addClip("CustomizeShow", {{0, 0.75f}, {0.18f, 1.03f}, {0.26f, 1}}, false);
    addClip("CustomizeHide", {{0, 1}, {0.2f, 0.8f}}, true);
}

// The popup reaches the children by number: 0 picture, 1 padlock, 2 focus frame. Adding one in
// between would shift the padlock and the frame.
eng::Node* CustmizePopupView::MakeCard(int index, const std::string& sprite) {
    eng::Node* card = MakeNode(gridCards, "Card" + std::to_string(index), {}, kCard);
    // The three children follow the card's cell: picture, padlock, and the frame around it.
    eng::Node* picture = MakeNode(card, "Picture", {}, kCard);
    picture->SetAnchor(eng::Anchor::Fill());
    AddImage(picture, sprite, ui::kWhite, true);
    eng::Node* padlock = MakeNode(card, "Padlock", {}, kCard);
    padlock->SetAnchor(eng::Anchor::Fill());
    AddImage(padlock, "card/veil");
    eng::Node* focus = MakeNode(card, "Focus", {}, kCard);
    // Negative insets push the frame 9 past each side, so on a 112-wide card it is 130 wide.
    focus->SetAnchor(eng::Anchor::Fill({-9, -9, -9, -9}));
    AddImage(focus, "card/glow");
    card->AddComponent<eng::Button>();
    auto& a = card->AddComponent<eng::Animator>();
    auto clip = [&a](const char* name, std::vector<eng::AnimTrack> tracks) {
        eng::AnimClip c;
        c.name = name;
        c.tracks = std::move(tracks);
        c.Normalise();
        a.AddClip(std::move(c));
    };
    auto children = [](std::vector<eng::AnimKey> keys) {
        std::vector<eng::AnimTrack> t;
        // Gives the three children the same keys, so picture, padlock and frame grow together. The
        // names must match the nodes made above.
        for (const char* child : {"Picture", "Padlock", "Focus"}) t.push_back({child, eng::AnimProperty::Scale, keys});
        return t;
    };
    // Starts at scale 0, the value the popup's Show gives these children beforehand, so there is
    // no jump when the clip begins.
    clip("Show", children({{0, 0}, {0.16f, 1.08f}, {0.24f, 1}}));
    clip("ChoseItem", {{"", eng::AnimProperty::Scale, {{0, 1}, {0.08f, 0.9f}, {0.2f, 1.06f}, {0.28f, 1}}}});
    clip("UnchoseItem", {{"", eng::AnimProperty::Scale, {{0, 1}, {0.1f, 0.95f}, {0.2f, 1}}}});
    return card;
}

void CustmizePopupView::Layout(const eng::CanvasInfo& canvas, int cardCount) {
    const float w = canvas.width - canvas.safe.left - canvas.safe.right;
    const float h = canvas.height - canvas.safe.top - canvas.safe.bottom;
    // A wide area gets 8 columns even when the canvas isn't flagged as landscape. 16 cards then
    // take 2 rows instead of 4.
    const int cols = canvas.landscape || w > h * 1.1f ? 8 : 4;
    const int rows = (cardCount + cols - 1) / cols;
    const float top = 160, bottom = 150;  // the title block, the catalogues' row
    // Cards as large as the screen allows, in the 5 : 7 of a card.
    float cardW = (w * 0.94f - 80 - float(cols - 1) * kGap) / float(cols);
    // The smaller of the width and height limits wins. For 800 x 1280 with 16 cards in 4 columns
    // the width allows 151.5 and the height about 147.7, so the cards are about 147.7 wide.
    cardW = std::min(cardW, ((h * 0.94f - top - bottom - float(rows - 1) * kGap) / float(rows)) / 1.4f);
    // The floor can make the panel taller or wider than the screen; the holder's scale below makes
    // up for it.
    cardW = std::clamp(cardW, 80.f, 150.f);
    const Vec2 card{cardW, cardW * 1.4f};
    const float gridW = float(cols) * card.x + float(cols - 1) * kGap;
    const float gridH = float(rows) * card.y + float(rows - 1) * kGap;
    // At least 660 wide because the row of three buttons takes 3 * 196 + 2 * 18 = 624, whatever
    // the grid needs.
    const Vec2 size{std::max(gridW + 80, 660.f), gridH + top + bottom};
    panel->SetSize(size);
    holder->SetSize(size);
    // Centred in the safe area, shrunk to fit a screen too small for the smallest cards.
    const float scale = std::min({1.f, (w - 24) / size.x, (h - 24) / size.y});
    // Never enlarges. With 16 cards in an area 1280 x 500 the floor of 80 gives a panel 556 high,
    // so the scale is 476 / 556, about 0.86.
    holder->SetScale(scale);
    // Half the difference between opposite insets: a top inset of 80 alone moves the panel down by
    // 40.
    holder->SetPosition({(canvas.safe.left - canvas.safe.right) / 2, (canvas.safe.bottom - canvas.safe.top) / 2});
    grid->columns = cols;
    grid->cellSize = card;
    gridCards->SetSize({gridW, gridH});
    // Puts the grid's top edge 160 below the panel's, just under the title block.
    gridCards->SetPosition({0, size.y / 2 - top - gridH / 2});
    title->GetNode().SetPosition({0, size.y / 2 - 62});
    subtitle->GetNode().SetPosition({0, size.y / 2 - 116});
    closeBtn.node->SetPosition({size.x / 2 - 60, size.y / 2 - 60});
    eng::Node* row = moreBacks.node->Parent();
    // The row is 92 high, so it spans 34 to 126 above the panel's bottom edge, inside the 150 kept
    // for it.
    row->SetPosition({0, -size.y / 2 + 80});
    // Has to match the width the three buttons are given in Build, or the gaps between them
    // change.
    const float bw = 196, gap = 18;
    moreBacks.node->SetPosition({-(bw + gap), 0});
    cardFaces.node->SetPosition({0, 0});
    backgrounds.node->SetPosition({bw + gap, 0});
    // Last, once the columns, cell size and grid size are all set.
    grid->Apply();
}

}  // namespace rf
