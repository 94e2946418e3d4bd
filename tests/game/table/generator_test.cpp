/*
 * Pins down how a level gets its deal: the difficulty and chances from the config table, the board
 * stored for the level, the values put on the cards, and the index of the next bank card. The
 * stages are tested apart but feed each other through GenerationSettings and the stored board key
 * of each level. Where a result depends on chance, a scripted random source supplies the numbers
 * and counts the calls, so a change in the number or order of draws breaks a test even if the
 * result looks right. One test instead deals every board of the real content with a fixed seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "content/board_layout.h"
#include "game/table/generator.h"
#include "table_fixture.h"

namespace rf {
namespace {

using test::MakeCards;
using test::ScriptedRandom;
using test::V;
using G = LevelsGeneration;

// Each complexity row is a difficulty, its bank chance, then its queue chance. Each level row is
// the on switch, the first level, the end level, then the difficulties for bank, board and queue
// in that order. The bank comes before the board, which is easy to swap when adding rows.
ConfigGameBoard TwoRangeConfig() {
    ConfigGameBoard c;
    c.complexitySetting = {{G::NOOB, 90, 80}, {G::LOW, 70, 60}, {G::MEDIUM, 50, 40}, {G::HARD, 30, 20}, {G::MASTER, 10, 5}};
    c.levelsSetting = {
        {false, 0, 100, G::MASTER, G::MASTER, G::MASTER},  // switched off: never matches
        {true, 2, 10, G::NOOB, G::LOW, G::MEDIUM},
        {true, 5, 30, G::HARD, G::HARD, G::HARD},           // overlaps: the first match wins
    };
    return c;
}

// Without a usable table the difficulty rises one step every 20 levels, so 19 is still NOOB and 20
// is LOW. Both sides of each step are listed to catch an off-by-one.
TEST(SetSettingGeneration, FallbackByLevelIndexWhenTheTableIsMissingOrTheBoardHandMade) {
    const std::pair<int, G> cases[] = {{0, G::NOOB}, {19, G::NOOB}, {20, G::LOW}, {39, G::LOW}, {40, G::MEDIUM},
                                       {59, G::MEDIUM}, {60, G::HARD}, {79, G::HARD}, {80, G::MASTER}, {99, G::MASTER}};
    for (const auto& [level, d] : cases) {
        GenerationSettings s;
        // Both chances start at a value the fallback does not produce, so the 100 below must have
        // been written by the call.
        s.chanceQueue = s.chanceBank = 7;
        SetSettingGeneration(s, level, ConfigGameBoard{});
        EXPECT_EQ(s.levelGenerateBoard, d) << level;
        EXPECT_EQ(s.levelGenerateBank, d);
        EXPECT_EQ(s.queueCards, d);
        EXPECT_EQ(s.chanceQueue, 100);
        EXPECT_EQ(s.chanceBank, 100);
    }
    GenerationSettings manual;
    manual.typeGenerationLevel = TypeGenerationMode::MANUAL;
    SetSettingGeneration(manual, 1, TwoRangeConfig());
    EXPECT_EQ(manual.chanceBank, 100) << "hand-made boards ignore the table";
}

TEST(SetSettingGeneration, FirstCoveringEntryWinsAndAnUncoveredLevelKeepsThePreviousDeal) {
    const auto cfg = TwoRangeConfig();
    GenerationSettings s;
    // Level 7 lies in both enabled ranges, 2 to 10 and 5 to 30, and takes the earlier row. Its
    // bank is NOOB, whose first number is 90, and its queue is MEDIUM, whose second number is 40.
    SetSettingGeneration(s, 7, cfg);
    EXPECT_EQ(s.levelGenerateBoard, G::LOW);
    EXPECT_EQ(s.levelGenerateBank, G::NOOB);
    EXPECT_EQ(s.chanceBank, 90);
    EXPECT_EQ(s.queueCards, G::MEDIUM);
    EXPECT_EQ(s.chanceQueue, 40);
    const GenerationSettings before = s;
    // Only the switched-off row spans level 50. The call must then leave the settings untouched,
    // neither using that row nor going back to the 20-level steps.
    SetSettingGeneration(s, 50, cfg);
    EXPECT_EQ(s.levelGenerateBoard, before.levelGenerateBoard);
    EXPECT_EQ(s.chanceQueue, before.chanceQueue);
    EXPECT_EQ(s.chanceBank, before.chanceBank);
}

TEST(ConfigLookups, ChanceIsZeroForAnOversizedOrEmptyTable) {
    auto cfg = TwoRangeConfig();
    EXPECT_EQ(cfg.GetChanceBank(G::HARD), 30);
    // A sixth row makes the table longer than the five difficulties. The lookup then answers 0
    // even for HARD, whose own row is still there and gave 30 a moment ago.
    cfg.complexitySetting.push_back({G::MASTER, 99, 99});
    EXPECT_EQ(cfg.GetChanceBank(G::HARD), 0);
    EXPECT_EQ(cfg.GetChanseQueue(G::NOOB), 0);
    EXPECT_EQ(ConfigGameBoard{}.GetChanseQueue(G::NOOB), 0);
}

// The end level of a range is exclusive: 12 ends the first row and begins the second, so it is
// dealt from LOW.
TEST(LoadMapForLevels, ConsecutiveLevelsTakeConsecutiveBoardsAndWrap) {
    ConfigGameBoard cfg;
    cfg.complexitySetting = {{G::NOOB, 100, 100}};
    cfg.levelsSetting = {{true, 2, 12, G::NOOB, G::NOOB, G::NOOB}, {true, 12, 15, G::LOW, G::LOW, G::LOW}};
    MemoryBoardPrefs prefs;
    // The list gives the number of boards per difficulty, NOOB first. Level 7 is the sixth of its
    // range and wraps to board 0 of 5. The count restarts at level 12: carried on from level 2 it
    // would give 10 % 3 = 1 instead of 0.
    LoadMapForLevels(cfg, {5, 3, 0, 0, 0}, prefs);
    const int expected[] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4,  // levels 2..11, group of 5
                            0, 1, 2};                       // a new group starts at board 0
    for (int level = 2; level <= 14; ++level) EXPECT_EQ(prefs.GetInt(LastGameBoardKey(level), -1), expected[level - 2]) << level;
    EXPECT_EQ(prefs.GetInt(LastGameBoardKey(15), -1), -1) << "no entry covers it: no key";
    EXPECT_EQ(prefs.GetInt(kLoadMapForLevelsKey, 0), 1);

    // Level 2 was given board 0, so storing a 4 by hand makes a second pass visible: it would put
    // the 0 back.
    prefs.SetInt(LastGameBoardKey(2), 4);
    LoadMapForLevels(cfg, {5, 3, 0, 0, 0}, prefs);
    EXPECT_EQ(prefs.GetInt(LastGameBoardKey(2), -1), 4) << "runs once";

    // With an empty table nothing is written, not even the flag that marks the pass as done.
    MemoryBoardPrefs empty;
    LoadMapForLevels(ConfigGameBoard{}, {5, 3, 0, 0, 0}, empty);
    EXPECT_TRUE(empty.values.empty());

    // The last level gets its board like every other: none is left to chance.
    cfg.levelsSetting = {{true, 2, 100, G::NOOB, G::NOOB, G::NOOB}};
    // Fresh prefs are needed because the flag in the first ones would stop the pass. Level 98 is
    // 96 places after level 2, and 96 % 5 = 1; level 99 gets 2, and level 100 is the exclusive
    // end.
    MemoryBoardPrefs all;
    LoadMapForLevels(cfg, {5, 3, 0, 0, 0}, all);
    EXPECT_EQ(all.GetInt(LastGameBoardKey(98), -1), 1);
    EXPECT_EQ(all.GetInt(LastGameBoardKey(99), -1), 2);
    EXPECT_EQ(all.GetInt(LastGameBoardKey(100), -1), -1);
}

// The first choice draws a number and stores it under the level's key; later calls read the key
// and leave the random source alone.
TEST(ChooseGameBoard, ALevelKeepsItsBoardOnceChosen) {
    BoardLibrary lib;
    for (const char* name : {"b0", "b1", "b2", "b3"}) lib.randomLevels[1].push_back(BoardLayout{name});
    MemoryBoardPrefs prefs;
    ScriptedRandom rnd{{2}};
    GenerationSettings s;
    s.levelGenerateBoard = G::LOW;
    const BoardLayout* first = ChooseGameBoard(s, 33, lib, prefs, std::ref(rnd));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "b2");
    EXPECT_EQ(prefs.GetInt(LastGameBoardKey(33), -1), 2);
    // A fresh draw would now give b0, so getting b2 again shows that the stored position was used.
    rnd.queue = {0};
    EXPECT_EQ(ChooseGameBoard(s, 33, lib, prefs, std::ref(rnd))->name, "b2");
    EXPECT_EQ(rnd.calls, 1) << "a stored position draws nothing";

    // Position 9 is outside the four boards, so it counts as no choice: a new one is drawn and
    // replaces it.
    prefs.SetInt(LastGameBoardKey(34), 9);  // the group shrank since it was stored
    rnd.queue = {3};
    EXPECT_EQ(ChooseGameBoard(s, 34, lib, prefs, std::ref(rnd))->name, "b3");
    EXPECT_EQ(prefs.GetInt(LastGameBoardKey(34), -1), 3);
}

// Position 1 of LOW did not load: the levels stored at 2 and 3 keep their boards (they once
// moved up by one, and their saved games were refused), the level stored at 1 is dealt the
// next board without losing its place, and a group with no board borrows the nearest one's.
TEST(ChooseGameBoard, ABoardThatDidNotLoadShiftsNoOtherLevel) {
    BoardLibrary lib;
    for (int position : {0, 2, 3}) {
        BoardLayout b{"b" + std::to_string(position)};
        // The position is the board's place in the full list, not in the vector. Here b2 sits at
        // vector index 1 but keeps position 2, and saved keys refer to the latter.
        b.position = position;
        lib.randomLevels[1].push_back(b);
    }
    // Four boards are listed though three loaded, so a stored 3 is still valid. Judged by the
    // vector's size it would look out of range and be drawn again.
    lib.listed[1] = 4;
    lib.randomLevels[0].push_back(BoardLayout{"noob"});
    lib.listed[2] = 9;  // MEDIUM: nine listed, none loaded
    MemoryBoardPrefs prefs;
    ScriptedRandom rnd;
    GenerationSettings s;
    s.levelGenerateBoard = G::LOW;
    for (int stored : {0, 1, 2, 3}) prefs.SetInt(LastGameBoardKey(30 + stored), stored);
    EXPECT_EQ(ChooseGameBoard(s, 32, lib, prefs, std::ref(rnd))->name, "b2");
    EXPECT_EQ(s.indexGameBoard, 2);
    EXPECT_EQ(ChooseGameBoard(s, 33, lib, prefs, std::ref(rnd))->name, "b3");
    EXPECT_EQ(ChooseGameBoard(s, 31, lib, prefs, std::ref(rnd))->name, "b2");
    EXPECT_EQ(prefs.GetInt(LastGameBoardKey(31), -1), 1) << "its own board comes back once mended";
    EXPECT_EQ(rnd.calls, 0);
    // The draw picks among the loaded boards: index 2 of b0, b2, b3 is b3. What gets stored is its
    // position, 3, because a stored 2 would bring back b2 next time.
    rnd.queue = {2};
    EXPECT_EQ(ChooseGameBoard(s, 35, lib, prefs, std::ref(rnd))->name, "b3");
    EXPECT_EQ(prefs.GetInt(LastGameBoardKey(35), -1), 3) << "a new choice stores the board's own position";

    s.levelGenerateBoard = G::MEDIUM;
    // The borrowed board is not stored for level 45, so the level is not tied to a position that
    // belongs to another difficulty's group.
    const BoardLayout* borrowed = ChooseGameBoard(s, 45, lib, prefs, std::ref(rnd));
    ASSERT_NE(borrowed, nullptr) << "not an empty table";
    EXPECT_EQ(borrowed->name, ChooseGameBoard(s, 45, lib, prefs, std::ref(rnd))->name) << "the same board every time";
    EXPECT_FALSE(prefs.values.count(LastGameBoardKey(45)));
}

// Card 2 lies on cards 0 and 1, so it seeds a run into them (its CardChild is {0, 1}).
std::vector<TableCard> RunFixture() { return MakeCards({{2}, {2}, {}}); }

// A run goes from the seeding card to child 0 and from there to child 1, each time taking the
// lowest rank that neighbours the card before. Starting at an Ace, the run goes to a Two and then
// to the Ace of another suit, since an Ace is lower than a Three.
TEST(OnInitNewCardValue, ARunTakesTheLowestRemainingNeighbour) {
    struct Case { int top; int child0, child1; };
    const Case cases[] = {
        {V(7), V(6), V(5)},          // a 7 is followed by a 6 before an 8
        {V(13, 0), V(1, 0), V(2, 0)},// after a King an Ace comes before a Queen; after it a Two
        {V(1, 0), V(2, 0), V(1, 1)}, // after an Ace a Two comes before a King
    };
    for (const Case& c : cases) {
        auto cards = RunFixture();
        GenerationSettings s;
        s.chanceQueue = 100;
        ScriptedRandom rnd{{0, c.top}};  // r for card 2, then its pool pick (the pool is still 0..51)
        std::vector<int> bank, waste;
        OnInitNewCardValue(cards, s, std::ref(rnd), bank, waste);
        EXPECT_EQ(cards[2].RealIndex, c.top);
        EXPECT_EQ(cards[0].RealIndex, c.child0) << "top " << c.top;
        EXPECT_EQ(cards[1].RealIndex, c.child1) << "top " << c.top;
        EXPECT_FALSE(cards[2].isSetParentValue) << "a seeding card is not marked by its own value";
        EXPECT_TRUE(cards[0].isSetParentValue && cards[1].isSetParentValue);
        EXPECT_EQ(bank.size(), 49u);
        EXPECT_EQ(cards[3].RealIndex, bank[0]) << "the bank card shows the first bank value";
    }
}

// Cards are filled from the last to the first, each using two numbers: the seeding roll, then the
// pool position. A roll of 0 does not seed at chance 0, so the roll has to be below the chance.
TEST(OnInitNewCardValue, WithoutSeedingEveryCardIsRandomAndMarked) {
    auto cards = RunFixture();
    GenerationSettings s;
    s.chanceQueue = 0;
    ScriptedRandom rnd{{0, 30, 0, 10, 0, 20}};
    std::vector<int> bank, waste;
    OnInitNewCardValue(cards, s, std::ref(rnd), bank, waste);
    EXPECT_EQ(cards[2].RealIndex, 30);
    EXPECT_EQ(cards[1].RealIndex, 10);
    EXPECT_EQ(cards[0].RealIndex, 21) << "pool position 20 once 10 has left";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cards[size_t(i)].isSetParentValue);
}

TEST(OnInitNewCardValue, EveryContentBoardDealsEachValueExactlyOnce) {
    const auto lib = LoadBoardLibrary(RF_ASSETS_DIR);
    ASSERT_TRUE(lib.Ok()) << lib.errors.front();
    std::mt19937 rng(11);
    // The upper bound is exclusive for the generator but inclusive for the standard distribution,
    // hence the minus one. Without it a pick could land one past the end of the pool.
    RandomInt random = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); };
    auto check = [&](const BoardLayout& board, GenerationSettings s) {
        for (int chance : {0, 50, 100}) {
            s.chanceQueue = chance;
            for (int deal = 0; deal < 5; ++deal) {
                auto cards = FillListCard(board);
                // The waste starts with a stale value to show that the deal empties it.
                std::vector<int> bank, waste{7};
                OnInitNewCardValue(cards, s, random, bank, waste);
                std::vector<int> seen(kDeckSize, 0);
                // The last two cards stand for the bank and waste piles. The bank one repeats the
                // first bank value, so counting it would report a duplicate.
                for (size_t i = 0; i + 2 < cards.size(); ++i) {
                    ++seen[size_t(cards[i].RealIndex)];
                    if (s.typeGenerationLevel == TypeGenerationMode::MANUAL) {
                        EXPECT_EQ(cards[i].RealIndex, board.cards[i].FixedValue());
                    }
                }
                for (int v : bank) ++seen[size_t(v)];
                EXPECT_TRUE(waste.empty());
                // Counting the values seen exactly once catches both faults together, as a missing
                // value and a doubled one each lower the count.
                EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kDeckSize) << board.file << " chance " << chance;
            }
        }
    };
    GenerationSettings manual;
    manual.typeGenerationLevel = TypeGenerationMode::MANUAL;
    for (const auto& b : lib.library.manualLevels) check(b, manual);
    for (const auto& group : lib.library.randomLevels)
        for (const auto& b : group) check(b, GenerationSettings{});
}

// Two open cards of ranks 5 and 9 (5 first in list order) and one covered 2.
struct BankFixture {
    std::vector<TableCard> cards = MakeCards({{}, {}, {0}});
    BankFixture() {
        cards[0].SetCardValue(V(5));
        cards[1].SetCardValue(V(9));
        cards[2].SetCardValue(V(2));
    }
};

// An open card's rank is tried against the whole bank before the next open card gets a turn. In
// the first case the 10 fits the 9 and comes earlier, yet the 4 wins because the 5 is asked first.
// In the third case the Ace fits only the covered 2, which must not count.
TEST(GetIndexSelectCardBank, HelpfulDrawByChance) {
    struct Case { int chanceBank; std::vector<int> bank; int expected; };
    const Case cases[] = {
        {100, {V(13), V(10), V(4), V(6)}, 2},  // first neighbour of the first open card's rank
        {100, {V(13), V(10), V(1)}, 1},        // no neighbour of 5: the 9's neighbour
        {100, {V(13), V(12), V(1)}, 0},        // none at all
        {0, {V(13), V(10), V(4), V(6)}, 0},    // no help: always the top of the bank
    };
    for (const Case& c : cases) {
        BankFixture f;
        GenerationSettings s;
        s.chanceBank = c.chanceBank;
        // A roll of 99 helps at chance 100 and fails at chance 0. The number is drawn in both
        // cases.
        ScriptedRandom rnd{{99}};
        EXPECT_EQ(GetIndexSelectCardBank(f.cards, c.bank, s, -1, std::ref(rnd)), c.expected) << c.chanceBank;
        EXPECT_EQ(rnd.calls, 1);
    }
}

TEST(GetIndexSelectCardBank, FirstLessonDrawsTheScriptedCard) {
    BankFixture f;
    GenerationSettings s;
    s.typeGenerationLevel = TypeGenerationMode::MANUAL;
    s.indexGameBoard = 0;
    s.chanceBank = 100;
    ScriptedRandom rnd;
    std::string error;
    // The 4 on top would be the helpful card for the open 5, so an answer of 2 shows that the
    // scripted 8 goes before the chance rule. When the scripted card is not in the bank, the top
    // card is drawn and the error text is set.
    const std::vector<int> bank = {V(4), V(6), V(8, 3), V(11)};
    EXPECT_EQ(GetIndexSelectCardBank(f.cards, bank, s, V(8, 3), std::ref(rnd), &error), 2);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(GetIndexSelectCardBank(f.cards, bank, s, V(8, 2), std::ref(rnd), &error), 0);
    EXPECT_EQ(error, "RIGHT CARD IN BOARD GAME");
    EXPECT_EQ(rnd.calls, 2) << "the random number is drawn first, every time";
}

}  // namespace
}  // namespace rf
