// The day's deal: seeded by the date, proven by the solver before it is used, and bounded.
#include "game/daily/daily_deal.h"

#include <gtest/gtest.h>

#include "content/board_layout.h"
#include "content/config_game_board.h"

namespace {

// Seeds deals from a date and an attempt number, checks that the chosen attempt is the first one
// the solver can prove, and checks that the search stops at its limit. The tests share one board
// library, loaded on first use and kept for the whole run. HardLevel points into it, so a fixture
// costs only a config load and a lookup. The solver's answer is not taken on trust: its line is
// replayed through the table's own click methods until the board is won.
const rf::BoardLibrary& Library() {
    static const rf::BoardLibraryLoad lib = rf::LoadBoardLibrary(RF_ASSETS_DIR);
    return lib.library;
}

// A board and the settings of a hard level, where deals are often lost.
struct HardLevel {
    // Stays null when the level's board group is empty, so a test must assert it before
    // dereferencing. Otherwise it points into the static library and outlives the fixture.
    const rf::BoardLayout* board = nullptr;
    rf::GenerationSettings settings;
    HardLevel() {
        const rf::ConfigLoad cfg = rf::LoadConfigGameBoard(RF_ASSETS_DIR);
        // The settings must be filled first, because levelGenerateBoard picks the board group on
        // the next line.
        rf::SetSettingGeneration(settings, 85, cfg.config);
        const auto& group = Library().randomLevels[size_t(settings.levelGenerateBoard)];
        if (!group.empty()) board = &group.front();
    }
};

TEST(DailyDeal, TheLessonLevelsPlayTheFirstGeneratedLevel) {
    // Levels 0 and 1 are raised to 2, while 2 and 57 come back unchanged.
    EXPECT_EQ(rf::DailyBoardLevel(0), 2);
    EXPECT_EQ(rf::DailyBoardLevel(1), 2);
    EXPECT_EQ(rf::DailyBoardLevel(2), 2);
    EXPECT_EQ(rf::DailyBoardLevel(57), 57);
}

TEST(DailyDeal, ADateAlwaysDealsTheSameCardsAndAnotherDateOthers) {
    HardLevel h;
    ASSERT_TRUE(h.board);
    const auto a = rf::DealWithSeed(*h.board, h.settings, rf::DailySeed(2027, 59, 0));
    const auto b = rf::DealWithSeed(*h.board, h.settings, rf::DailySeed(2027, 59, 0));
    const auto c = rf::DealWithSeed(*h.board, h.settings, rf::DailySeed(2027, 60, 0));
    const auto d = rf::DealWithSeed(*h.board, h.settings, rf::DailySeed(2027, 59, 1));
    // Collects the cards in board order, so two deals count as equal only when each position holds
    // the same card. The bank is not part of it and is compared separately.
    const auto values = [](const rf::TableState& t) {
        std::vector<int> v;
        for (int i = 0; i < t.BoardCount(); ++i) v.push_back(t.Card(i).RealIndex);
        return v;
    };
    EXPECT_EQ(values(a), values(b));
    EXPECT_EQ(a.Bank(), b.Bank());
    EXPECT_NE(values(a), values(c));
    // The attempt number must change the cards too, or trying the next seed of a day would gain
    // nothing.
    EXPECT_NE(values(a), values(d));
    EXPECT_NE(rf::DailySeed(2027, 59, 0), rf::DailySeed(2028, 59, 0));
}

TEST(DailyDeal, TheChosenDealIsWonByTheSolversLineOnTheTablesRules) {
    HardLevel h;
    ASSERT_TRUE(h.board);
    rf::DealSolver solver;
    int proven = 0, retried = 0;
    for (int day = 1; day <= 40; ++day) {
        const rf::DailyDealChoice choice = rf::ChooseDailyDeal(*h.board, h.settings, 2027, day, solver);
        EXPECT_EQ(choice.seed, rf::DailySeed(2027, day, choice.attempt));
        // A later seed is taken only when every earlier one was not proven.
        for (int a = 0; a < choice.attempt; ++a) {
            // One generator is handed to DealWithSeed and then by reference to DealFromTable, so
            // the solver works on from the same object the dealing used. A copy would part from
            // it.
            rf::DealRandom earlierRolls(0);
            const rf::TableState earlier =
                rf::DealWithSeed(*h.board, h.settings, rf::DailySeed(2027, day, a), &earlierRolls);
            rf::SolveOptions o;
            o.fewestDraws = false;
            o.nodeBudget = rf::DailyDealLimits{}.nodesPerAttempt;
            // The check asks only that the answer is not Yes, so a deal the solver gave up on
            // passes as well as one it refuted.
            EXPECT_NE(solver.Solve(rf::DealFromTable(earlier, std::ref(earlierRolls)), o).answer,
                      rf::SolveAnswer::Yes)
                << day << " seed " << a;
            ++retried;
        }
        if (!choice.proven) continue;
        ++proven;
        // The line the solver proved, played on the deal the table gets from that seed:
        // every draw shows the value the solver expected and the board ends empty.
        rf::DealRandom rolls(0);
        rf::TableState t = rf::DealWithSeed(*h.board, h.settings, choice.seed, &rolls);
        // Unlike the check of earlier seeds, this solve leaves nodeBudget at its default.
        rf::SolveOptions o;
        o.fewestDraws = false;
        const rf::SolveResult r = solver.Solve(rf::DealFromTable(t, std::ref(rolls)), o);
        ASSERT_EQ(r.answer, rf::SolveAnswer::Yes) << day;
        for (const rf::SolverStep& step : r.line) {
            if (step.kind == rf::SolverStep::Kind::Draw) {
                ASSERT_EQ(t.OnDrawClick().value, step.value) << day;
                // Ends the draw that OnDrawClick began, before the next step of the line is
                // played.
                t.OnDrawFinished();
            } else {
                ASSERT_TRUE(t.OnCardClick(step.card).accepted) << day;
            }
        }
        EXPECT_TRUE(t.CheckWin()) << day;
    }
    EXPECT_EQ(proven, 40) << "a hard level's days are all proven";
    // Goes into the test report for information and decides nothing.
    RecordProperty("seedsPassedOver", retried);
}

TEST(DailyDeal, TheSearchIsBoundedAndSettlesTheSameWayEveryTime) {
    HardLevel h;
    ASSERT_TRUE(h.board);
    rf::DealSolver solver;
    rf::DailyDealLimits tiny;
    tiny.maxAttempts = 5;
    tiny.nodesPerAttempt = 1;  // nothing can be proven in one position
    rf::DailyDealSearch search(*h.board, h.settings, 2027, 100, tiny);
    int steps = 0;
    while (!search.Step(solver)) ++steps;
    // Step returns true on the call that finishes, so the loop counts four unfinished calls and
    // the fifth ends it: 4 + 1 = 5.
    EXPECT_EQ(steps + 1, 5);
    EXPECT_TRUE(search.Done());
    EXPECT_TRUE(search.Step(solver)) << "a finished search stays finished";
    const rf::DailyDealChoice& c = search.Choice();
    EXPECT_FALSE(c.proven);
    // attempts counts the seeds tried, while attempt is the index of the one chosen. With nothing
    // proven the two part: five tried, index 0 kept.
    EXPECT_EQ(c.attempts, 5);
    EXPECT_EQ(c.attempt, 0) << "the first seed no search refuted";
    EXPECT_EQ(c.seed, rf::DailySeed(2027, 100, 0));
}

}  // namespace
