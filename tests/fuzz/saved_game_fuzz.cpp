// The saved game with its undo list, as stored: seven lines (MOVE, TIMEPLAY, CARDLEFT,
// CARDRIGHT, CARDALL, MAPLEVEL, UNDODATA), the rest of the input choosing moves. A save the
// loader takes holds the 52 cards; so does every position plays, draws and undos reach from
// it, and each of their saves reads back.
#include <array>
#include <charconv>

#include "content/board_layout.h"
#include "fuzz_support.h"
#include "game/table/generator.h"
#include "game/table/saved_game.h"

namespace {

using namespace rf;

const BoardLibrary& Library() {
    static const BoardLibrary lib = LoadBoardLibrary(fuzz::Assets()).library;
    return lib;
}

// A shipped board with `cards` board cards, so saves of any size find a layout.
const BoardLayout* BoardOf(size_t cards) {
    for (const auto& g : Library().randomLevels)
        for (const auto& b : g)
            if (b.cards.size() == cards) return &b;
    return nullptr;
}

int Int(const std::string& s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

void CheckDeck(const TableState& t) {
    std::array<int, kDeckSize> seen{};
    for (int i = 0; i < t.BoardCount(); ++i)
        if (!t.Card(i).IsRemoved) ++seen[size_t(t.Card(i).RealIndex)];
    for (int v : t.Bank()) ++seen[size_t(v)];
    for (int v : t.Waste()) ++seen[size_t(v)];
    for (int n : seen) RF_FUZZ_CHECK(n == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto lines = fuzz::Lines(fuzz::Text(data, size));
    lines.resize(std::max<size_t>(lines.size(), 8));
    SavedGameTexts s{Int(lines[0]), Int(lines[1]), lines[2], lines[3], lines[4], Int(lines[5]), lines[6]};
    size_t cards = 0;
    for (char c : s.cardAll) cards += c == ';';
    const BoardLayout* board = BoardOf(cards);
    if (!board) board = &Library().randomLevels[0].front();
    const auto saved = ParseSavedGame(s, s.mapLevel, int(board->cards.size()));
    if (!saved) return 0;

    uint32_t seed = 1;
    RandomInt random = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo >= hi ? lo : lo + int((seed >> 8) % uint32_t(hi - lo));
    };
    TableState t(random);
    t.SetBoard(FillListCard(*board), GenerationSettings{});
    ApplySavedGame(t, *saved);
    t.SetChecksDone();
    CheckDeck(t);
    const std::string& moves = lines[7];
    for (size_t k = 0; k < moves.size() && k < 200 && t.Outcome() == GameOutcome::Playing; ++k) {
        const unsigned char m = static_cast<unsigned char>(moves[k]);
        if (m % 3 == 0) {
            const UndoResult u = t.Undo();
            if (u.kind == UndoKind::Draw) t.FinishUndoDraw();
            if (u.kind == UndoKind::Play) t.FinishUndoPlay();
        } else if (m % 3 == 1) {
            const int p = t.FirstPlayableCard();
            if (p >= 0 && t.OnCardClick(p).accepted) t.EndTest();
        } else if (t.OnDrawClick().kind == DrawKind::Drawn) {
            t.OnDrawFinished();
        }
        CheckDeck(t);
        const SavedGameTexts again = MakeSavedGame(t, s.mapLevel);
        RF_FUZZ_CHECK(ParseSavedGame(again, s.mapLevel, t.BoardCount()).has_value());
    }
    return 0;
}
