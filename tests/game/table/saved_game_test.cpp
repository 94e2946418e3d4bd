// The saved game: its texts, the checks that refuse a save that does not fit, and the
// round trip through a rebuilt scene on the same store, for both modes.
#include "game/table/saved_game.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>

#include "content/board_layout.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "table_fixture.h"
#include "table_game.h"

namespace rf::test {
namespace {

TEST(SavedGameTexts, AreWrittenInTheStoredFormat) {
    EXPECT_EQ(JoinValues({12, 40, 3}), "12-40-3-");
    EXPECT_EQ(JoinValues({}), "");
    TableState t = MakeTable({{}, {}}, {17, 33}, {12, 40, 3}, V(9));
    t.RemoveCard(1);
    EXPECT_EQ(FormatCardAll(t), "17-1;33-0;");
    t.SetUndoRecords({{0, 0, kNoCard, 17, 0}, {1, kNoCard, kNoCard, 0, 0}, {0, 2, 3, 5, 6}});
    EXPECT_EQ(FormatUndoData(t), "0-0-17-;1-;0-1-5-2-6-;");
}

// The bank of GoodSave: 12, 40, 3 first, then every value not on the board or the waste.
std::vector<int> GoodBank() {
    std::vector<int> bank = {12, 40, 3};
    for (int v = 0; v < kDeckSize; ++v)
        if (v != 12 && v != 40 && v != 3 && v != 17 && v != 33 && v != 8 && v != 20) bank.push_back(v);
    return bank;
}

SavedGameTexts GoodSave() {
    // Board 17 (on the board) and 33 (played); waste 8, 20 then 33; the first draw, a
    // second draw, the play of 33.
    return {7, 95, JoinValues(GoodBank()), "8-20-33-", "17-1;33-0;", 4, "1-;1-;0-0-33-;"};
}

TEST(SavedGameTexts, ReadBackToTheSameGameAndPointUndoAtTheBoardCard) {
    std::string why;
    auto g = ParseSavedGame(GoodSave(), 4, 2, &why);
    ASSERT_TRUE(g) << why;
    TableState t = MakeTable({{}, {}}, {0, 1}, {}, V(1));
    ApplySavedGame(t, *g);
    EXPECT_EQ(t.MoveCount(), 7);
    EXPECT_EQ(t.Time(), 95);
    EXPECT_EQ(t.Bank(), GoodBank());
    EXPECT_EQ(t.Waste(), (std::vector<int>{8, 20, 33}));
    EXPECT_EQ(t.CardRight().RealIndex, 33);
    EXPECT_EQ(t.CardLeft().RealIndex, 12);
    EXPECT_TRUE(t.Card(1).IsRemoved);
    ASSERT_EQ(t.UndoRecords().size(), 3u);
    EXPECT_EQ(t.UndoRecords()[2], (UndoData{0, 1, kNoCard, 33, 0}))
        << "the board card, not the waste showing 33";
    EXPECT_EQ(MakeSavedGame(t, 4).cardAll, GoodSave().cardAll);
    EXPECT_EQ(MakeSavedGame(t, 4).undoData, GoodSave().undoData);
}

TEST(SavedGameTexts, ASaveThatDoesNotFitIsRefused) {
    struct Case {
        const char* what;
        int level, boardCount;
        void (*edit)(SavedGameTexts&);
    } cases[] = {
        {"another level's save", 5, 2, [](SavedGameTexts&) {}},
        {"fewer cards than the board", 4, 3, [](SavedGameTexts&) {}},
        {"more cards than the board", 4, 1, [](SavedGameTexts&) {}},
        {"a field that is no number", 4, 2, [](SavedGameTexts& s) { s.cardLeft = "12-x-3-"; }},
        {"a value outside the deck", 4, 2, [](SavedGameTexts& s) { s.cardRight = "8-20-52-"; }},
        {"a value held twice", 4, 2, [](SavedGameTexts& s) { s.cardLeft = "17-" + s.cardLeft; }},
        {"a played card missing from the waste", 4, 2, [](SavedGameTexts& s) { s.cardRight = "8-20-"; }},
        {"a played card in the bank", 4, 2, [](SavedGameTexts& s) {
             s.cardRight = "8-20-";
             s.cardLeft = "33-" + s.cardLeft;
             s.undoData = "1-;1-;";
         }},
        {"a card flag other than 0 or 1", 4, 2, [](SavedGameTexts& s) { s.cardAll = "17-2;33-0;"; }},
        {"an undo entry of three fields", 4, 2, [](SavedGameTexts& s) { s.undoData = "0-0-"; }},
        {"a value missing from the deck", 4, 2, [](SavedGameTexts& s) { s.cardLeft = s.cardLeft.substr(3); }},
        {"two board cards of one value", 4, 2, [](SavedGameTexts& s) { s.cardAll = "33-0;33-0;"; }},
        {"moves below zero", 4, 2, [](SavedGameTexts& s) { s.move = -1; }},
        {"a clock near the int limit", 4, 2, [](SavedGameTexts& s) { s.timePlay = 2147483647; }},
        {"a clock below zero", 4, 2, [](SavedGameTexts& s) { s.timePlay = -2147483000; }},
    };
    for (const Case& c : cases) {
        SavedGameTexts s = GoodSave();
        c.edit(s);
        std::string why;
        EXPECT_FALSE(ParseSavedGame(s, c.level, c.boardCount, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// Undo takes records back newest first: each must find on the piles what it takes back, or
// undo would take a card from nowhere (a play without a card once emptied the waste's top
// into nothing and the next save held 51 cards).
TEST(SavedGameTexts, EveryUndoRecordMustFitThePilesItRestores) {
    struct Case {
        const char* what;
        const char* undo;
        bool ok;
    } cases[] = {
        {"the first draw, a draw, a play", "1-;1-;0-0-33-;", true},
        {"no records", "", true},
        {"a play without a card", "1-;0-;", false},
        {"a play of a card not on top of the waste", "1-;0-0-33-;1-;", false},
        {"a play of a card still on the board", "1-;1-;0-0-17-;", false},
        {"a play of a value no board card holds", "1-;1-;0-0-20-;", false},
        {"a play naming the bank card", "1-;1-;0-1-33-;", false},
        {"a play with a second card", "1-;1-;0-0-33-0-17-;", false},
        {"a draw that would bank a played board card", "1-;1-;", false},
        {"a draw naming a card", "1-;1-0-20-;0-0-33-;", false},
        {"an action of no known type", "1-;2-;0-0-33-;", false},
        {"the same play twice", "1-;0-0-33-;0-0-33-;", false},
    };
    for (const Case& c : cases) {
        SavedGameTexts s = GoodSave();
        s.undoData = c.undo;
        std::string why;
        EXPECT_EQ(ParseSavedGame(s, 4, 2, &why).has_value(), c.ok) << c.what << ": " << why;
        if (!c.ok) {
            EXPECT_NE(why.find("UNDODATA"), std::string::npos) << c.what << ": " << why;
        }
    }
}

// Whatever a player does, the save written after it reads back, and applied to a fresh
// table it writes the same texts again: the loader's checks never refuse a real game.
TEST(SavedGameTexts, EverySaveOfPlaysDrawsAndUndosIsAccepted) {
    const auto lib = LoadBoardLibrary(RF_ASSETS_DIR);
    std::mt19937 rng(5);
    RandomInt random = [&rng](int lo, int hi) { return lo >= hi ? lo : std::uniform_int_distribution<int>(lo, hi - 1)(rng); };
    int saves = 0;
    for (int g = 0; g < kGroupCount; ++g)
        for (const BoardLayout& board : lib.library.randomLevels[size_t(g)]) {
            GenerationSettings settings;
            settings.chanceQueue = 60;
            settings.chanceBank = 50;
            TableState t(random);
            t.SetBoard(FillListCard(board), settings);
            t.NewGame();
            for (int step = 0; step < 80 && t.Outcome() == GameOutcome::Playing; ++step) {
                const int action = random(0, 10);
                const int p = t.FirstPlayableCard();
                if (action < 2) {
                    const UndoResult u = t.Undo();
                    if (u.kind == UndoKind::Draw) t.FinishUndoDraw();
                    if (u.kind == UndoKind::Play) t.FinishUndoPlay();
                } else if (p >= 0 && action < 8) {
                    if (t.OnCardClick(p).accepted) t.EndTest();
                } else if (t.OnDrawClick().kind == DrawKind::Drawn) {
                    t.OnDrawFinished();
                }
                const SavedGameTexts texts = MakeSavedGame(t, 30);
                std::string why;
                const auto parsed = ParseSavedGame(texts, 30, t.BoardCount(), &why);
                ASSERT_TRUE(parsed) << board.file << " step " << step << ": " << why << "\n" << texts.undoData;
                TableState copy(random);
                copy.SetBoard(FillListCard(board), settings);
                ApplySavedGame(copy, *parsed);
                const SavedGameTexts again = MakeSavedGame(copy, 30);
                ASSERT_EQ(again.cardLeft, texts.cardLeft);
                ASSERT_EQ(again.cardRight, texts.cardRight);
                ASSERT_EQ(again.cardAll, texts.cardAll);
                ASSERT_EQ(again.undoData, texts.undoData) << board.file << " step " << step;
                ++saves;
            }
        }
    EXPECT_GT(saves, 1000);
}

// ---- through the scene ----

struct Position {
    std::vector<int> values, bank, waste;
    std::vector<bool> removed, faceUp;
    std::vector<UndoData> undo;
    int moves, time;
    bool operator==(const Position&) const = default;
};

// Names the fields that differ, so a failure says what was lost.
std::string Diff(const Position& a, const Position& b) {
    std::string d;
    if (a.values != b.values) d += " values";
    if (a.bank != b.bank) d += " bank";
    if (a.waste != b.waste) d += " waste";
    if (a.removed != b.removed) d += " removed";
    if (a.faceUp != b.faceUp) d += " faceUp";
    if (a.undo != b.undo) d += " undo";
    if (a.moves != b.moves) d += " moves " + std::to_string(a.moves) + "/" + std::to_string(b.moves);
    if (a.time != b.time) d += " time " + std::to_string(a.time) + "/" + std::to_string(b.time);
    return d;
}

struct SaveScene : TableGame {
    Position Now() {
        Position p{{}, State().Bank(),        State().Waste(),     {},
                   {}, State().UndoRecords(), State().MoveCount(), State().Time()};
        for (int i = 0; i < State().BoardCount(); ++i) {
            const TableCard& c = State().Card(i);
            p.values.push_back(c.RealIndex);
            p.removed.push_back(c.IsRemoved);
            p.faceUp.push_back(!c.IsRemoved && c.isFaceUp);  // a played card shows nothing
        }
        return p;
    }
    // The time stored with the last save (the clock ran on after it).
    int SavedTime(int mode) { return Prefs(prefs).GetInt(keys::TimePlay(mode)); }
    void EnterMode(int mode) {
        Ctx().navigator.SetMode(mode == 2 ? GameMode::Daily : GameMode::Arcade);
        Table().ShowPlayGame(false, true);
    }
    // A new process on the same store: the scene is built again and enters the table.
    void Restart(int level, int mode) {
        engine.reset();
        Boot(level, 99);
        if (mode != 0) EnterMode(mode);
    }
};

TEST_F(SaveScene, AGameLeftAtAnyMoveResumesExactlyInBothModes) {
    for (int mode : {0, 2}) {
        prefs.DeleteAll();
        Boot(2, 7);
        if (mode != 0) EnterMode(mode);
        FinishDeal();
        int done = 0;
        for (int stopAt : {0, 1, 4, 9}) {
            for (; done < stopAt && !Table().isEndGame; ++done) Step();
            if (Table().isEndGame) break;
            Position before = Now();
            before.time = SavedTime(mode);
            Restart(2, mode);
            EXPECT_FALSE(Table().isAnimDraw) << "no deal animation on a resume";
            EXPECT_EQ(Diff(Now(), before), "") << "mode " << mode << " after " << stopAt << " moves";
            EXPECT_EQ(Table().view->MoveText->Value(), std::to_string(before.moves));
            EXPECT_TRUE(State().ClockRunning());
            Advance(1.0);
            EXPECT_EQ(State().Time(), before.time + 1) << "the clock runs on";
            // Entering again in the same process gives the same bank, not a doubled one.
            Table().ShowPlayGame(false, true);
            EXPECT_EQ(State().Bank(), before.bank);
        }
    }
}

TEST_F(SaveScene, AfterTheFirstDrawTheResumeHasOneWasteCardAndOneDrawRecord) {
    Boot(2, 3);
    FinishDeal();
    const auto bank = State().Bank();
    Restart(2, 0);
    EXPECT_EQ(State().Bank(), bank);
    EXPECT_EQ(State().Waste().size(), 1u);
    ASSERT_EQ(State().UndoRecords().size(), 1u);
    EXPECT_EQ(State().UndoRecords()[0].TypeAction, 1);
    EXPECT_EQ(State().MoveCount(), 1);
    EXPECT_FLOAT_EQ(Table().view->CardBack->Alpha(), 1);
}

TEST_F(SaveScene, TheLastPlayCanBeUndoneAfterResuming) {
    Boot(2, 5);
    FinishDeal();
    int card = Playable();
    if (card < 0) {
        card = OpenCard();
        MakePlayable(card);
    }
    const int before = State().Waste()[State().Waste().size() - 1];
    Card(card).OnCardClick();
    Advance(1.1);
    Restart(2, 0);
    ASSERT_FALSE(State().UndoRecords().empty());
    EXPECT_EQ(State().UndoRecords().back().FirstCard, card) << "the record points at the board card";
    Table().GetAdRewardUndo();
    Advance(0.5);
    EXPECT_FALSE(State().Card(card).IsRemoved);
    EXPECT_EQ(State().Waste().back(), before);
}

TEST_F(SaveScene, TheTwoModesKeepTheirOwnGames) {
    Boot(2, 4);
    FinishDeal();
    Step();
    const Position arcade = Now();
    EnterMode(2);  // a daily game on the same board
    FinishDeal();
    Step();
    Step();
    const Position daily = Now();
    ASSERT_NE(daily.bank, arcade.bank);
    Prefs p(prefs);
    EXPECT_EQ(p.GetInt(keys::Save(0)), 1);
    EXPECT_EQ(p.GetInt(keys::Save(2)), 1);
    Restart(2, 0);
    EXPECT_EQ(State().Bank(), arcade.bank);
    EnterMode(2);
    EXPECT_EQ(State().Bank(), daily.bank);
}

TEST_F(SaveScene, ASaveOfAnotherBoardOrAnEndedGameIsNeverResumed) {
    Boot(2, 6);
    FinishDeal();
    Step();
    // Another level's save: the board being entered is dealt anew.
    Restart(3, 0);
    EXPECT_TRUE(Table().isAnimDraw) << "a new deal";
    EXPECT_TRUE(LogHas("saved game not resumed")) << "the refusal is logged";
    FinishDeal();
    Step();
    // A save with one card field too few.
    Prefs p(prefs);
    std::string all = p.GetString(keys::CardAll(0));
    all = all.substr(all.find(';') + 1);
    p.SetString(keys::CardAll(0), all);
    Restart(3, 0);
    EXPECT_TRUE(Table().isAnimDraw);
    FinishDeal();
    // An ended game: nothing is stored after the loss, not even by a late save.
    State().SetBank({});
    Table().OnDrawClick();
    ASSERT_TRUE(Table().isEndGame);
    EXPECT_EQ(p.GetInt(keys::Save(0)), 0);
    Table().SaveAllGame();
    EXPECT_EQ(p.GetInt(keys::Save(0)), 0);
}

// A process killed anywhere in a game leaves a save that resumes whole, or none.
TEST(SavedGameKill, AKilledGameAlwaysResumesConsistentOrDealsAnew) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rf_kill_" + std::to_string(getpid()) + ".db")).string();
    std::mt19937 rng(20261223);
    int resumed = 0;
    for (int round = 0; round < 8; ++round) {
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        // The child reports every action on a pipe, so the kill lands a chosen number of
        // actions into the game however slowly the machine runs it.
        int beats[2];
        ASSERT_EQ(pipe(beats), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(beats[0]);
            // Plays for ever: plays, draws and undos with their flights, saving all the time.
            eng::Platform platform;
            platform.SetAssetsDir(RF_ASSETS_DIR);
            platform.Seed(uint64_t(round) + 1);
            eng::PrefsStore store(path);
            eng::Audio audio(eng::MakeHeadlessAudioBackend());
            eng::Engine engine(platform, store, audio);
            GameStart start;
            start.level = 2;
            const GameHooks game = BuildGame(engine, start);
            for (int frame = 0;; ++frame) {
                engine.Frame(1.0 / 60);
                PlayGameController* t = game.context->table;
                if (t->isAnimDraw || frame % 7) continue;
                if (t->isEndGame) {
                    t->NewGame(false);
                    continue;
                }
                const int p = t->state.FirstPlayableCard();
                if (frame % 5 == 0)
                    t->Undo();
                else if (p >= 0)
                    t->allCardListCustom[size_t(p)]->OnCardClick();
                else
                    t->OnDrawClick();
                const char beat = 1;
                if (write(beats[1], &beat, 1) != 1) _exit(1);
            }
        }
        close(beats[1]);
        const int actions = std::uniform_int_distribution<int>(1, 40)(rng);
        char beat = 0;
        for (int n = 0; n < actions && read(beats[0], &beat, 1) == 1; ++n) {
        }
        // Then a little more, so the kill also falls between actions and inside a save.
        usleep(useconds_t(std::uniform_int_distribution<int>(0, 30000)(rng)));
        kill(child, SIGKILL);
        close(beats[0]);
        int status = 0;
        waitpid(child, &status, 0);

        eng::Platform platform;
        platform.SetAssetsDir(RF_ASSETS_DIR);
        eng::PrefsStore store(path);
        eng::Audio audio(eng::MakeHeadlessAudioBackend());
        const bool stored = Prefs(store).GetInt(keys::Save(0)) == 1;
        eng::Engine engine(platform, store, audio);
        GameStart start;
        start.level = 2;
        const GameHooks game = BuildGame(engine, start);
        engine.Frame(0);
        PlayGameController& t = *game.context->table;
        if (t.isAnimDraw) continue;  // dealt anew
        ASSERT_TRUE(stored);
        ++resumed;
        std::array<int, 52> seen{};
        for (int i = 0; i < t.state.BoardCount(); ++i)
            if (!t.state.Card(i).IsRemoved) ++seen[size_t(t.state.Card(i).RealIndex)];
        for (int v : t.state.Bank()) ++seen[size_t(v)];
        for (int v : t.state.Waste()) ++seen[size_t(v)];
        for (int v = 0; v < 52; ++v) EXPECT_EQ(seen[size_t(v)], 1) << "round " << round << " value " << v;
        EXPECT_LE(int(t.state.UndoRecords().size()), t.state.MoveCount()) << "round " << round;
    }
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    EXPECT_GT(resumed, 0) << "no round was killed in the middle of a game";
}

}  // namespace
}  // namespace rf::test
