// The trophy room: one tile per month of the year with its cup, and a detail panel for the
// month tapped. Months before the first one that may be browsed and months still to come
// are empty tiles. It lies over the calendar and closes with it.
#pragma once

#include <array>
#include <memory>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/daily/daily_calendar.h"
#include "game/daily/daily_view.h"

namespace rf {

class TrophyController;

// One month's tile.
class DailyMonth final : public eng::Behaviour {
public:
    DailyMonth(TrophyController& room, const MonthTileView& view) : room_(room), view_(view) {}

    int numOfGameInMonth = 0;  // solved days
    int cupType = int(CUPTYPE::None);
    int numOfDayInMonth = 0;
    int month = 0;  // 1..12

    void Start() override;
    void init(int month);  // shows the month's cup and name; the first month opens its details
    void onClick();
    void disable();  // an empty tile
    bool Enabled() const;

private:
    TrophyController& room_;
    MonthTileView view_;
};

class TrophyController final : public eng::Behaviour {
public:
    TrophyController(GameContext& ctx, std::unique_ptr<TrophyView> view, const DailyCalendar& calendar);
    ~TrophyController() override;
    // Builds the room (hidden) under `parent`, reading the counts of `calendar`.
    static TrophyController& Build(GameContext& ctx, eng::Node* parent, const DailyCalendar& calendar);

    GameContext& ctx;
    TrophyView* view = nullptr;
    const DailyCalendar& calendar;
    std::array<DailyMonth*, 12> Months{};
    bool isShow = false;
    int shownMonth = 0;  // the month in the detail panel, 0 for none

    void Start() override;
    void init();  // builds the tiles
    void ShowTrophy();
    void HideTrophy();
    void onButtonDoneClick() { HideTrophy(); }
    void ShowDailyMonth(int month, int numOfGame, int cupType, int dayOfMonth);
    void changeOrient();

private:
    std::unique_ptr<TrophyView> ownedView_;
};

}  // namespace rf
