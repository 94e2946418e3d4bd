// A daily board from the calendar's Play to the day recorded: the proven deal on the table,
// the result view with its stars and times, the way back to the calendar, a retry, a resumed
// game, and the levels left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "game/daily/daily_controller.h"
#include "game/daily/daily_deals.h"
#include "game/daily/day_controller.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

eng::LocalDateTime At(int y, int m, int d) {
    eng::LocalDateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    t.hour = 10;
    return t;
}

struct DailyBoard : HomeGame {
    void Start(int lastLevel = 12) {
        platform.FixClock(At(2027, 2, 28));
        prefs.SetInt("last_level_play", lastLevel);
        prefs.SetInt("ads_disable", 1);  // no advert freezes the clock between retries
        BootHome();
    }
    // The game of another run on the same store: what the player finds after a restart.
    void Restart() {
        engine.reset();
        platform.FixClock(At(2027, 2, 28));
        BootHome();
    }
    DailyController& Daily() { return *Ctx().daily; }
    PopupController& Popup() { return *Ctx().winPopup; }
    void OpenCalendar() {
        Tap(*View().dailyBtn.node);
        Advance(0.1);
    }
    void Choose(int dayOfMonth) {
        for (DayController* c : Daily().AllDay)
            if (c->GetNode().Scale().x > 0 && c->day == dayOfMonth) Tap(*c->View().face);
    }
    // Play, the fade, the deal and its automatic draw.
    void Play() {
        Tap(*Daily().view->ButtonPlay.node);
        for (int i = 0; i < 600 && !(TableUp() && !Table().isAnimDraw); ++i) engine->Frame(1.0 / 60);
        ASSERT_TRUE(TableUp());
        Advance(0.4);
    }
    std::vector<int> BoardValues() {
        std::vector<int> v;
        for (int i = 0; i < Table().state.BoardCount(); ++i) v.push_back(Table().state.Card(i).RealIndex);
        return v;
    }
    const DailyDealChoice& Chosen() {
        static DailyDealChoice c;
        c = *Ctx().dailyDeals->Chosen();
        return c;
    }
    // The proven line's steps `from` to `last`, played by the table's own controls; step 0 is
    // the deal's own draw.
    void PlayLine(size_t from = 1, size_t last = SIZE_MAX) {
        const std::vector<SolverStep> line = Chosen().line;
        ASSERT_FALSE(line.empty());
        for (size_t i = from; i < line.size() && i <= last; ++i) {
            if (line[i].kind == SolverStep::Kind::Draw) {
                Table().OnDrawClick();
                Advance(0.3);
            } else {
                Table().OnCardClick(*Table().allCardListCustom[size_t(line[i].card)]);
                Advance(0.05);
            }
        }
        Advance(1.5);
    }
    std::string Entry(int day) {
        DailyCalendar c(Ctx().prefs);
        c.Load(platform.Now());
        return c.mData[size_t(day - 1)];
    }
};

TEST_F(DailyBoard, ADailyWinIsRecordedInTheCalendarAndLeavesTheLevelsAsTheyWere) {
    Start();
    const std::string userData = prefs.GetString("USER_DATA");
    const int levelMax = prefs.GetInt("LevelMax", -7);
    OpenCalendar();
    ASSERT_EQ(Daily().CurrentDaily, 59);
    Play();
    EXPECT_EQ(Ctx().navigator.Mode(), GameMode::Daily);
    EXPECT_FALSE(Ctx().navigator.IsOpen(Screen::Daily)) << "the calendar went under the fader";
    EXPECT_EQ(Table().LevelIndex(), 12);

    // The table dealt the proven deal of the day.
    const DailyDealChoice c = Chosen();
    ASSERT_TRUE(c.proven);
    const TableState proven = DealWithSeed(*Table().board, Table().state.Settings(), c.seed);
    std::vector<int> provenValues;
    for (int i = 0; i < proven.BoardCount(); ++i) provenValues.push_back(proven.Card(i).RealIndex);
    EXPECT_EQ(BoardValues(), provenValues);

    platform.TakeLog();
    PlayLine();
    ASSERT_TRUE(Table().isWin);
    ASSERT_TRUE(Popup().IsShown());
    EXPECT_TRUE(Popup().IsDailyView());
    const PopupView& v = *Popup().view;
    EXPECT_EQ(v.DailyText->Value(), "Daily Challenge  28/2/2027");
    EXPECT_FALSE(v.LevelText->GetNode().ActiveSelf());
    EXPECT_FALSE(v.btnNext.node->ActiveSelf());
    EXPECT_TRUE(v.btnMenu.node->ActiveSelf());
    EXPECT_TRUE(v.btnRetry.node->ActiveSelf());

    // The day: solved, its time, the stars of that time; the best daily time.
    const int t = Table().state.Time();
    ASSERT_LT(t, 120) << "a proven line is played in well under two minutes";
    EXPECT_EQ(Entry(59), "1-" + std::to_string(t) + "-3");
    EXPECT_EQ(prefs.GetInt("BEST_SCORE"), t);
    EXPECT_TRUE(v.cupBest->ActiveSelf()) << "the first daily time is a record";
    const auto digits = DailyTimeDigits(t);
    EXPECT_EQ(v.TimeScore[2]->Value(), std::to_string(digits[2]));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.stars[size_t(i)]->Sprite(), "icon/star");

    // The levels are untouched: records, statuses, times, the level to play, the events.
    EXPECT_EQ(prefs.GetString("USER_DATA"), userData);
    EXPECT_EQ(prefs.GetInt("LevelMax", -7), levelMax);
    EXPECT_EQ(prefs.GetInt("status_level_12"), 0);
    EXPECT_EQ(prefs.GetInt("status_level_13"), 0);
    EXPECT_FALSE(prefs.HasKey("best_time_level_121"));
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 12);
    EXPECT_EQ(prefs.GetInt("last_level_play"), 12);
    EXPECT_FALSE(LogHas("levelup"));
    EXPECT_EQ(prefs.GetInt("SAVE2"), 0) << "a won game is not resumed";

    // Menu: the popup goes, home comes under the fader with the calendar, the day ticked.
    Tap(*v.btnMenu.node);
    EXPECT_FALSE(Popup().IsShown());
    Advance(1.2);
    EXPECT_FALSE(TableUp());
    EXPECT_TRUE(HomeUp());
    ASSERT_TRUE(Ctx().navigator.IsOpen(Screen::Daily));
    EXPECT_TRUE(Daily().isPlayCompleteDaily(59));
    EXPECT_EQ(Daily().CurrentDaily, 58) << "it opens on the latest unsolved day";
}

TEST_F(DailyBoard, RetryDealsTheDaysCardsAgainAndRecordsTheSameDay) {
    Start();
    OpenCalendar();
    Play();
    const std::vector<int> first = BoardValues();
    PlayLine();
    ASSERT_TRUE(Popup().IsDailyView());
    const int firstTime = Table().state.Time();
    Tap(*Popup().view->btnRetry.node);
    for (int i = 0; i < 600 && Table().isAnimDraw; ++i) engine->Frame(1.0 / 60);
    Advance(0.4);
    EXPECT_FALSE(Popup().IsShown());
    EXPECT_EQ(BoardValues(), first) << "the day deals its own cards";
    EXPECT_FALSE(Table().isEndGame);
    EXPECT_FALSE(Table().isShowWin);

    // A slower second win keeps the stars and the daily record, and records this time.
    Advance(130);
    PlayLine();
    ASSERT_TRUE(Table().isWin);
    const int second = Table().state.Time();
    ASSERT_GE(second, 120);
    EXPECT_EQ(Entry(59), "1-" + std::to_string(second) + "-3") << "the day played, not the next one";
    EXPECT_EQ(Entry(58), "0-0-0");
    EXPECT_EQ(prefs.GetInt("BEST_SCORE"), firstTime);
    EXPECT_FALSE(Popup().view->cupBest->ActiveSelf());
    EXPECT_EQ(Popup().view->stars[2]->Sprite(), "icon/star_empty") << "two stars for two minutes";

    // A loss on this day shows the day's recorded time.
    Tap(*Popup().view->btnRetry.node);
    for (int i = 0; i < 600 && Table().isAnimDraw; ++i) engine->Frame(1.0 / 60);
    Table().ShowLose();
    EXPECT_EQ(Ctx().losePopup->view->bestTime->Value(), FormatClock(second));
    EXPECT_EQ(Ctx().losePopup->view->LevelText->Value(), "Daily Challenge");
}

TEST_F(DailyBoard, TheLessonLevelsPlayTheFirstGeneratedLevelsBoardAndStayTheLevelToPlay) {
    Start(0);
    OpenCalendar();
    Play();
    EXPECT_EQ(Table().LevelIndex(), 2);
    EXPECT_EQ(Table().state.Settings().typeGenerationLevel, TypeGenerationMode::RANDOM);
    EXPECT_TRUE(Table().view->btnRetry.node->ActiveSelf()) << "the controls a lesson hides are there";
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 0);
    EXPECT_EQ(prefs.GetInt("last_level_play"), 0);
}

TEST_F(DailyBoard, AGameInProgressResumesOnItsOwnDayOnly) {
    Start();
    OpenCalendar();
    Play();
    PlayLine(1, 4);
    ASSERT_FALSE(Table().isEndGame);
    EXPECT_EQ(prefs.GetInt("SAVE2"), 1);
    EXPECT_EQ(prefs.GetInt("setDate"), 59);
    const std::vector<int> waste = Table().state.Waste();
    const int moves = Table().state.MoveCount();

    Restart();
    OpenCalendar();
    ASSERT_EQ(Daily().CurrentDaily, 59);
    Play();
    EXPECT_EQ(Table().state.Waste(), waste) << "resumed where it stopped";
    EXPECT_EQ(Table().state.MoveCount(), moves);
    // The rest of the proven line still wins: the day's draws went on where they were.
    PlayLine(5);
    EXPECT_TRUE(Table().isWin);

    // A game of the 27th is not resumed on the 26th.
    Restart();
    OpenCalendar();
    Choose(27);
    Play();
    PlayLine(1, 3);
    ASSERT_EQ(prefs.GetInt("setDate"), 58);
    Restart();
    OpenCalendar();
    Choose(26);
    Play();
    EXPECT_EQ(Table().state.MoveCount(), 1) << "a fresh deal: its automatic draw only";
    EXPECT_EQ(Table().state.Waste().size(), 1u);
}

TEST_F(DailyBoard, NextOnADailyResultHidesItAndDealsTheDayAgain) {
    Start();
    OpenCalendar();
    Play();
    PlayLine();
    ASSERT_TRUE(Popup().IsDailyView());
    audio.TakePlayedLog();
    Popup().OnButtonNextClick();
    EXPECT_FALSE(Popup().IsShown());
    const auto sounds = audio.TakePlayedLog();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "button"), sounds.end());
    EXPECT_FALSE(Table().isShowWin);
    EXPECT_TRUE(Table().isAnimDraw) << "a new deal is under way";
    EXPECT_TRUE(TableUp());
}

TEST_F(DailyBoard, TheTablesBackLeadsHomeAndOnADailyBoardToTheCalendar) {
    Start();
    OpenCalendar();
    Play();
    audio.TakePlayedLog();
    Table().OnButtonBackClick();
    const auto sounds = audio.TakePlayedLog();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "button"), sounds.end());
    Advance(1.2);
    EXPECT_FALSE(TableUp());
    EXPECT_TRUE(HomeUp());
    EXPECT_TRUE(Ctx().navigator.IsOpen(Screen::Daily));
    EXPECT_FALSE(Daily().CupWinShown());

    Tap(*Daily().view->closeBtn.node);
    Tap(*View().playBtn.node);
    Advance(1.2);
    ASSERT_TRUE(TableUp());
    Table().OnButtonBackClick();
    Advance(1.2);
    EXPECT_TRUE(HomeUp());
    EXPECT_FALSE(Ctx().navigator.IsOpen(Screen::Daily)) << "a level's way back is home alone";
}

TEST(DailyResult, StarsAndTimeDigitsByTheTime) {
    struct Case {
        int seconds, stars;
        std::array<int, 4> digits;
    };
    for (const Case& k : {Case{59, 3, {0, 0, 5, 9}}, Case{119, 3, {0, 1, 5, 9}}, Case{120, 2, {0, 2, 0, 0}},
                          Case{179, 2, {0, 2, 5, 9}}, Case{180, 1, {0, 3, 0, 0}}, Case{3725, 1, {6, 2, 0, 5}},
                          Case{5999, 1, {9, 9, 5, 9}}, Case{6000, 1, {9, 9, 5, 9}}, Case{90000, 1, {9, 9, 5, 9}}}) {
        EXPECT_EQ(DailyStars(k.seconds, 60), k.stars) << k.seconds;
        EXPECT_EQ(DailyTimeDigits(k.seconds), k.digits) << k.seconds;
    }
}

}  // namespace
}  // namespace rf::test
