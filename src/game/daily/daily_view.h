// The daily challenge's screens as built nodes: the calendar (a month of day tiles, the day
// panel with Play, the cup badge) with its cup popups and the cup-won flash, and the trophy
// room (a detail panel over twelve month tiles). Both fill any screen shape; every thumb
// target is at least 88 canvas units.
//
// Sections: shared pieces | the calendar | the trophy room.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/core/menu_widgets.h"

namespace rf {

// ---- shared pieces ----
// A popup over the calendar: a dim over the whole screen and a panel in the middle.
struct DailyPopupView {
    eng::Node* root = nullptr;  // shown by its group
    eng::CanvasGroup* group = nullptr;
    eng::Node* panel = nullptr;
};

// One day tile.
struct DayCellView {
    eng::Node* node = nullptr;   // "Day<i>", i = 0..41 row by row from Sunday
    eng::Node* face = nullptr;   // the tile: takes the tap
    eng::Button* button = nullptr;
    eng::Text* number = nullptr;  // the day of month
    eng::Image* tick = nullptr;   // solved, in place of the number
    eng::Image* veil = nullptr;   // grey for a future day (and takes its taps), red when selected
};

// ---- the calendar ----
struct DailyView {
    static constexpr float kCell = 96, kCellGap = 4, kPad = 16;
    static constexpr float kRowH = 92, kWeekH = 28;  // the month's name with its arrows, the weekdays
    static constexpr float kPanelW = 7 * kCell + 6 * kCellGap + 2 * kPad;  // the month
    static constexpr float kPanelH = 2 * kPad + kRowH + 6 + kWeekH + 6 + 6 * kCell + 5 * kCellGap;
    static constexpr float kDayW = kPanelW, kDayH = 260;        // the day panel, portrait
    static constexpr float kDayWideW = 460, kDayWideH = 560;    // the day panel, landscape

    eng::Node* root = nullptr;  // "Daily"
    eng::CanvasGroup* Group = nullptr;
    eng::Node* background = nullptr;

    eng::Node* header = nullptr;  // close, title, trophy
    ui::UiButton closeBtn, trophyBtn;
    eng::Text* title = nullptr;

    eng::Node* PopUp = nullptr;  // the month panel
    eng::Text* TextMonth = nullptr;
    ui::UiButton Left, Right;
    eng::Node* AllDayHolder = nullptr;
    std::array<DayCellView, 42> cells{};

    eng::Node* BGBottom = nullptr;  // the day panel
    eng::Text* CurrentDate = nullptr;
    eng::Text* Solved = nullptr;
    ui::UiButton ButtonPlay;
    eng::Text* ButtonPlayText = nullptr;
    ui::UiButton cupBtn;  // the month's cup badge: opens the cup-info popup
    eng::Image* Cup = nullptr;
    eng::Text* ThisMonth = nullptr;
    eng::Text* AllTime = nullptr;

    DailyPopupView popUpCup;  // cup info, or a month warning
    eng::Text* Warning = nullptr;
    eng::Text* BroneText = nullptr;
    eng::Text* SilverText = nullptr;
    eng::Text* GoldText = nullptr;
    std::array<eng::Node*, 3> cupLines{};  // a cup and its text, per line
    ui::UiButton okBtn;

    DailyPopupView PopUpCupInfo;  // a month's result
    eng::Image* CupPopUp = nullptr;
    eng::Text* Month = nullptr;
    eng::Text* Info = nullptr;
    ui::UiButton closeInfoBtn;

    eng::Node* CupWin = nullptr;  // the cup-won flash
    eng::CanvasGroup* cupWinGroup = nullptr;
    eng::Image* CupWinImage = nullptr;
    eng::Text* cupWinText = nullptr;

    void Build(eng::Node* parent);
    // The portrait or landscape arrangement for `canvas`; `bottomRoom` is kept free at the
    // bottom (a banner).
    void Layout(const eng::CanvasInfo& canvas, bool landscape, float bottomRoom);
};

// ---- the trophy room ----
struct MonthTileView {
    eng::Node* node = nullptr;  // "Month<m>", m = 1..12
    eng::Button* backGround = nullptr;
    eng::Image* face = nullptr;
    eng::Image* cup = nullptr;
    eng::Text* currentMonth = nullptr;
    eng::Node* lock = nullptr;  // a month not reached yet
};

struct TrophyView {
    static constexpr float kResultW = 560, kResultH = 420;
    static constexpr float kTilesW = 740, kTilesH = 450;          // portrait
    static constexpr float kTilesWideW = 460, kTilesWideH = 570;  // landscape

    eng::Node* root = nullptr;  // "Trophy"
    eng::CanvasGroup* group = nullptr;
    eng::Node* background = nullptr;
    eng::Node* header = nullptr;
    ui::UiButton doneBtn;
    eng::Text* title = nullptr;

    eng::Node* Result = nullptr;  // the detail panel
    eng::Image* Cup = nullptr;
    eng::Text* Month = nullptr;
    eng::Text* Info = nullptr;

    eng::Node* BGBottom = nullptr;  // the tiles
    std::array<MonthTileView, 12> tiles{};

    void Build(eng::Node* parent);
    void Layout(const eng::CanvasInfo& canvas, bool landscape, float bottomRoom);
};

}  // namespace rf
