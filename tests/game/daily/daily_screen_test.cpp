// The calendar as a player meets it: opened from home, browsed with the arrows, days chosen
// and refused, cups shown, the trophy room, closing back to the levels, and a session that
// runs past midnight at a month's end.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/daily/daily_controller.h"
#include "game/daily/day_controller.h"
#include "game/daily/trophy_controller.h"
#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

// Drives the calendar with taps, back presses and some direct controller calls on a fixed clock,
// and reads the outcome from labels, colours and stored progress. A test calls Start first, which
// sets the clock and writes any earlier progress before booting home, because the game must find
// both when it loads. OpenCalendar then taps the home button, and Cell, Veil and Warning read what
// is on show. Days are passed around in two forms, the day of the month for tiles and the day of
// the year for progress, with Doy turning one into the other.
eng::LocalDateTime At(int y, int m, int d, int hour = 12, int minute = 0, int second = 0) {
    eng::LocalDateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

struct DailyScreen : HomeGame {
    // A player who first started on `first` and plays on `today`, with `solved` days of
    // this year won already.
    void Start(eng::LocalDateTime today, int firstInstall = 0, std::vector<int> solved = {}) {
        platform.FixClock(today);
        // With neither argument nothing is written, so the boot goes the way of a first start and
        // stores the first month itself. Given solved days alone, the first month becomes January.
        if (firstInstall || !solved.empty()) {
            // One entry for each day of the year, with day d at index d - 1. The 1st of March 2027
            // is day 60 and so lands in entries[59].
            std::vector<std::string> entries(size_t(DaysInYear(today.year)), "0-0-0");
            for (int d : solved) entries[size_t(d - 1)] = "1-100-2";
            std::string text;
            // The separator goes before each entry but the first, so the text neither starts nor
            // ends with one.
            for (size_t i = 0; i < entries.size(); ++i) text += (i ? "*" : "") + entries[i];
            prefs.SetString("Calendar", text);
            // The year is stored with the entries so that they belong to the year of the fixed
            // clock.
            prefs.SetInt("KEY_CURRENT_YEAR", today.year);
            prefs.SetInt("FirstInstall", firstInstall ? firstInstall : 1);
        }
        BootHome();
    }
    DailyController& Daily() { return *Ctx().daily; }
    DailyView& DV() { return *Daily().view; }
    void OpenCalendar() {
        Tap(*View().dailyBtn.node);
        Advance(0.1);
    }
    bool CalendarUp() { return Ctx().navigator.IsOpen(Screen::Daily); }
    // The tile of `day` of the month on show.
    DayController* Cell(int day) {
        // Tiles outside the month are scaled to 0 and must be skipped, since only visible ones
        // stand for a day on show. A day that is not on show gives null, so Veil may be asked only
        // about days of the shown month.
        for (DayController* c : Daily().AllDay)
            if (c->GetNode().Scale().x > 0 && c->day == day) return c;
        return nullptr;
    }
    eng::Color Veil(int day) { return Cell(day)->View().veil->GetColor(); }
    // Matches the veil of the chosen day. The alpha is tested as a range, so the exact value may
    // lie anywhere between 0.4 and 0.5.
    static bool Red(eng::Color c) { return c.r == 1 && c.g == 0 && c.b == 0 && c.a > 0.4f && c.a < 0.5f; }
    // Looks at the red channel and the alpha alone, which is enough to tell a future day from a
    // chosen one.
    static bool Grey(eng::Color c) { return c.r > 0.35f && c.r < 0.37f && c.a > 0.69f && c.a < 0.7f; }
    // Gives an empty text while the popup is closed, so words left in the label from an earlier
    // warning are not mistaken for a new one.
    std::string Warning() { return Daily().CupPopupShown() ? DV().Warning->Value() : ""; }
    static int Doy(int y, int m, int d) { return DayOfYear(y, m, d); }
};

TEST_F(DailyScreen, TheArrowsStopAtTheFirstMonthAndAtTodayWithTheirWarnings) {
    // No first month is given, so the boot records March. It is then both the first month and the
    // current one, which leaves neither arrow anywhere to go.
    Start(At(2027, 3, 15));
    EXPECT_EQ(prefs.GetInt("FirstInstall"), 3) << "the month of the first start";
    OpenCalendar();
    ASSERT_TRUE(CalendarUp());
    EXPECT_EQ(Ctx().navigator.Mode(), GameMode::Daily);
    EXPECT_EQ(DV().TextMonth->Value(), "March");
    const eng::Color dim{133 / 255.f, 133 / 255.f, 133 / 255.f, 1};
    EXPECT_EQ(DV().Left.face->GetColor(), dim);
    EXPECT_EQ(DV().Right.face->GetColor(), dim);

    // A dimmed arrow still takes the tap. It answers with a warning and leaves the month as it
    // was.
    Tap(*DV().Left.node);
    EXPECT_EQ(Warning(), "You cannot view any additional months at this time.");
    EXPECT_EQ(DV().TextMonth->Value(), "March");
    Key("back");  // back closes the popup, not the calendar
    EXPECT_FALSE(Daily().CupPopupShown());
    EXPECT_TRUE(CalendarUp());
    Tap(*DV().Right.node);
    EXPECT_EQ(Warning(), "You cannot view a month in the future.");
    Tap(*DV().okBtn.node);
    EXPECT_FALSE(Daily().CupPopupShown());
    for (eng::Node* line : DV().cupLines) EXPECT_FALSE(line->ActiveSelf()) << "a warning hides the cup lines";
}

TEST_F(DailyScreen, EarlierMonthsOpenBackToTheFirstMonthAndTheFutureStaysGrey) {
    // January as the first month leaves two months to go back to from March.
    Start(At(2027, 3, 15), 1);
    OpenCalendar();
    EXPECT_EQ(DV().Left.face->GetColor(), ui::kWhite);
    Tap(*DV().Left.node);
    EXPECT_EQ(DV().TextMonth->Value(), "February");
    EXPECT_EQ(DV().Right.face->GetColor(), ui::kWhite) << "March lies ahead";
    Tap(*DV().Left.node);
    EXPECT_EQ(DV().TextMonth->Value(), "January");
    Tap(*DV().Left.node);
    EXPECT_EQ(Warning(), "You cannot view any additional months at this time.");
    Tap(*DV().okBtn.node);
    // January 2027 starts on a Friday: five hidden tiles, then the 1st; no future day.
    EXPECT_EQ(Daily().AllDay[4]->GetNode().Scale().x, 0.f);
    EXPECT_EQ(Daily().AllDay[5]->day, 1);
    // The 31st has a higher number than today's 15th but lies in a past month, so the month must
    // count in the comparison as well as the day.
    EXPECT_FALSE(Grey(Veil(31)));
    Tap(*DV().Right.node);
    Tap(*DV().Right.node);
    EXPECT_EQ(DV().TextMonth->Value(), "March");

    // Today is chosen and red; later days are grey and a tap on them chooses nothing.
    EXPECT_TRUE(Red(Veil(15)));
    EXPECT_TRUE(Grey(Veil(16)));
    EXPECT_EQ(DV().CurrentDate->Value(), "March 15");
    Tap(Cell(20)->GetNode());
    // CurrentDaily is a day of the year: the 15th of March 2027 is 31 + 28 + 15 = 74. The tap on
    // the 20th must leave it there.
    EXPECT_EQ(Daily().CurrentDaily, Doy(2027, 3, 15));
    EXPECT_TRUE(Red(Veil(15)));

    // An earlier day of the month can be chosen and played.
    Tap(Cell(3)->GetNode());
    // 31 + 28 + 3 = 62.
    EXPECT_EQ(Daily().CurrentDaily, Doy(2027, 3, 3));
    EXPECT_TRUE(Red(Veil(3)));
    EXPECT_FALSE(Red(Veil(15)));
    EXPECT_EQ(DV().CurrentDate->Value(), "March 3");
    EXPECT_EQ(DV().Solved->Value(), "Unsolved");
    EXPECT_EQ(DV().ButtonPlayText->Value(), "Play");
    EXPECT_EQ(DV().ButtonPlay.face->GetColor(), (eng::Color{34 / 255.f, 189 / 255.f, 219 / 255.f, 1}));
    EXPECT_TRUE(DV().ButtonPlay.button->IsInteractable());

    // A future day's Play does nothing, however it was chosen.
    Daily().ShowDailyDay(Doy(2027, 3, 20), 20, false, true);
    EXPECT_FALSE(DV().ButtonPlay.button->IsInteractable());
    // Called directly, past the disabled button, to show that the handler itself also refuses a
    // day that is still to come.
    Daily().onButtonPlayClick();
    Advance(1);
    EXPECT_FALSE(TableUp());
    EXPECT_TRUE(CalendarUp());
}

TEST_F(DailyScreen, ASolvedDayShowsItsTickAndReplayAndTheCalendarOpensOnTheLatestUnsolvedDay) {
    // Days 1 to 9 and the 12th of March solved; today is the 12th.
    std::vector<int> solved;
    for (int d = 1; d <= 9; ++d) solved.push_back(Doy(2027, 3, d));
    solved.push_back(Doy(2027, 3, 12));
    Start(At(2027, 3, 12), 1, solved);
    OpenCalendar();
    // Today is solved, so the choice falls back to the 11th, the nearest earlier day without a
    // win. As a day of the year that is 31 + 28 + 11 = 70.
    EXPECT_EQ(Daily().CurrentDaily, Doy(2027, 3, 11));
    EXPECT_TRUE(Red(Veil(11)));
    const DayCellView& twelfth = Cell(12)->View();
    EXPECT_TRUE(twelfth.tick->GetNode().ActiveSelf());
    // The tick takes the place of the number, so the label is emptied.
    EXPECT_EQ(twelfth.number->Value(), "");
    Tap(Cell(12)->GetNode());
    EXPECT_EQ(DV().Solved->Value(), "Solved");
    EXPECT_EQ(DV().ButtonPlayText->Value(), "Replay");
    EXPECT_EQ(DV().ButtonPlay.face->GetColor(), (eng::Color{1, 0, 0, 1}));
    // Nine days and the 12th make ten. No other month has a win, so both totals agree.
    EXPECT_EQ(DV().ThisMonth->Value(), "This Month: 10");
    EXPECT_EQ(DV().AllTime->Value(), "All Time: 10");
    // The badge of a bronze month, and what the next cups need.
    EXPECT_EQ(DV().Cup->GetColor(), (eng::Color{120 / 255.f, 76 / 255.f, 76 / 255.f, 1}));
    Tap(*DV().cupBtn.node);
    ASSERT_TRUE(Daily().CupPopupShown());
    // Bronze takes 10 days, silver 20 and gold the whole month. With 10 of March's 31 days solved
    // that leaves 0, 10 and 21.
    EXPECT_EQ(DV().BroneText->Value(), "0 until Bronze");
    EXPECT_EQ(DV().SilverText->Value(), "10 until Silver");
    EXPECT_EQ(DV().GoldText->Value(), "21 until Gold");
    EXPECT_FALSE(DV().Warning->GetNode().ActiveSelf());
}

TEST_F(DailyScreen, ClosingTheCalendarByButtonOrBackReturnsToTheLevels) {
    Start(At(2027, 6, 10));
    OpenCalendar();
    EXPECT_EQ(Ctx().navigator.Mode(), GameMode::Daily);
    Tap(*DV().closeBtn.node);
    EXPECT_FALSE(CalendarUp());
    EXPECT_TRUE(HomeUp());
    // Closing must set the mode back, because the journey's Play is meant to start a level, as the
    // end of the test checks.
    EXPECT_EQ(Ctx().navigator.Mode(), GameMode::Arcade);
    EXPECT_TRUE(Has(Sounds(), "button"));

    OpenCalendar();
    Tap(*DV().trophyBtn.node);
    ASSERT_TRUE(Daily().trophy->isShow);
    Key("back");
    EXPECT_FALSE(Daily().trophy->isShow) << "back closes the trophy room first";
    EXPECT_TRUE(CalendarUp());
    Key("back");
    EXPECT_FALSE(CalendarUp());
    EXPECT_TRUE(HomeUp());
    EXPECT_EQ(Ctx().navigator.Mode(), GameMode::Arcade);
    // The room used the first back press and the calendar the second, so neither was taken as a
    // wish to quit.
    EXPECT_FALSE(platform.QuitRequested());
    // The journey's Play after that plays a level.
    Tap(*View().playBtn.node);
    Advance(1);
    ASSERT_TRUE(TableUp());
    EXPECT_EQ(Ctx().navigator.Mode(), GameMode::Arcade);
}

TEST_F(DailyScreen, TheTrophyRoomShowsTheMonthsSinceTheFirstAndClosesWithTheCalendar) {
    std::vector<int> solved;
    for (int d = 1; d <= 20; ++d) solved.push_back(Doy(2027, 4, d));
    Start(At(2027, 5, 2), 3, solved);
    OpenCalendar();
    // Nothing is solved in May yet, so the opening shows the result of the month before. The popup
    // has to be closed before the room can be reached.
    ASSERT_TRUE(Daily().CupInfoShown()) << "early May: April's silver";
    Tap(*DV().trophyBtn.node);
    EXPECT_FALSE(Daily().trophy->isShow) << "the popup lies over the calendar";
    Tap(*DV().closeInfoBtn.node);
    Tap(*DV().trophyBtn.node);
    TrophyController& room = *Daily().trophy;
    ASSERT_TRUE(room.isShow);
    // Months is indexed from 0, so month m is at m - 1. Only March, the first month, to May, the
    // current one, are enabled.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(room.Months[size_t(m - 1)]->Enabled(), m >= 3 && m <= 5) << m;
    EXPECT_EQ(room.shownMonth, 3) << "the details open on the first month";
    EXPECT_EQ(room.view->Info->Value(), "Solved 0 out of 31\n10 until Bronze");
    Tap(*room.view->tiles[3].node);  // April: silver
    EXPECT_EQ(room.view->Month->Value(), "April");
    // Gold needs each of April's 30 days, so 20 solved leave 10. In March the same line counts
    // towards bronze instead, since nothing is solved there.
    EXPECT_EQ(room.view->Info->Value(), "Solved 20 out of 30\n10 until Gold");
    EXPECT_EQ(room.view->Cup->GetColor(), ui::kWhite);
    EXPECT_EQ(room.Months[3]->cupType, int(CUPTYPE::Silver));
    // A tap on a month that is not enabled must leave the details on the last month chosen.
    Tap(*room.view->tiles[7].node);  // August is to come: nothing
    EXPECT_EQ(room.view->Month->Value(), "April");

    // Closing the calendar takes the room with it.
    Daily().HideDaily();
    EXPECT_FALSE(room.isShow);
}

TEST_F(DailyScreen, AMonthsResultShowsWhileItIsCompleteAndAtTheStartOfTheNext) {
    // July complete: every opening in July shows its result.
    std::vector<int> july;
    for (int d = 1; d <= 31; ++d) july.push_back(Doy(2027, 7, d));
    Start(At(2027, 7, 31, 20), 1, july);
    OpenCalendar();
    ASSERT_TRUE(Daily().CupInfoShown());
    EXPECT_EQ(DV().Month->Value(), "July");
    EXPECT_EQ(DV().Info->Value(), "Solved 31 out of 31\nGold is earned");
    Key("back");
    EXPECT_FALSE(Daily().CupInfoShown());
    Tap(*DV().closeBtn.node);
    // A second opening in the same session must show the result again, so closing the popup may
    // not mark it as seen.
    OpenCalendar();
    EXPECT_TRUE(Daily().CupInfoShown());
    Tap(*DV().closeInfoBtn.node);
    EXPECT_FALSE(Daily().CupInfoShown());
}

TEST_F(DailyScreen, ASessionPastMidnightAtAMonthsEndOpensOnTheNewDay) {
    // Twelve days of January solved, the calendar open late on the 31st.
    std::vector<int> january;
    for (int d = 1; d <= 12; ++d) january.push_back(d);
    // One minute before midnight, so the wait further down crosses into the next month without
    // another boot.
    Start(At(2027, 1, 31, 23, 59, 0), 1, january);
    OpenCalendar();
    EXPECT_EQ(DV().TextMonth->Value(), "January");
    EXPECT_EQ(Daily().CurrentDaily, 31);
    // Twelve wins already earn bronze, but the month is neither complete nor over, so no result is
    // due.
    EXPECT_FALSE(Daily().CupInfoShown()) << "January: no result before the month is over";
    Tap(*DV().closeBtn.node);

    // The fixed clock runs on with the frames. From 23:59:00, 90 seconds more reach at least
    // 00:00:30 on the 1st of February.
    Advance(90);  // past midnight
    ASSERT_EQ(platform.Now().month, 2);
    OpenCalendar();
    EXPECT_EQ(DV().TextMonth->Value(), "February");
    // The current month and day were first worked out in January, so opening the calendar has to
    // read the clock again. Values kept from the boot would leave February shut.
    EXPECT_EQ(Daily().MaxMonth, 2);
    EXPECT_EQ(Daily().Today, 1);
    // January's 31 days and one more make day 32.
    EXPECT_EQ(Daily().CurrentDaily, 32);
    EXPECT_EQ(DV().CurrentDate->Value(), "February 1");
    EXPECT_FALSE(Grey(Veil(1)));
    EXPECT_TRUE(Grey(Veil(2)));
    // The first day of a month with nothing solved shows the month before, which earned bronze.
    ASSERT_TRUE(Daily().CupInfoShown());
    EXPECT_EQ(DV().Month->Value(), "January");
    // Silver takes 20 days, so 12 solved leave 8.
    EXPECT_EQ(DV().Info->Value(), "Solved 12 out of 31\n8 until Silver");
    EXPECT_EQ(DV().CupPopUp->GetColor(), (eng::Color{1, 133 / 255.f, 0, 1}));
    Tap(*DV().closeInfoBtn.node);
    Tap(*DV().Left.node);
    EXPECT_EQ(DV().TextMonth->Value(), "January") << "January is browsable now";
}

TEST_F(DailyScreen, TheCupFlashComesOnlyWithTheNewlyEarnedTenthAndTwentiethDay) {
    std::vector<int> solved;
    for (int d = 1; d <= 9; ++d) solved.push_back(Doy(2027, 9, d));
    Start(At(2027, 9, 25), 1, solved);
    OpenCalendar();
    DailyController& d = Daily();
    // Acts out a daily win. The day must be chosen first, because saveDaily is given no day and
    // stores the win for the chosen one, and the calendar is shown last, when the new count can
    // raise the flash.
    const auto win = [&](int dayOfMonth) {
        d.ShowDailyDay(Doy(2027, 9, dayOfMonth), dayOfMonth, false, false);
        d.saveDaily(100, 2);
        d.ShowDaily(true);
    };
    // A day solved again must not count twice, or the total would reach ten here.
    win(9);  // already solved: the count stays at 9
    EXPECT_FALSE(d.CupWinShown());
    win(10);
    ASSERT_TRUE(d.CupWinShown()) << "the tenth day: bronze";
    EXPECT_EQ(DV().CupWinImage->GetColor(), (eng::Color{1, 133 / 255.f, 0, 1}));
    // The three waits check the flash at 2.4, 2.75 and 3.15 seconds: fully shown, fading and gone.
    Advance(2.4);
    EXPECT_TRUE(d.CupWinShown());
    EXPECT_EQ(DV().cupWinGroup->Alpha(), 1.f);
    Advance(0.35);
    EXPECT_LT(DV().cupWinGroup->Alpha(), 1.f) << "fading";
    Advance(0.4);
    EXPECT_FALSE(d.CupWinShown());

    d.ShowDaily(true);
    EXPECT_FALSE(d.CupWinShown()) << "opening again shows nothing";
    // The count still stands at ten, so the flash must depend on the count having just risen to
    // ten and not on its value alone.
    win(10);
    EXPECT_FALSE(d.CupWinShown()) << "the same day won again is no new cup";
    win(11);
    EXPECT_FALSE(d.CupWinShown());
    // These wins take the count from 11 to 19, leaving the next one to reach silver.
    for (int day = 12; day <= 19; ++day) win(day);
    EXPECT_FALSE(d.CupWinShown());
    win(20);
    ASSERT_TRUE(d.CupWinShown()) << "the twentieth: silver";
    EXPECT_EQ(DV().CupWinImage->GetColor(), (eng::Color{1, 1, 1, 1}));
    Tap(*DV().closeBtn.node);
    EXPECT_FALSE(d.CupWinShown()) << "the flash goes with the calendar";
    // A second calendar is loaded from the same preferences, so the checks see what was stored and
    // not what the controller holds in memory.
    DailyCalendar stored(Ctx().prefs);
    stored.Load(platform.Now());
    EXPECT_EQ(stored.Entry(Doy(2027, 9, 20)), (DayEntry{true, 100, 2}));
    EXPECT_EQ(stored.getNumberGameInMonth(9), 20);
}

}  // namespace
}  // namespace rf::test
