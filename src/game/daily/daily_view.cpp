// Sections: shared pieces -> the calendar (building | layout) -> the trophy room (building |
// layout).
#include "game/daily/daily_view.h"

#include <algorithm>

#include "game/daily/cups.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using namespace ui;

const Color kSoftText = Color::Rgb(0x6B7785);
const Color kSolvedGreen = Color::Rgb(0x2E7D32);
constexpr float kHeaderH = 120;
constexpr float kMargin = 24;

// Positions are those of the label's centre within its parent, and the size is the box the text is
// given.
eng::Text& Label(eng::Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                 float fontSize, bool bold, Color c, bool shadow = false) {
    return AddText(MakeNode(parent, name, pos, size), text, fontSize, bold, c, shadow);
}

eng::Node* Panel(eng::Node* parent, const std::string& name, Vec2 size) {
    eng::Node* n = MakeNode(parent, name, {}, size);
    AddImage(n, "ui/panel", kWhite, true);  // takes the touches that miss its buttons
    return n;
}

// A wide button on a tintable face, for the day's Play and the popups' OK.
UiButton WideButton(eng::Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                    bool gold) {
    UiButton b;
    b.node = MakeNode(parent, name, pos, size);
    b.face = &AddImage(b.node, gold ? "ui/button/gold" : "ui/button/white", kWhite, true);
    b.button = &b.node->AddComponent<eng::Button>();
    // The caption box is 24 narrower than the button and 60% of its height, so the 340 by 104 Play
    // button has a box of 316 by 62.4. Gold buttons get brown text without a shadow, white ones
    // white text with a shadow.
    b.caption = &AddText(MakeNode(b.node, "Text", {0, 3}, {size.x - 24, size.y * 0.6f}), text, 42, true,
                         gold ? kBrownText : kWhite, !gold);
    return b;
}

// A popup starts at zero opacity and is shown through its group, not by activating its node; the
// controller takes an opacity of exactly 1 as shown.
DailyPopupView MakePopup(eng::Node* parent, const std::string& name, Vec2 panelSize) {
    DailyPopupView p;
    p.root = MakeNode(parent, name, {}, {800, 1280});
    p.root->SetAnchor(eng::Anchor::Fill());
    p.group = &p.root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    // Made before the panel so that it lies behind it, and it takes touches, so a tap beside the
    // panel does not reach the screen below.
    eng::Node* dim = MakeNode(p.root, "Dim", {}, {800, 1280});
    dim->SetAnchor(eng::Anchor::Fill());
    AddImage(dim, "ui/dim", Color{1, 1, 1, 0.55f}, true);
    p.panel = Panel(p.root, "Panel", panelSize);
    p.panel->SetAnchor(eng::Anchor::Pin(eng::at::kCentre));
    return p;
}

// Room left between the top and the bottom of the screen for the panels.
struct Frame {
    float left, right, top, bottom;
};
// Edges are measured from the screen's centre with y pointing up. On an 800 by 1280 canvas with a
// top inset of 40, no other insets and a bottom room of 100, they are left -400, right 400, top
// 600 and bottom -540.
Frame SafeFrame(const eng::CanvasInfo& c, float bottomRoom) {
    return {-c.width * 0.5f + c.safe.left, c.width * 0.5f - c.safe.right, c.height * 0.5f - c.safe.top,
            -c.height * 0.5f + c.safe.bottom + bottomRoom};
}

}  // namespace

// ---------------------------------------------------------------- the calendar: building

void DailyView::Build(eng::Node* parent) {
    // Children are made from back to front: background, header, panels, popups, then the flash.
    // Changing the order changes what covers what. Parts created here without a position get
    // theirs from Layout, which has to run before the screen is shown.
    root = MakeNode(parent, "Daily", {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    Group = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    background = MakeNode(root, "Background", {}, {800, 1280});
    background->SetAnchor(eng::Anchor::Fill());
    // Covers the whole screen and takes touches, so a tap between the panels does not fall through
    // to the screen underneath.
    AddImage(background, "bg/1", kWhite, true);

    header = MakeNode(root, "Header", {}, {800, kHeaderH});
    closeBtn = MakeRoundButton(header, "CloseBtn", "icon/close", "", 96);
    trophyBtn = MakeRoundButton(header, "TrophyBtn", "icon/trophy", "", 96);
    trophyBtn.icon->SetColor(kWhite);  // the trophy keeps its gold
    title = &Label(header, "Title", {}, {440, 70}, "Daily Challenge", 52, true, kGold, true);

    // The month: its name between the arrows, the weekdays, six weeks of tiles.
    PopUp = Panel(root, "PopUp", {kPanelW, kPanelH});
    // Everything in this panel is stacked downwards from its top edge, each row's centre derived
    // from the one above. Layout only scales and moves the panel as a whole, so these positions
    // hold in both orientations.
    const float top = kPanelH * 0.5f;
    const float rowY = top - kPad - kRowH * 0.5f;
    Left = MakeRoundButton(PopUp, "Left", "icon/arrow_left", "", kRowH);
    Left.node->SetPosition({-kPanelW * 0.5f + kPad + kRowH * 0.5f, rowY});
    Right = MakeRoundButton(PopUp, "Right", "icon/arrow_right", "", kRowH);
    Right.node->SetPosition({kPanelW * 0.5f - kPad - kRowH * 0.5f, rowY});
    TextMonth = &Label(PopUp, "TextMonth", {0, rowY}, {440, 70}, "January", 52, true, kDarkText);

    // Seven columns have six gaps and six rows have five. Six rows are needed because a 31-day
    // month that starts on a Saturday has six empty tiles before it and so reaches tile 37.
    const float gridW = 7 * kCell + 6 * kCellGap, gridH = 6 * kCell + 5 * kCellGap;
    const float weekY = rowY - kRowH * 0.5f - 6 - kWeekH * 0.5f;
    static const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    eng::Node* week = MakeNode(PopUp, "Weekdays", {0, weekY}, {gridW, kWeekH});
    // Uses the same column step as the day tiles below; if one is changed without the other, the
    // names no longer stand over their columns.
    for (int i = 0; i < 7; ++i)
        Label(week, kWeekdays[i], {-gridW * 0.5f + kCell * 0.5f + float(i) * (kCell + kCellGap), 0},
              {kCell, kWeekH}, kWeekdays[i], 24, true, i == 0 ? Color::Rgb(0xC62828) : kSoftText);

    // The holder is placed by its centre, hence half the grid's height below this line.
    const float gridTop = weekY - kWeekH * 0.5f - 6;
    AllDayHolder = MakeNode(PopUp, "AllDayHolder", {0, gridTop - gridH * 0.5f}, {gridW, gridH});
    for (int i = 0; i < 42; ++i) {
        DayCellView& c = cells[size_t(i)];
        // Tile 16, for instance, is column 2 and row 2: the Tuesday of the third week. The
        // controller's tile list follows the same order.
        const int col = i % 7, row = i / 7;
        c.node = MakeNode(AllDayHolder, "Day" + std::to_string(i),
                          {-gridW * 0.5f + kCell * 0.5f + float(col) * (kCell + kCellGap),
                           gridH * 0.5f - kCell * 0.5f - float(row) * (kCell + kCellGap)},
                          {kCell, kCell});
        // The button sits on the face, not on the cell node, so the veil made later as a sibling
        // can lie over it and catch the tap first.
        c.face = MakeNode(c.node, "Face", {}, {kCell, kCell});
        AddImage(c.face, "daily/cell", kWhite, true);
        c.button = &c.face->AddComponent<eng::Button>();
        c.number = &Label(c.node, "Number", {0, 2}, {kCell - 8, 56}, "", 40, true, kDarkText);
        eng::Node* tick = MakeNode(c.node, "Tick", {}, {kCell * 0.8f, kCell * 0.8f});
        c.tick = &AddImage(tick, "daily/tick");
        // Ticks start hidden, so a tile shows none until its day's state is applied.
        tick->SetActive(false);
        // The veil lies over the tile: a future day's veil takes the tap, so the day is not chosen.
        eng::Node* veil = MakeNode(c.node, "Veil", {}, {kCell, kCell});
        // Built clear and letting touches through, so a tile can be tapped until its veil is
        // turned on.
        c.veil = &AddImage(veil, "daily/veil", Color{0, 0, 0, 0}, false);
    }

    // The day panel.
    BGBottom = Panel(root, "BGBottom", {kDayW, kDayH});
    // The contents of this panel are all created at its centre, because Layout arranges them side
    // by side in portrait and in one column in landscape.
    CurrentDate = &Label(BGBottom, "CurrentDate", {}, {420, 60}, "", 44, true, kDarkText);
    Solved = &Label(BGBottom, "Solved", {}, {420, 40}, "", 30, true, kSoftText);
    ButtonPlay = WideButton(BGBottom, "ButtonPlay", {}, {340, 104}, "Play", false);
    // Another name for the button's own caption, not a second text; setting either changes the
    // same label.
    ButtonPlayText = ButtonPlay.caption;
    cupBtn.node = MakeNode(BGBottom, "CupBtn", {}, {132, 132});
    // The faint circle is what takes the tap, over a larger area than the cup drawn on it.
    cupBtn.face = &AddImage(cupBtn.node, "ui/circle", Color::Rgb(0x1E3A5F, 0.12f), true);
    cupBtn.button = &cupBtn.node->AddComponent<eng::Button>();
    Cup = &AddImage(MakeNode(cupBtn.node, "Cup", {0, 2}, {112, 112}), kCupSprite);
    ThisMonth = &Label(BGBottom, "ThisMonth", {}, {240, 34}, "This Month: 0", 26, true, kDarkText);
    AllTime = &Label(BGBottom, "AllTime", {}, {240, 34}, "All Time: 0", 26, false, kSoftText);

    // Cup info, or a month warning.
    popUpCup = MakePopup(root, "PopUpCup", {600, 520});
    Label(popUpCup.panel, "Title", {0, 190}, {520, 64}, "Monthly cups", 48, true, kDarkText);
    // The three arrays are read with the same index, so their order must agree. The rows come out
    // at heights 90, 6 and -78, bronze on top.
    const int cupOf[3] = {int(CUPTYPE::Brone), int(CUPTYPE::Silver), int(CUPTYPE::Gold)};
    eng::Text** lineText[3] = {&BroneText, &SilverText, &GoldText};
    const char* lineName[3] = {"Bronze", "Silver", "Gold"};
    for (int i = 0; i < 3; ++i) {
        eng::Node* line = MakeNode(popUpCup.panel, std::string(lineName[i]) + "Line", {0, 90 - float(i) * 84},
                                   {460, 76});
        // One cup sprite serves all the kinds; the tint alone tells them apart.
        AddImage(MakeNode(line, "Cup", {-180, 0}, {72, 72}), kCupSprite, MonthCupColour(cupOf[i]));
        *lineText[i] = &Label(line, "Text", {40, 0}, {360, 48}, "", 34, true, kDarkText);
        (*lineText[i])->SetAlign(eng::TextAlign::Left);
        // The row nodes are kept so that they can be hidden when the popup carries a warning
        // instead.
        cupLines[size_t(i)] = line;
    }
    // Spans heights -80 to 120 and so overlaps the cup rows; the rows and the warning are not
    // meant to be visible together.
    Warning = &Label(popUpCup.panel, "Warning", {0, 20}, {520, 200}, "", 34, true, kDarkText);
    okBtn = WideButton(popUpCup.panel, "OkBtn", {0, -186}, {240, 104}, "OK", true);

    // A month's result.
    PopUpCupInfo = MakePopup(root, "PopUpCupInfo", {600, 600});
    Month = &Label(PopUpCupInfo.panel, "Month", {0, 212}, {440, 70}, "", 52, true, kDarkText);
    CupPopUp = &AddImage(MakeNode(PopUpCupInfo.panel, "CupPopUp", {0, 40}, {230, 230}), kCupSprite);
    Info = &Label(PopUpCupInfo.panel, "Info", {0, -170}, {520, 110}, "", 34, true, kDarkText);
    closeInfoBtn = MakeRoundButton(PopUpCupInfo.panel, "CloseBtn", "icon/close", "", 96);
    // The panel is 600 square, so its corner is at 300, 300 and the button's centre lies 40 in
    // from both edges.
    closeInfoBtn.node->SetPosition({300 - 40, 300 - 40});

    // The flash: a cup in a glow, over everything and letting touches through.
    CupWin = MakeNode(root, "CupWin", {}, {460, 460});
    CupWin->SetAnchor(eng::Anchor::Pin(eng::at::kCentre));
    // Starts fully opaque, unlike the popups: the flash is hidden by its inactive node, and the
    // controller asks for the node's active state to tell whether it shows.
    cupWinGroup = &CupWin->AddComponent<eng::CanvasGroup>(1.0f, false, false);
    AddImage(MakeNode(CupWin, "Glow", {}, {460, 460}), "daily/glow", kWhite, false);
    CupWinImage = &AddImage(MakeNode(CupWin, "Cup", {0, 10}, {260, 260}), kCupSprite, kWhite, false);
    cupWinText = &Label(CupWin, "Text", {0, -190}, {460, 64}, "", 48, true, kGold, true);
    CupWin->SetActive(false);
}

// ---------------------------------------------------------------- the calendar: layout

void DailyView::Layout(const eng::CanvasInfo& c, bool landscape, float bottomRoom) {
    // The room kept at the bottom applies to portrait only; landscape uses the full safe height.
    const Frame f = SafeFrame(c, landscape ? 0 : bottomRoom);
    const float availW = f.right - f.left, availH = f.top - f.bottom;
    if (!landscape) {
        // Header along the top; the month and the day panel under it, the month shrinking
        // only when a short screen leaves no room.
        // On a wide screen kept upright the buttons stay by the calendar, not at the far edges.
        const float headW = std::min(availW, kPanelW + 2 * kMargin);
        header->SetSize({headW, kHeaderH});
        header->SetPosition({(f.left + f.right) * 0.5f, f.top - kHeaderH * 0.5f - 6});
        // The 48 is half of the 96-wide button, so the button's outer edge ends up exactly the
        // margin inside the header.
        closeBtn.node->SetPosition({-headW * 0.5f + kMargin + 48, 0});
        trophyBtn.node->SetPosition({headW * 0.5f - kMargin - 48, 0});
        title->GetNode().SetPosition({0, 0});
        // Size, font and text of the title are all set again here because landscape changes all
        // three.
        title->GetNode().SetSize({440, 70});
        title->SetFontSize(52);
        title->SetValue("Daily Challenge");

        const float gap = 16;
        // What remains under the header after 10 units above the month and 10 at the bottom.
        const float room = availH - kHeaderH - 10 - 10;
        const float need = kPanelH + gap + kDayH;
        // A tall phone's room makes the tiles a little larger; the two panels stay together.
        const float s = std::min({1.1f, room / need, (availW - 2 * 16) / kPanelW});
        // Height left over after scaling: 40% goes above the month, 15% widens the gap between the
        // panels and the remaining 45% stays below. With a room of 1200, a need of 1000 and the
        // scale at its limit of 1.1, the spare 100 splits into 40, 15 and 45.
        const float spare = room - need * s;
        const float x = (f.left + f.right) * 0.5f;
        const float monthTop = f.top - kHeaderH - 10 - spare * 0.4f;
        PopUp->SetScale(s);
        // Panels are placed by their centres, so half the scaled height is taken off the top edge.
        PopUp->SetPosition({x, monthTop - kPanelH * 0.5f * s});
        BGBottom->SetScale(s);
        // The day panel has another shape in landscape, so its size must be restored as well as
        // its scale.
        BGBottom->SetSize({kDayW, kDayH});
        BGBottom->SetPosition({x, monthTop - kPanelH * s - (gap * s + spare * 0.15f) - kDayH * 0.5f * s});

        // Date, state and Play on the right; the month's cup and counts on the left.
        cupBtn.node->SetPosition({-250, 34});
        ThisMonth->GetNode().SetPosition({-250, -58});
        AllTime->GetNode().SetPosition({-250, -92});
        CurrentDate->GetNode().SetPosition({95, 76});
        Solved->GetNode().SetPosition({95, 28});
        ButtonPlay.node->SetPosition({95, -62});
        return;
    }
    // Landscape: the month on the left; the header and the day panel in a column on the right.
    const float gap = 32;
    // The gap between the columns is not scaled, so it is subtracted before dividing the width.
    // The scale never exceeds 1 here, while portrait allows 1.1.
    const float s = std::min({1.0f, (availH - 2 * 8) / kPanelH, (availW - 2 * 16 - gap) / (kPanelW + kDayWideW)});
    const float groupW = (kPanelW + kDayWideW) * s + gap;
    // Left edge of the two columns taken together, which centres the pair in the safe area rather
    // than on the screen.
    const float x0 = (f.left + f.right) * 0.5f - groupW * 0.5f;
    const float midY = (f.top + f.bottom) * 0.5f;
    PopUp->SetScale(s);
    PopUp->SetPosition({x0 + kPanelW * 0.5f * s, midY});
    const float colX = x0 + kPanelW * s + gap + kDayWideW * 0.5f * s;
    // Header, a fixed 16 and the day panel are treated as one block, centred on the same height as
    // the month.
    const float colH = kHeaderH * s + 16 + kDayWideH * s;
    const float colTop = midY + colH * 0.5f;
    header->SetSize({kDayWideW, kHeaderH});
    header->SetScale(s);
    header->SetPosition({colX, colTop - kHeaderH * 0.5f * s});
    // No margin is added here: the buttons' outer edges line up with the sides of the day panel
    // under them.
    closeBtn.node->SetPosition({-kDayWideW * 0.5f + 48, 0});
    trophyBtn.node->SetPosition({kDayWideW * 0.5f - 48, 0});
    // Between the two buttons the title takes two lines.
    title->GetNode().SetPosition({0, 0});
    // Leaves 104 on each side, which is the 96-wide button plus 8 of clearance.
    title->GetNode().SetSize({kDayWideW - 2 * 104, 100});
    title->SetFontSize(38);
    title->SetValue("Daily\nChallenge");
    BGBottom->SetScale(s);
    BGBottom->SetSize({kDayWideW, kDayWideH});
    BGBottom->SetPosition({colX, colTop - kHeaderH * s - 16 - kDayWideH * 0.5f * s});

    // Offsets are in the panel's own unscaled units; the panel's scale applies to them along with
    // its size.
    CurrentDate->GetNode().SetPosition({0, 210});
    Solved->GetNode().SetPosition({0, 160});
    ButtonPlay.node->SetPosition({0, 62});
    cupBtn.node->SetPosition({0, -100});
    ThisMonth->GetNode().SetPosition({0, -196});
    AllTime->GetNode().SetPosition({0, -232});
}

// ---------------------------------------------------------------- the trophy room: building

void TrophyView::Build(eng::Node* parent) {
    // Built hidden, as the calendar is. Its parent is the calendar's root and it is added after
    // the calendar's own children, so it covers them, and its touchable background keeps taps away
    // from the tiles below.
    root = MakeNode(parent, "Trophy", {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    group = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    background = MakeNode(root, "Background", {}, {800, 1280});
    background->SetAnchor(eng::Anchor::Fill());
    AddImage(background, "bg/1", kWhite, true);

    header = MakeNode(root, "Header", {}, {800, kHeaderH});
    doneBtn = MakeRoundButton(header, "DoneBtn", "icon/back", "", 96);
    title = &Label(header, "Title", {}, {440, 70}, "Trophy Room", 52, true, kGold, true);

    Result = Panel(root, "Result", {kResultW, kResultH});
    // These positions are final, since Layout moves and scales this panel without resizing it.
    Month = &Label(Result, "Month", {0, 160}, {440, 64}, "", 48, true, kDarkText);
    Cup = &AddImage(MakeNode(Result, "Cup", {0, 10}, {190, 190}), kCupSprite);
    Info = &Label(Result, "Info", {0, -140}, {500, 100}, "", 32, true, kDarkText);

    BGBottom = Panel(root, "BGBottom", {kTilesW, kTilesH});
    for (int m = 1; m <= 12; ++m) {
        // Months count from 1 and tiles from 0, so December is tile 11.
        MonthTileView& t = tiles[size_t(m - 1)];
        // The size is provisional: Layout replaces it and sets the position, as both depend on the
        // number of columns.
        t.node = MakeNode(BGBottom, "Month" + std::to_string(m), {}, {160, 124});
        t.face = &AddImage(t.node, "ui/button/white", kWhite, true);
        t.backGround = &t.node->AddComponent<eng::Button>();
        t.cup = &AddImage(MakeNode(t.node, "Cup", {0, 14}, {72, 72}), kCupSprite);
        t.currentMonth = &Label(t.node, "Name", {0, -38}, {150, 30}, MonthName(m), 22, true, kDarkText);
        t.lock = MakeNode(t.node, "Lock", {0, 4}, {48, 48});
        AddImage(t.lock, "icon/lock", Color::Rgb(0x9AA0A6));
        // Locks start off and have to be switched on for the months that need them.
        t.lock->SetActive(false);
    }
}

// ---------------------------------------------------------------- the trophy room: layout

void TrophyView::Layout(const eng::CanvasInfo& c, bool landscape, float bottomRoom) {
    const Frame f = SafeFrame(c, landscape ? 0 : bottomRoom);
    const float availW = f.right - f.left, availH = f.top - f.bottom;
    const float midX = (f.left + f.right) * 0.5f;
    // Spans the full safe width, so the back button stays at the screen's edge instead of beside
    // the panels.
    header->SetSize({availW, kHeaderH});
    header->SetPosition({midX, f.top - kHeaderH * 0.5f - 10});
    doneBtn.node->SetPosition({-availW * 0.5f + kMargin + 48, 0});

    int cols, rows;
    float tw, th;
    if (!landscape) {
        const float gap = 28;
        const float room = availH - kHeaderH - 20 - 16;
        const float need = kResultH + gap + kTilesH;
        // The result panel and the tiles share one scale, the smallest of full size, what the
        // height allows and what the width allows.
        const float s = std::min({1.0f, room / need, (availW - 32) / kTilesW});
        // Divided as in the calendar: 40% above, 15% between the panels and the rest below.
        const float spare = room - need * s;
        const float top = f.top - kHeaderH - 20 - spare * 0.4f;
        Result->SetScale(s);
        Result->SetPosition({midX, top - kResultH * 0.5f * s});
        BGBottom->SetScale(s);
        BGBottom->SetSize({kTilesW, kTilesH});
        BGBottom->SetPosition({midX, top - kResultH * s - gap * s - spare * 0.15f - kTilesH * 0.5f * s});
        // Columns times rows must come to 12 in both orientations, or tiles would fall outside the
        // panel or leave holes.
        cols = 4;
        rows = 3;
        tw = kTilesW;
        th = kTilesH;
    } else {
        const float gap = 40;
        const float room = availH - kHeaderH - 16;
        const float s = std::min({1.0f, room / kTilesWideH, (availW - 2 * kMargin - gap) / (kResultW + kTilesWideW)});
        const float groupW = (kResultW + kTilesWideW) * s + gap;
        const float x0 = midX - groupW * 0.5f;
        // Halfway between the header's lower side and the bottom of the safe area, so the panels
        // are centred in the space that remains.
        const float midY = (f.top - kHeaderH + f.bottom) * 0.5f;
        Result->SetScale(s);
        Result->SetPosition({x0 + kResultW * 0.5f * s, midY});
        BGBottom->SetScale(s);
        BGBottom->SetSize({kTilesWideW, kTilesWideH});
        BGBottom->SetPosition({x0 + kResultW * s + gap + kTilesWideW * 0.5f * s, midY});
        cols = 3;
        rows = 4;
        // Unscaled sizes, because the tiles are children of the panel and its scale already acts
        // on them.
        tw = kTilesWideW;
        th = kTilesWideH;
    }
    const float pad = 20, gap = 14;
    // Takes off both paddings and the gaps between columns, then shares the rest. A 600-wide panel
    // with 4 columns would give (600 - 40 - 42) / 4 = 129.5 per tile.
    const float cw = (tw - 2 * pad - float(cols - 1) * gap) / float(cols);
    const float ch = (th - 2 * pad - float(rows - 1) * gap) / float(rows);
    for (int i = 0; i < 12; ++i) {
        // Months run along the rows. June, index 5, is the second tile of the second row with 4
        // columns and the third tile of that row with 3.
        const int col = i % cols, row = i / cols;
        MonthTileView& t = tiles[size_t(i)];
        t.node->SetSize({cw, ch});
        t.node->SetPosition({-tw * 0.5f + pad + cw * 0.5f + float(col) * (cw + gap),
                             th * 0.5f - pad - ch * 0.5f - float(row) * (ch + gap)});
        // The 48 keeps space for the name and a 10 margin on top. A tile 100 high gets a cup of
        // 52; from 120 upwards the cup stays at 72.
        const float cup = std::min(72.0f, ch - 48);
        t.cup->GetNode().SetSize({cup, cup});
        t.cup->GetNode().SetPosition({0, ch * 0.5f - 10 - cup * 0.5f});
        // The name is 30 high and centred 22 above the tile's lower edge, which leaves at least 1
        // unit under the cup. Changing the 48, the 10 or this 22 alone can make them overlap.
        t.currentMonth->GetNode().SetPosition({0, -ch * 0.5f + 22});
    }
}

}  // namespace rf
