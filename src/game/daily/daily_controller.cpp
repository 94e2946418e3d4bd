// Sections: life cycle -> opening and closing -> the month -> the day -> Play and results ->
// cups -> layout.
#include "game/daily/daily_controller.h"

#include "engine/platform.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/daily/cups.h"
#include "game/daily/daily_deals.h"
#include "game/daily/day_controller.h"
#include "game/daily/trophy_controller.h"
#include "game/dialogs/audio_controller.h"
#include "game/table/play_game_controller.h"

namespace rf {
namespace {

constexpr eng::Color kArrowOn{1, 1, 1, 1};
constexpr eng::Color kArrowOff{133 / 255.f, 133 / 255.f, 133 / 255.f, 1};
constexpr eng::Color kReplay{1, 0, 0, 1};
constexpr eng::Color kPlay{34 / 255.f, 189 / 255.f, 219 / 255.f, 1};
// Height handed to the view's layout for a banner; ApplyLayout decides when it applies.
constexpr float kBannerRoom = 100;

}  // namespace

// ---------------------------------------------------------------- life cycle

DailyController::DailyController(GameContext& c, std::unique_ptr<DailyView> v)
    : ctx(c), view(v.get()), calendar(c.prefs), ownedView_(std::move(v)) {}

DailyController::~DailyController() = default;

// Builds the nodes, puts the controller on the view's root and gives each cell a DayController
// whose click leads to OnDayClick.
DailyController& DailyController::Build(GameContext& ctx, eng::Node* parent) {
    auto v = std::make_unique<DailyView>();
    v->Build(parent);
    // This reference outlives the move of `v` below: the pointer changes hands, but the view
    // itself stays where it is.
    DailyView& view = *v;
    auto& daily = view.root->AddComponent<DailyController>(ctx, std::move(v));
    for (const DayCellView& cell : view.cells) {
        auto& day = cell.node->AddComponent<DayController>(cell);
        day.onClick = [&daily](DayController& d) { daily.OnDayClick(d); };
    }
    return daily;
}

// The dates in this class come from this clock, so "today" can change between two calls in a long
// session.
eng::LocalDateTime DailyController::Now() const {
    return GetEngine().GetPlatform().Now();
}

// Start relies on this load: it counts solved days and fills the month without calling Refresh
// itself.
void DailyController::Awake() {
    // The stored year exists from the first start on.
    Refresh();
}

void DailyController::Start() {
    DailyView& v = *view;
    v.closeBtn.button->AddListener([this] { onButtonCloseClick(); }, this);
    v.trophyBtn.button->AddListener([this] { onButtonTrophyClick(); }, this);
    v.Left.button->AddListener([this] { OnChangeClick(true); }, this);
    v.Right.button->AddListener([this] { OnChangeClick(false); }, this);
    v.ButtonPlay.button->AddListener([this] { onButtonPlayClick(); }, this);
    v.cupBtn.button->AddListener([this] { onButtonCupClick(); }, this);
    v.okBtn.button->AddListener([this] { onButtonOkClick(); }, this);
    v.closeInfoBtn.button->AddListener([this] { onButtonCloseCupPopUpInfo(); }, this);

    // The order must be that of the grid's cells, because GetMonthDate pairs AllDay[i] with grid
    // cell i. It is filled before the first GetMonthDate, which would otherwise have no cells to
    // set.
    for (const DayCellView& cell : v.cells) AllDay.push_back(cell.node->GetComponent<DayController>());

    const eng::LocalDateTime now = Now();
    CurrentDaily = now.DayOfYear();
    Today = now.day;
    CurrentMonth = MaxMonth = now.month;
    // CurrentDaily is still today here, so the day panel is filled for today. setNextDaily then
    // moves it to the latest unsolved day, and ShowDaily fills the panel again.
    GetMonthDate(CurrentMonth, false);
    monthFirstInstall = calendar.getFirstInstall();
    totalGameComplete = calendar.getTotalGameComplete();
    setNextDaily();
    if (trophy) trophy->init();

    ScreenOps ops;
    // Only full opacity counts as open; a partly faded group reads as closed.
    ops.isOpen = [this] { return view->Group->Alpha() == 1.f; };
    ops.hide = [this] { HideDaily(); };
    ops.show = [this](bool isDone) { ShowDaily(isDone); };
    ctx.navigator.RegisterScreen(Screen::Daily, std::move(ops), this);
    // Each popup is registered with the same closing method as its own button, so both ways out
    // behave alike.
    ctx.navigator.RegisterModal({"PopUpCup", v.popUpCup.root, [this] { return CupPopupShown(); },
                                 [this] { onButtonOkClick(); }},
                                this);
    ctx.navigator.RegisterModal({"PopUpCupInfo", v.PopUpCupInfo.root, [this] { return CupInfoShown(); },
                                 [this] { onButtonCloseCupPopUpInfo(); }},
                                this);
    // The listener answers later canvas changes; the direct call after it makes the first layout.
    GetEngine().AddCanvasListener([this](const eng::CanvasInfo&) { ApplyLayout(); }, this);
    ApplyLayout();
}

// Reads the stored year again and brings today's day, the last month and the totals up to date.
// CurrentMonth and CurrentDaily are left alone; ShowDaily sets them after calling this.
void DailyController::Refresh() {
    const eng::LocalDateTime now = Now();
    const DailyCalendar::LoadReport r = calendar.Load(now);
    if (r.yearChanged) GetEngine().Log("daily calendar: a new year, " + std::to_string(now.year));
    if (r.repaired || r.dropped)
        GetEngine().Log("daily calendar: " + std::to_string(r.repaired) + " entries mended, " +
                        std::to_string(r.dropped) + " dropped");
    Today = now.day;
    MaxMonth = now.month;
    monthFirstInstall = calendar.getFirstInstall();
    totalGameComplete = calendar.getTotalGameComplete();
}

void DailyController::Update() {
    // Completes a Play press that found the deal unfinished. The flag is cleared before StartPlay,
    // so one press starts one game.
    if (playWaiting_ && deals && deals->Ready()) {
        playWaiting_ = false;
        view->ButtonPlay.button->SetInteractable(true);
        StartPlay();
    }
}

// ---------------------------------------------------------------- opening and closing

void DailyController::ShowDaily(bool isDone) {
    // Popups and a cup flash left from the last opening are closed before the new results may open
    // their own.
    ShowPopup(view->PopUpCupInfo, false);
    ShowPopup(view->popUpCup, false);
    if (trophy) trophy->HideTrophy();
    HideCupWin();
    // Today may have moved on since the last opening (midnight at a month's or year's end).
    Refresh();
    const eng::LocalDateTime now = Now();
    CurrentMonth = now.month;
    CurrentDaily = now.DayOfYear();
    Today = now.day;

    view->root->SetPosition({0, 0});
    view->Group->Show(true);
    // Must be set before GetMonthDate: ShowDailyDay prepares the deal only while the calendar is
    // showing.
    IsShowing = true;
    ApplyLayout();
    // The day is chosen before the month is filled, because GetMonthDate fills the day panel only
    // for the cell whose date equals CurrentDaily. With day 40 solved today and day 39 not, the
    // panel opens on 39.
    setNextDaily();
    GetMonthDate(CurrentMonth, false);
    checkNewMonth();
    TintArrows();
    if (isDone) checkDoneInMonth();
}

void DailyController::HideDaily() {
    view->Group->Show(false);
    IsShowing = false;
    // A waiting Play is dropped, or Update would open the table after the calendar has closed. The
    // button, disabled by that wait, is enabled again.
    playWaiting_ = false;
    view->ButtonPlay.button->SetInteractable(true);
    // What lies over the calendar goes with it.
    ShowPopup(view->popUpCup, false);
    ShowPopup(view->PopUpCupInfo, false);
    HideCupWin();
    if (trophy) trophy->HideTrophy();
}

void DailyController::onButtonCloseClick() {
    PlaySound(ctx, "button");
    HideDaily();
    // A level chosen on the journey from now on is a level, not the daily board.
    ctx.navigator.SetMode(GameMode::Arcade);
}

void DailyController::ShowPopup(DailyPopupView& p, bool shown) {
    // Moved last among its siblings only when shown, so it comes in front of a popup opened
    // earlier.
    if (shown) p.root->SetAsLastSibling();
    p.group->Show(shown);
}

// ---------------------------------------------------------------- the month

void DailyController::TintArrows() {
    // The arrow is the round button: white where the calendar can go, grey where it cannot.
    view->Left.face->SetColor(monthFirstInstall < CurrentMonth ? kArrowOn : kArrowOff);
    // Only the colour changes: a grey arrow still takes clicks, and OnChangeClick answers them
    // with a warning.
    view->Right.face->SetColor(CurrentMonth == MaxMonth ? kArrowOff : kArrowOn);
}

// Moves one month at a time between monthFirstInstall and MaxMonth, both included. CurrentDaily
// stays as it is, so the day panel keeps the chosen day until a cell of the new month is clicked.
void DailyController::OnChangeClick(bool isLeft) {
    if (isLeft) {
        if (monthFirstInstall < CurrentMonth) {
            --CurrentMonth;
            GetMonthDate(CurrentMonth, false);
        } else {
            ShowWaring(true);
        }
    } else {
        if (CurrentMonth < MaxMonth) {
            ++CurrentMonth;
            GetMonthDate(CurrentMonth, false);
        } else {
            ShowWaring(false);
        }
    }
    TintArrows();
}

void DailyController::ShowWaring(bool isLeft) {
    // The warning and the cup lines share one popup, so each use hides the other's texts;
    // showCupInfo does the reverse.
    for (eng::Node* line : view->cupLines) line->SetActive(false);
    view->Warning->GetNode().SetActive(true);
    view->Warning->SetValue(isLeft ? kWarningLeft : kWarningRight);
    ShowPopup(view->popUpCup, true);
}

// Fills the badge, the title and the cells. With `isReset` the day panel is left alone, which lets
// OnDayClick fill it for the clicked cell. showCup counts CurrentMonth, not `month`, so
// CurrentMonth must be set before this call.
void DailyController::GetMonthDate(int month, bool isReset) {
    showCup();
    view->TextMonth->SetValue(MonthName(month));
    const auto grid = calendar.MonthGrid(month, month == MaxMonth, Today);
    // The shorter list ends the loop, so nothing is touched while AllDay is still empty.
    for (size_t i = 0; i < AllDay.size() && i < grid.size(); ++i) {
        DayController* cell = AllDay[i];
        const DayCell& g = grid[i];
        if (!g.shown) {
            cell->Hide();
            continue;
        }
        cell->SetData(g.date, g.day, g.solved, g.future, isReset, CurrentDaily);
        if (!isReset && g.date == CurrentDaily) ShowDailyDay(g.date, g.day, g.solved, g.future);
    }
}

// ---------------------------------------------------------------- the day

void DailyController::OnDayClick(DayController& cell) {
    playWaiting_ = false;  // Play is for the day chosen now
    // The cells are filled again before Select, so the clicked cell is changed last. CurrentDaily
    // moves to the new day only afterwards, in ShowDailyDay.
    GetMonthDate(CurrentMonth, true);
    cell.Select();
    ShowDailyDay(cell.currentDay, cell.day, cell.isComplete, cell.isBlock);
}

// Makes `day` the chosen day and fills the panel beside it. `day` counts from 1 January and
// `dayOfMonth` is the one shown, so 34 goes with 3 in February.
void DailyController::ShowDailyDay(int day, int dayOfMonth, bool isComplete, bool isBlock) {
    CurrentDaily = day;
    DailyView& v = *view;
    if (isComplete) {
        v.Solved->SetValue("Solved");
        v.Solved->SetColor(eng::Color::Rgb(0x2E7D32));
        v.ButtonPlayText->SetValue("Replay");
        v.ButtonPlay.face->SetColor(kReplay);
    } else {
        v.Solved->SetValue("Unsolved");
        v.Solved->SetColor(eng::Color::Rgb(0x6B7785));
        v.ButtonPlayText->SetValue("Play");
        v.ButtonPlay.face->SetColor(kPlay);
    }
    // A solved day can always be replayed; an unsolved one only when it is not still to come.
    v.ButtonPlay.button->SetInteractable(isComplete || !isBlock);
    v.ButtonPlay.node->SetActive(true);
    // The month name comes from CurrentMonth, so the day passed in must belong to the month on
    // show.
    v.CurrentDate->SetValue(MonthName(CurrentMonth) + " " + std::to_string(dayOfMonth));
    // The day's deal is proven while the player looks, so Play rarely waits.
    if (IsShowing && deals && !isBlock) {
        deals->SetDay(calendar.Year(), day);
        deals->Prepare();
    }
}

// Changes only CurrentDaily; the cells and the panel follow at the next GetMonthDate.
void DailyController::setNextDaily() {
    CurrentDaily = calendar.NextDaily(CurrentMonth, Now().DayOfYear());
}

// ---------------------------------------------------------------- Play and results

void DailyController::onButtonPlayClick() {
    if (Now().DayOfYear() < CurrentDaily) return;  // a day still to come
    if (deals) {
        // Set again here because setNextDaily can move CurrentDaily without going through
        // ShowDailyDay, leaving the deals on another day.
        deals->SetDay(calendar.Year(), CurrentDaily);
        if (!deals->Ready()) {
            deals->Prepare();
            // Update starts the game once the deal is ready. Until then the button is off, and
            // choosing another day or closing the calendar calls the wait off.
            playWaiting_ = true;
            view->ButtonPlay.button->SetInteractable(false);
            return;
        }
    }
    StartPlay();
}

void DailyController::StartPlay() {
    Navigator& nav = ctx.navigator;
    // The mode is switched before GameModeSave is asked for the save slot below.
    nav.SetMode(GameMode::Daily);
    // Kept apart from CurrentDaily, which moves on to the next unsolved day once the win is saved.
    playedDay_ = CurrentDaily;
    // The daily game in progress is resumed only on its own day.
    Prefs& prefs = ctx.prefs;
    const int slot = nav.GameModeSave();
    // With a saved game dated day 40, playing day 41 clears the save flag, and so does a flag that
    // is not 1. This comes before EnterTable so that an older day's board is not resumed.
    if (!(prefs.GetInt(keys::Save(slot)) == 1 && prefs.GetInt(keys::SET_DATE) == CurrentDaily))
        prefs.SetInt(keys::Save(slot), 0);
    // The calendar and home go under the fader; the table deals the day's board.
    nav.EnterTable(ctx.progress.CurrentLevel(), GameMode::Daily);
    if (ctx.table) {
        // The table wants a calendar date, so the day of year is turned back: day 41 is 10
        // February.
        const eng::LocalDateTime date = DateOfDay(calendar.Year(), CurrentDaily);
        ctx.table->showDaily(date.day, date.month, date.year);
    }
}

std::string DailyController::DateLabel() const {
    // Uses the day in play, so the label stays right after CurrentDaily has moved. There is no
    // zero padding: day 64 of a 365-day year begins "5/3/".
    const eng::LocalDateTime d = DateOfDay(calendar.Year(), PlayedDay());
    return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
}

void DailyController::saveDaily(int time, int star) {
    // The day in play: a retried board records its own day, not the one the calendar would
    // open on next.
    const int day = PlayedDay();
    // Read before the win is written, since afterwards the day counts as solved either way.
    const bool wasSolved = calendar.isPlayCompleteDaily(day);
    calendar.saveDaily(day, time, star);
    // Only a first win is remembered for the cup check; a replay leaves the solved count
    // unchanged. The second test also fails for a day outside the year, which records nothing.
    if (!wasSolved && calendar.isPlayCompleteDaily(day)) newlySolved_ = day;
    totalGameComplete = calendar.getTotalGameComplete();
    // Runs after the save so that the day just won is passed over.
    setNextDaily();
}

// ---------------------------------------------------------------- cups

void DailyController::showCup() {
    const auto [solved, cup, days] = calendar.getNumOfGameInMonth(CurrentMonth);
    (void)cup;
    view->ThisMonth->SetValue("This Month: " + std::to_string(solved));
    view->AllTime->SetValue("All Time: " + std::to_string(calendar.getTotalGameComplete()));
    view->Cup->SetColor(CupBadgeColour(solved, days));
}

void DailyController::showCupInfo() {
    const auto [solved, cup, days] = calendar.getNumOfGameInMonth(CurrentMonth);
    (void)cup;
    const auto lines = CupInfoLines(solved, days);
    view->BroneText->SetValue(lines[0]);
    view->SilverText->SetValue(lines[1]);
    view->GoldText->SetValue(lines[2]);
    // Undoes what ShowWaring hid in the same popup.
    for (eng::Node* line : view->cupLines) line->SetActive(true);
    view->Warning->GetNode().SetActive(false);
    ShowPopup(view->popUpCup, true);
}

void DailyController::onButtonOkClick() {
    ShowPopup(view->popUpCup, false);
}

// Decides which month's result, if any, opens over the calendar. With a day already solved this
// month, only a full month is shown; with none, the month before is shown if it earned a cup, so
// 12 of 31 there brings up its bronze result.
void DailyController::checkNewMonth() {
    const int m = CurrentMonth;
    // January has no earlier month in this calendar, so it shows no result at all, even when full.
    if (m == 1) return;
    const auto [solved, cup, days] = calendar.getNumOfGameInMonth(m);
    if (solved > 0) {
        if (solved == days) ShowDailyMonth(m, solved, cup, days);
        return;
    }
    // The first days of a month: the month before, when it earned a cup.
    const auto [before, beforeCup, beforeDays] = calendar.getNumOfGameInMonth(m - 1);
    if (before < 10) return;
    ShowDailyMonth(m - 1, before, beforeCup, beforeDays);
}

void DailyController::checkDoneInMonth() {
    // Only the day just recorded, solved for the first time, may bring its month a cup.
    if (!newlySolved_) return;
    // The month comes from the recorded day, which may lie in an earlier month than the one on
    // show.
    const int month = DateOfDay(calendar.Year(), *newlySolved_).month;
    // Cleared before the test, so one win is checked once, whether or not it brings a cup.
    newlySolved_.reset();
    const int solved = calendar.getNumberGameInMonth(month);
    // A first win adds one to the count, so equality catches the step itself: the 10th solved day
    // flashes and the 11th does not.
    if (solved == 10 || solved == 20) ShowCupWin(solved);
}

void DailyController::ShowCupWin(int count) {
    // Cancels the timer and fade of an earlier flash, which could otherwise hide this one too
    // soon.
    HideCupWin();
    view->CupWinImage->SetColor(CupWinColour(count));
    view->cupWinText->SetValue(count == 10 ? "Bronze cup!" : count == 20 ? "Silver cup!" : "Gold cup!");
    view->CupWin->SetActive(true);
    view->CupWin->SetAsLastSibling();
    view->cupWinGroup->SetAlpha(1);
    // Runs in two stages: the flash stands for kCupWinShow, then fades over kCupWinFade and is
    // hidden. The ids of both stages are kept so that HideCupWin can stop either.
    cupWinCall_ = Invoke(
        [this] {
            // This call has already run, so its id must not be left for HideCupWin to cancel.
            cupWinCall_ = 0;
            cupWinTween_ = GetEngine()
                               .Tweens()
                               .Fade(*view->cupWinGroup, 0, kCupWinFade)
                               .OnComplete([this] {
                                   // Cleared first, or HideCupWin would cancel the very tween that
                                   // is completing.
                                   cupWinTween_ = 0;
                                   HideCupWin();
                               })
                               .Id();
        },
        kCupWinShow);
}

// Can be called at any stage, and with no flash showing: an id of 0 means there is nothing to
// cancel.
void DailyController::HideCupWin() {
    if (cupWinCall_) CancelInvoke(cupWinCall_);
    if (cupWinTween_) GetEngine().Tweens().Cancel(cupWinTween_);
    cupWinCall_ = 0;
    cupWinTween_ = 0;
    view->CupWin->SetActive(false);
    // The fade may have stopped part way, so the opacity is put back for the next flash.
    view->cupWinGroup->SetAlpha(1);
}

// `dayOfMonth` is the number of days in the month, not a date: 12 solved with 31 here reads
// "Solved 12 out of 31".
void DailyController::ShowDailyMonth(int month, int numOfGame, int cupType, int dayOfMonth) {
    view->Month->SetValue(MonthName(month));
    view->CupPopUp->SetColor(MonthCupColour(cupType));
    view->Info->SetValue(MonthResultText(numOfGame, dayOfMonth));
    ShowPopup(view->PopUpCupInfo, true);
}

void DailyController::onButtonCloseCupPopUpInfo() {
    ShowPopup(view->PopUpCupInfo, false);
}

void DailyController::onButtonTrophyClick() {
    if (trophy) trophy->ShowTrophy();
}

// ---------------------------------------------------------------- layout

void DailyController::ApplyLayout() {
    const eng::CanvasInfo& c = GetEngine().Canvas();
    // Room is kept only in portrait and only while ads are on; in landscape the view gets 0.
    const bool banner = !c.landscape && !ctx.prefs.IsAdsDisable();
    view->Layout(c, c.landscape, banner ? kBannerRoom : 0);
}

}  // namespace rf
