#include "game/table/deal_solver.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <tuple>

#include "content/board_layout.h"
#include "game/table/table_state.h"
#include "table_fixture.h"

namespace rf {
namespace {

using test::MakeCards;
using test::V;
using Kind = SolverStep::Kind;

// A hand-made deal: coveredBy[i] lists the cards lying on card i.
SolverDeal Deal(std::vector<std::vector<int>> coveredBy, std::vector<int> values, std::vector<int> bank,
                int chanceBank = 0, std::vector<int> rolls = {}) {
    SolverDeal d;
    d.coveredBy = std::move(coveredBy);
    d.values = std::move(values);
    d.bank = std::move(bank);
    d.chanceBank = chanceBank;
    d.drawRolls = std::move(rolls);
    return d;
}

TEST(DealSolver, SmallDealsWithKnownAnswers) {
    struct Case {
        const char* what;
        SolverDeal deal;
        SolveAnswer answer;
        int fewestDraws;  // -1 when not won
    };
    const Case cases[] = {
        {"a King on an Ace", Deal({{}}, {V(13)}, {V(1)}), SolveAnswer::Yes, 1},
        {"an Ace on a King", Deal({{}}, {V(1, 2)}, {V(13, 3)}), SolveAnswer::Yes, 1},
        {"a run across the King-Ace join", Deal({{1}, {2}, {}}, {V(2), V(1), V(13)}, {V(12)}),
         SolveAnswer::Yes, 1},
        {"a Queen is no neighbour of an Ace", Deal({{}}, {V(12)}, {V(1)}), SolveAnswer::No, -1},
        {"equal ranks never play", Deal({{}}, {V(7)}, {V(7, 1)}), SolveAnswer::No, -1},
        {"the 6 opens the 5 beneath it", Deal({{1}, {}}, {V(5), V(6)}, {V(7)}), SolveAnswer::Yes, 1},
        {"the 6 lies under the 5", Deal({{1}, {}}, {V(6), V(5)}, {V(7)}), SolveAnswer::No, -1},
        {"a second draw reaches the 4", Deal({{1}, {}}, {V(6), V(5)}, {V(7), V(4)}), SolveAnswer::Yes, 2},
        {"an empty bank loses at the first draw", Deal({{}}, {V(5)}, {}), SolveAnswer::No, -1},
        // The 6 must not go on the first 4: it is the bridge 6 -> 5 -> 4 once the 7 comes.
        {"holding a play back", Deal({{}, {}, {1}}, {V(5), V(6), V(4, 1)}, {V(4, 2), V(7)}), SolveAnswer::Yes,
         2},
        // The 4 first, then the 6 on the 7; the 6 first strands the 4.
        {"order of plays matters", Deal({{}, {}}, {V(6), V(4)}, {V(5), V(7)}), SolveAnswer::Yes, 2},
        {"the wrong order is all there is", Deal({{}, {}}, {V(6), V(4)}, {V(5), V(8)}), SolveAnswer::No, -1},
    };
    for (const Case& c : cases) {
        const SolveResult r = SolveDeal(c.deal);
        EXPECT_EQ(r.answer, c.answer) << c.what;
        if (c.answer == SolveAnswer::Yes) {
            EXPECT_EQ(r.draws, c.fewestDraws) << c.what;
            EXPECT_TRUE(r.fewestProved) << c.what;
            ASSERT_FALSE(r.line.empty()) << c.what;
            EXPECT_EQ(r.line.front().kind, Kind::Draw) << c.what << ": the automatic draw comes first";
        } else {
            EXPECT_TRUE(r.line.empty()) << c.what;
        }
    }
}

TEST(DealSolver, FindsTheLineWithFewestDraws) {
    // Board: a 5 and a 6 open, the 6 lying on a 4. Bank: 4, 7, 3. Playing on at once (5, 6)
    // wins only with the 3, the third draw; holding both for the 7 wins with two.
    const SolverDeal d = Deal({{}, {}, {1}}, {V(5), V(6), V(4, 1)}, {V(4, 2), V(7), V(3)});
    const SolveResult r = SolveDeal(d);
    ASSERT_EQ(r.answer, SolveAnswer::Yes);
    EXPECT_EQ(r.draws, 2);
    EXPECT_TRUE(r.fewestProved);
    EXPECT_EQ(r.drawsLowerBound, 2);
    const std::vector<SolverStep> want = {{Kind::Draw, 0, V(4, 2)},
                                          {Kind::Draw, 1, V(7)},
                                          {Kind::Play, 1, V(6)},
                                          {Kind::Play, 0, V(5)},
                                          {Kind::Play, 2, V(4, 1)}};
    EXPECT_EQ(r.line, want);

    SolveOptions any;
    any.fewestDraws = false;
    const SolveResult first = SolveDeal(d, any);
    EXPECT_EQ(first.answer, SolveAnswer::Yes);
    EXPECT_FALSE(first.fewestProved);
    EXPECT_EQ(first.draws, 3) << "plays come before draws: the first win found plays on at once";
    EXPECT_LE(first.nodes, r.nodes);

    SolveOptions cut;
    cut.fewestBudget = 0;  // no room to improve: the first win stands, unproved
    const SolveResult kept = SolveDeal(d, cut);
    EXPECT_EQ(kept.answer, SolveAnswer::Yes);
    EXPECT_EQ(kept.line, first.line);
    EXPECT_FALSE(kept.fewestProved);
}

TEST(DealSolver, HelpfulDrawsFollowTheRolls) {
    // Board: one 5. Bank: 10 then 4. A plain draw takes the 10 first; a helpful one the 4.
    struct Case {
        int chance;
        std::vector<int> rolls;
        int draws;
    };
    const Case cases[] = {
        {0, {0, 0}, 2},      // no help at chance 0
        {100, {99, 99}, 1},  // chance 100 always helps
        {50, {49, 0}, 1},    // below the chance: helpful
        {50, {50, 0}, 2},    // at the chance: not
        {100, {}, 1},        // missing rolls count as 99
    };
    for (const Case& c : cases) {
        const SolveResult r = SolveDeal(Deal({{}}, {V(5)}, {V(10), V(4)}, c.chance, c.rolls));
        ASSERT_EQ(r.answer, SolveAnswer::Yes) << c.chance << " " << (c.rolls.empty() ? -1 : c.rolls[0]);
        EXPECT_EQ(r.draws, c.draws) << c.chance << " " << (c.rolls.empty() ? -1 : c.rolls[0]);
    }
    // The help looks at the open cards in list order: the first open card with a neighbour in
    // the bank decides, even when another card would have played on a bank card before it.
    const SolveResult r = SolveDeal(Deal({{}, {}}, {V(9), V(5)}, {V(4), V(10), V(1)}, 100));
    ASSERT_EQ(r.answer, SolveAnswer::Yes);
    EXPECT_EQ(r.line.front(), (SolverStep{Kind::Draw, 1, V(10)}));
}

TEST(DealSolver, TheFirstLessonDrawsItsScriptedCard) {
    SolverDeal d = Deal({{}}, {V(7)}, {V(2), V(13), V(6, 3)});
    d.scriptedValue = V(6, 3);
    SolveResult r = SolveDeal(d);
    ASSERT_EQ(r.answer, SolveAnswer::Yes);
    EXPECT_EQ(r.line.front(), (SolverStep{Kind::Draw, 2, V(6, 3)}));
    EXPECT_EQ(r.draws, 1);
    d.scriptedValue = V(9);  // not in the bank: every draw takes the front card
    r = SolveDeal(d);
    ASSERT_EQ(r.answer, SolveAnswer::Yes);
    EXPECT_EQ(r.line.front(), (SolverStep{Kind::Draw, 0, V(2)}));
    EXPECT_EQ(r.draws, 3);
}

TEST(DealSolver, ANodeBudgetAnswersUnknownInsteadOfSearchingOn) {
    const auto lib = LoadBoardLibrary(RF_ASSETS_DIR);
    ASSERT_TRUE(lib.Ok());
    std::mt19937 rng(4);
    TableState t([&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); });
    GenerationSettings s;
    s.chanceQueue = 0;
    s.chanceBank = 0;
    t.SetBoard(FillListCard(lib.library.randomLevels[4][0]), s);
    t.NewGame();
    const SolverDeal d = DealFromTable(t, [](int, int) { return 99; });
    SolveOptions tiny;
    tiny.nodeBudget = 5;
    const SolveResult r = SolveDeal(d, tiny);
    EXPECT_EQ(r.answer, SolveAnswer::Unknown);
    EXPECT_TRUE(r.line.empty());
    EXPECT_LE(r.nodes, 6);
    SolveOptions plenty;
    plenty.fewestDraws = false;
    EXPECT_NE(SolveDeal(d, plenty).answer, SolveAnswer::Unknown) << "the default budget settles it";
}

// ---- against the table's own rules ----

struct Roll {
    std::mt19937 engine;
    int operator()(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(engine); }
};

// Plays `line` on `t` (dealt, automatic draw not made) through the table's operations.
void Replay(TableState& t, const std::vector<SolverStep>& line) {
    for (const SolverStep& s : line) {
        ASSERT_EQ(t.Outcome(), GameOutcome::Playing);
        if (s.kind == Kind::Draw) {
            const DrawResult d = t.OnDrawClick();
            ASSERT_EQ(d.kind, DrawKind::Drawn);
            ASSERT_EQ(d.value, s.value) << "the table draws what the solver expects";
            t.OnDrawFinished();
        } else {
            const PlayResult p = t.OnCardClick(s.card);
            ASSERT_TRUE(p.accepted) << "card " << s.card;
            ASSERT_EQ(p.value, s.value);
            t.EndTest();
        }
    }
}

TEST(DealSolver, ItsLinesWinOnTheTableOnShippedBoards) {
    const auto lib = LoadBoardLibrary(RF_ASSETS_DIR);
    ASSERT_TRUE(lib.Ok());
    DealSolver solver;
    SolveOptions o;
    o.nodeBudget = 200'000;  // a deal this cannot settle is skipped: its line is what counts here
    o.fewestDraws = false;
    int won = 0, lost = 0;
    for (int g = 0; g < kGroupCount; ++g)
        for (size_t b = 0; b < lib.library.randomLevels[size_t(g)].size(); b += 4)
            for (unsigned seed = 1; seed <= 2; ++seed) {
                Roll roll{std::mt19937(seed * 131 + unsigned(g) * 7 + unsigned(b))};
                TableState t(std::ref(roll));
                GenerationSettings s;
                s.chanceQueue = int(seed) * 40 % 101;
                s.chanceBank = 50;
                t.SetBoard(FillListCard(lib.library.randomLevels[size_t(g)][b]), s);
                t.NewGame();
                Roll rolls = roll;  // the table's random source from here on
                const SolveResult r = solver.Solve(DealFromTable(t, std::ref(rolls)), o);
                if (r.answer == SolveAnswer::Unknown) continue;
                if (r.answer == SolveAnswer::No) {
                    ++lost;
                    continue;
                }
                ++won;
                Replay(t, r.line);
                EXPECT_EQ(t.Outcome(), GameOutcome::Won)
                    << "group " << g << " board " << b << " seed " << seed;
            }
    EXPECT_GT(won, 20);
    EXPECT_GE(won + lost, 35);
}

// The table's rules searched plainly: breadth first by draws over copies of the table, so
// the first win found has the fewest draws. The rolls ride in each copy's random source.
struct BruteForce {
    bool won = false;
    int draws = -1;
};

BruteForce SearchTable(const TableState& start) {
    using Key = std::tuple<uint64_t, std::vector<int>, int>;
    auto keyOf = [](const TableState& t) {
        uint64_t removed = 0;
        for (int i = 0; i < t.BoardCount(); ++i)
            if (t.Card(i).IsRemoved) removed |= uint64_t(1) << i;
        return Key{removed, t.Bank(), t.CardRight().CardIndex};
    };
    std::map<Key, int> seen;  // fewest draws that reached a position
    std::deque<std::pair<TableState, int>> queue;
    TableState first = start;
    if (first.OnDrawClick().kind != DrawKind::Drawn) return {};
    first.OnDrawFinished();
    queue.emplace_back(first, 1);
    while (!queue.empty()) {
        auto [t, draws] = std::move(queue.front());
        queue.pop_front();
        const Key k = keyOf(t);
        auto it = seen.find(k);
        if (it != seen.end() && it->second <= draws) continue;
        seen[k] = draws;
        for (int i = 0; i < t.BoardCount(); ++i) {
            if (!t.CanPlay(i)) continue;
            TableState next = t;
            next.OnCardClick(i);
            if (next.EndTest() == GameOutcome::Won) return {true, draws};
            queue.emplace_front(std::move(next), draws);  // a play costs no draw
        }
        if (!t.Bank().empty()) {
            TableState next = t;
            next.OnDrawClick();
            next.OnDrawFinished();
            queue.emplace_back(std::move(next), draws + 1);
        }
    }
    return {};
}

TEST(DealSolver, AgreesWithAPlainSearchOnSmallRandomDeals) {
    std::mt19937 rng(2024);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); };
    DealSolver solver;
    int yes = 0, no = 0;
    for (int deal = 0; deal < 300; ++deal) {
        const int n = pick(3, 10);
        std::vector<std::vector<int>> related(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (pick(0, 100) < 30) related[size_t(i)].push_back(j);
        std::vector<int> deck(kDeckSize);
        for (int v = 0; v < kDeckSize; ++v) deck[size_t(v)] = v;
        std::shuffle(deck.begin(), deck.end(), rng);
        const int bankSize = pick(1, 13);
        GenerationSettings s;
        const int chances[] = {0, 50, 100};
        s.chanceBank = chances[pick(0, 3)];
        int scripted = -1;
        if (pick(0, 10) == 0) {
            s.typeGenerationLevel = TypeGenerationMode::MANUAL;
            s.indexGameBoard = 0;
            scripted = deck[size_t(n + pick(0, bankSize + 1))];  // sometimes not in the bank
        }
        std::vector<int> rolls;
        for (int k = 0; k < bankSize; ++k) rolls.push_back(pick(0, 100));

        TableState t([rolls, k = size_t(0)](int, int) mutable { return rolls[k++ % rolls.size()]; });
        t.SetBoard(MakeCards(related), s, scripted);
        for (int i = 0; i < n; ++i) t.SetCardValue(i, deck[size_t(i)]);
        t.SetBank(std::vector<int>(deck.begin() + n, deck.begin() + n + bankSize));
        t.SetWaste({});

        size_t next = 0;
        const SolverDeal d =
            DealFromTable(t, [&rolls, &next](int, int) { return rolls[next++ % rolls.size()]; });
        const SolveResult r = solver.Solve(d);
        const BruteForce b = SearchTable(t);
        ASSERT_NE(r.answer, SolveAnswer::Unknown) << deal;
        EXPECT_EQ(r.answer == SolveAnswer::Yes, b.won) << "deal " << deal;
        if (b.won && r.answer == SolveAnswer::Yes) {
            EXPECT_EQ(r.draws, b.draws) << "deal " << deal;
            TableState replay = t;
            Replay(replay, r.line);
            EXPECT_EQ(replay.Outcome(), GameOutcome::Won) << "deal " << deal;
        }
        (b.won ? yes : no) += 1;
    }
    EXPECT_GT(yes, 50);
    EXPECT_GT(no, 50);
}

}  // namespace
}  // namespace rf
