/*
 * Assembles the daily challenge and connects it to the rest of the game. The calendar is built
 * first, the trophy room goes under its root and reads the same stored year, and the deal chooser
 * gets a node of its own. Callbacks then let the table fetch random sources and day times, and let
 * the win popup record a result. A second function gathers the state of all these parts into JSON.
 */
#include "game/daily/daily_scene.h"

#include "game/daily/daily_controller.h"
#include "game/daily/daily_deals.h"
#include "game/daily/trophy_controller.h"
#include "game/dialogs/popup_controller.h"
#include "game/shell/loading_controller.h"
#include "game/shell/screen_fader.h"
#include "game/table/play_game_controller.h"

namespace rf {
namespace {

// The child of the root that holds `n`.
eng::Node* TopOf(eng::Node* n, const eng::Node& root) {
    while (n && n->Parent() && n->Parent() != &root) n = n->Parent();
    // Gives null for a null node, for the root itself and for a node that does not hang under the
    // root.
    return n && n->Parent() == &root ? n : nullptr;
}

}  // namespace

// The table, win popup, loading screen and fader are looked up in the context once, during this
// call. They must be set beforehand, since an absent one simply leaves its connection out.
void BuildDailyScreens(GameContext& ctx) {
    eng::Engine& engine = ctx.engine;
    eng::Node& root = engine.Root();
    DailyController& daily = DailyController::Build(ctx, &root);
    daily.trophy = &TrophyController::Build(ctx, daily.view->root, daily.calendar);
    DailyDeals& deals = engine.CreateNode("DailyDeals")->AddComponent<DailyDeals>(ctx);
    // The library is fetched through a function, so nothing is asked of the table until a deal is
    // needed.
    if (PlayGameController* table = ctx.table) deals.boards = [table] { return &table->Library(); };
    daily.deals = &deals;
    ctx.daily = &daily;
    ctx.dailyDeals = &deals;

    // The table and the result popup reach the daily challenge through these.
    if (PlayGameController* table = ctx.table) {
        // These callbacks hold references to the calendar and the chooser, so both must live as
        // long as the table and popup can call them.
        table->daily.dealSource = [&deals](const BoardLayout& b, const GenerationSettings& s) {
            return deals.DealSource(b, s);
        };
        table->daily.resumeSource = [&deals](const BoardLayout& b, const GenerationSettings& s, int draws) {
            return deals.ResumeSource(b, s, draws);
        };
        table->daily.dayTime = [&daily](int day) { return daily.calendar.Entry(day).time; };
    }
    if (PopupController* popup = ctx.winPopup)
        popup->saveDaily = [&daily](int time, int star) { daily.saveDaily(time, star); };

    eng::Node* above = nullptr;
    if (ctx.loading) above = TopOf(&ctx.loading->GetNode(), root);
    if (!above && ctx.fader) above = TopOf(&ctx.fader->GetNode(), root);
    // Taking the index of the loading screen's top node puts the calendar just beneath it. The
    // fader is used only when the loading screen gives no such node.
    if (above) daily.view->root->SetSiblingIndex(above->SiblingIndex());
}

nlohmann::json DailyStateJson(const GameContext& ctx) {
    const DailyController* d = ctx.daily;
    if (!d) return nullptr;
    const DailyCalendar& cal = d->calendar;
    const auto [solved, cup, days] = cal.getNumOfGameInMonth(d->CurrentMonth);
    const DayEntry entry = cal.Entry(d->CurrentDaily);
    // The screen counts as shown only at full opacity, so it reads false during a fade. Popup
    // texts are reported as empty strings while their popup is not shown.
    nlohmann::json j = {
        {"shown", d->IsShowing && d->view->Group->Alpha() == 1.f},
        {"year", cal.Year()},
        {"month", d->CurrentMonth},
        {"monthName", d->view->TextMonth->Value()},
        {"maxMonth", d->MaxMonth},
        {"firstInstall", d->monthFirstInstall},
        {"today", d->Today},
        {"selectedDay", d->CurrentDaily},
        {"selectedDate", d->view->CurrentDate->Value()},
        {"entry", cal.mData.empty() ? "" : entry.ToString()},
        {"solved", d->view->Solved->Value()},
        {"play", d->view->ButtonPlayText->Value()},
        {"playEnabled", d->view->ButtonPlay.button->IsInteractable()},
        {"playWaiting", d->PlayWaiting()},
        {"monthSolved", solved},
        {"monthCup", cup},
        {"monthDays", days},
        {"totalSolved", cal.getTotalGameComplete()},
        {"thisMonth", d->view->ThisMonth->Value()},
        {"allTime", d->view->AllTime->Value()},
        {"cupPopup", d->CupPopupShown()},
        {"warning", d->CupPopupShown() && d->view->Warning->GetNode().ActiveSelf() ? d->view->Warning->Value() : ""},
        {"cupInfo", d->CupInfoShown() ? d->view->Info->Value() : ""},
        {"cupWin", d->CupWinShown()},
        {"trophyShown", d->trophy && d->trophy->isShow},
        {"trophyMonth", d->trophy ? d->trophy->shownMonth : 0},
        {"trophyInfo", d->trophy && d->trophy->isShow ? d->trophy->view->Info->Value() : ""},
    };
    // Without a chooser the "deal" key is absent; with one that has chosen nothing for the day it
    // is null.
    if (const DailyDeals* deals = ctx.dailyDeals) {
        if (const auto c = deals->Chosen())
        {
            // The proven line (plays by board card, draws), for scripted checks.
            nlohmann::json line = nlohmann::json::array();
            // A line might read "draw", 12, 5: a draw followed by two cards played. It is empty
            // for an unproven deal.
            for (const SolverStep& s : c->line)
                line.push_back(s.kind == SolverStep::Kind::Draw ? nlohmann::json("draw") : nlohmann::json(s.card));
            j["deal"] = {{"day", deals->Day()},
                         {"proven", c->proven},
                         {"seedIndex", c->attempt},
                         {"tries", c->attempts},
                         {"line", std::move(line)}};
        }
        else
            j["deal"] = nullptr;
    }
    return j;
}

}  // namespace rf
