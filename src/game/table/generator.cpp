/*
 * Sets up a new game: settings pick a difficulty group, the group picks a board layout, the layout
 * becomes a card list, and values are dealt onto it. Outside MANUAL mode SetSettingGeneration has
 * to run before ChooseGameBoard, which reads the group it wrote. LoadMapForLevels and
 * ChooseGameBoard share the stored keys, so a level keeps its board between games. Randomness
 * comes only from the caller's RandomInt, so the number and order of those calls decide the deal.
 */
#include "game/table/generator.h"

#include <algorithm>

namespace rf {
namespace {

// The values not dealt yet, ascending. Removing keeps the order: runs scan it from the start,
// so they prefer the lowest value left.
class Pool {
public:
    Pool() {
        for (int i = 0; i < kDeckSize; ++i) v_[i] = i;
        n_ = kDeckSize;
    }
    int Size() const { return n_; }
    int At(int i) const { return v_[i]; }
    void EraseAt(int i) {
        std::copy(v_ + i + 1, v_ + n_, v_ + i);
        --n_;
    }
    int Find(int value) const {
        for (int i = 0; i < n_; ++i)
            if (v_[i] == value) return i;
        return -1;
    }
    // Moves larger values up from the end until the place is found. It needs a free slot, which
    // give() ensures by erasing a value first.
    void InsertSorted(int value) {
        int i = n_;
        while (i > 0 && v_[i - 1] > value) {
            v_[i] = v_[i - 1];
            --i;
        }
        v_[i] = value;
        ++n_;
    }

private:
    int v_[kDeckSize];
    int n_ = 0;
};

}  // namespace

std::string LastGameBoardKey(int level) { return "last_game_board_" + std::to_string(level); }

// ---- SetSettingGeneration ----

LevelsGeneration FallbackDifficulty(int level) {
    if (level < 20) return LevelsGeneration::NOOB;
    if (level < 40) return LevelsGeneration::LOW;
    if (level < 60) return LevelsGeneration::MEDIUM;
    if (level < 80) return LevelsGeneration::HARD;
    return LevelsGeneration::MASTER;
}

void SetSettingGeneration(GenerationSettings& s, int level, const ConfigGameBoard& config) {
    if (config.complexitySetting.empty() || config.levelsSetting.empty() ||
        s.typeGenerationLevel == TypeGenerationMode::MANUAL) {
        const LevelsGeneration d = FallbackDifficulty(level);
        s.queueCards = s.levelGenerateBank = s.levelGenerateBoard = d;
        // Rolls run from 0 to 99, so 100 lets every roll pass.
        s.chanceQueue = 100;
        s.chanceBank = 100;
        return;
    }
    for (const LevelInformation& e : config.levelsSetting) {
        // The range includes its minimum and excludes its maximum, and the first entry that fits
        // wins. When none fits, the settings stay as they were.
        if (!e.useForRangeLevels || level < e.rangeMinLevel || level >= e.rangeMaxLevel) continue;
        s.queueCards = e.levelQueueCard;
        s.chanceQueue = config.GetChanseQueue(e.levelQueueCard);
        s.levelGenerateBoard = e.leevelGameBoard;
        s.levelGenerateBank = e.levelBank;
        s.chanceBank = config.GetChanceBank(e.levelBank);
        return;
    }
}

int DailyBoardLevel(int levelToPlay) {
    return levelToPlay < 2 ? 2 : levelToPlay;
}

// ---- ChooseGameBoard ----

namespace {

int PositionOf(const std::vector<BoardLayout>& list, size_t i) {
    return list[i].position >= 0 ? list[i].position : int(i);
}

const BoardLayout* AtPosition(const std::vector<BoardLayout>& list, int position) {
    for (size_t i = 0; i < list.size(); ++i)
        if (PositionOf(list, i) == position) return &list[i];
    return nullptr;
}

// The listed count can exceed the number of boards that loaded, so positions may have gaps; stored
// positions are checked and wrapped against this count.
int Listed(const BoardLibrary& library, int g) {
    return std::max(library.listed[size_t(g)], int(library.randomLevels[size_t(g)].size()));
}

}  // namespace

const BoardLayout* ChooseGameBoard(GenerationSettings& s, int level, const BoardLibrary& library,
                                   BoardPrefs& prefs, const RandomInt& random) {
    if (s.typeGenerationLevel == TypeGenerationMode::MANUAL) return AtPosition(library.manualLevels, s.indexGameBoard);
    const int g = int(s.levelGenerateBoard);
    if (g < 0 || g >= kGroupCount) return nullptr;
    const auto& group = library.randomLevels[size_t(g)];
    if (group.empty()) {
        // No board of this group loads: the nearest group's board, the same one every time
        // (nothing stored, so the level gets its own board back once the files are mended).
        for (int d = 1; d < kGroupCount; ++d)
            for (int other : {g - d, g + d})
                if (other >= 0 && other < kGroupCount && !library.randomLevels[size_t(other)].empty()) {
                    const auto& near = library.randomLevels[size_t(other)];
                    // With 3 boards in the nearest group, level 7 takes index 7 % 3 = 1. At equal
                    // distance the lower group was tried first.
                    const size_t i = size_t(std::max(level, 0)) % near.size();
                    s.indexGameBoard = PositionOf(near, i);
                    return &near[i];
                }
        return nullptr;
    }
    const std::string key = LastGameBoardKey(level);
    s.indexGameBoard = prefs.GetInt(key, -1);
    // A stored position past the group (the content shrank since) is chosen anew, like none.
    if (s.indexGameBoard < 0 || s.indexGameBoard >= Listed(library, g)) {
        const size_t i = size_t(random(0, int(group.size())));
        // The position is stored rather than i, because the two can differ when the list has gaps.
        s.indexGameBoard = PositionOf(group, i);
        prefs.SetInt(key, s.indexGameBoard);
        return &group[i];
    }
    if (const BoardLayout* b = AtPosition(group, s.indexGameBoard)) return b;
    // The level's own board did not load: the next one that did stands in, unstored.
    for (int step = 1; step < Listed(library, g); ++step)
        if (const BoardLayout* b = AtPosition(group, (s.indexGameBoard + step) % Listed(library, g))) return b;
    // The steps above try every position below the listed count, so this is reached only when all
    // loaded boards carry positions beyond it.
    return &group.front();
}

// ---- FillListCard ----

std::vector<TableCard> FillListCard(const BoardLayout& board) {
    std::vector<TableCard> cards;
    cards.reserve(board.cards.size() + 2);
    for (const BoardCardLayout& l : board.cards) {
        TableCard c;
        c.CardRelated = l.CardRelated;
        if (l.cardType >= 0) c.cardType = CardType(l.cardType);
        if (l.cardSuit >= 0) c.cardSuit = CardSuit(l.cardSuit);
        cards.push_back(std::move(c));
    }
    // These two go last, bank before waste: dealing and drawing treat all but the last two entries
    // as the board.
    TableCard bank;
    bank.IsDrawLeft = true;
    cards.push_back(bank);
    TableCard waste;
    waste.IsDrawRight = true;
    cards.push_back(waste);
    return cards;
}

// ---- LoadMapForLevels ----

std::array<int, kGroupCount> GroupSizes(const BoardLibrary& library) {
    std::array<int, kGroupCount> out{};
    for (int g = 0; g < kGroupCount; ++g) out[size_t(g)] = Listed(library, g);
    return out;
}

void LoadMapForLevels(const ConfigGameBoard& config, const std::array<int, kGroupCount>& boardsInGroup,
                      BoardPrefs& prefs) {
    // The flag is written at the very end, so a call with an empty config leaves it unset and a
    // later call can still fill the map.
    if (prefs.GetInt(kLoadMapForLevelsKey, 0) != 0) return;
    if (config.levelsSetting.empty() || config.complexitySetting.empty()) return;
    int c = 0;
    int g = -2;  // no group seen yet (NONE is -1)
    size_t p = 0;
    const auto& ls = config.levelsSetting;
    for (int level = 2; level <= 99; ++level) {
        // The scan resumes at the entry that served the last matched level; earlier entries are
        // not looked at again, so the list's order matters.
        for (size_t i = p; i < ls.size(); ++i) {
            const LevelInformation& e = ls[i];
            if (!e.useForRangeLevels) continue;
            if (int(e.leevelGameBoard) != g) {
                c = 0;
                g = int(e.leevelGameBoard);
            }
            if (level < e.rangeMinLevel || level >= e.rangeMaxLevel) continue;
            const int n = g >= 0 && g < kGroupCount ? boardsInGroup[size_t(g)] : 0;
            // With 3 boards, consecutive levels of one group get 0, 1, 2, 0; an empty group stores
            // 0.
            if (c >= n) c = 0;
            prefs.SetInt(LastGameBoardKey(level), c);
            p = i;
            break;
        }
        ++c;
    }
    prefs.SetInt(kLoadMapForLevelsKey, 1);
}

// ---- OnInitNewCardValue ----

void OnInitNewCardValue(std::vector<TableCard>& cards, const GenerationSettings& s, const RandomInt& random,
                        std::vector<int>& CardLeftValue, std::vector<int>& CardRightValue) {
    CardLeftValue.clear();
    CardRightValue.clear();
    RebuildCovering(cards);
    Pool pool;
    const int boardCount = int(cards.size()) - 2;

    if (s.typeGenerationLevel == TypeGenerationMode::MANUAL) {
        for (int i = 0; i < boardCount; ++i) {
            TableCard& c = cards[size_t(i)];
            c.SetCardValueDefault();
            // When two hand-made cards share a value, the second Find returns -1 and nothing more
            // is removed.
            const int at = pool.Find(c.RealIndex);
            if (at >= 0) pool.EraseAt(at);
        }
    } else {
        // Which cards already hold a value of this deal. Only a layout whose covering points
        // backwards could hand a card a second value; its first value then goes back to the
        // pool instead of vanishing from the deck.
        bool dealt[kDeckSize + 2] = {};
        auto give = [&](int card, int poolAt) {
            TableCard& c = cards[size_t(card)];
            const int value = pool.At(poolAt);
            // Erasing first leaves room for the value handed back. That value is read from
            // RealIndex, so SetCardValue has to come last.
            pool.EraseAt(poolAt);
            if (card < kDeckSize + 2 && dealt[card]) pool.InsertSorted(c.RealIndex);
            if (card < kDeckSize + 2) dealt[card] = true;
            c.SetCardValue(value);
        };
        auto giveRandom = [&](int card) {
            if (pool.Size() == 0) return false;
            give(card, random(0, pool.Size()));
            return true;
        };

        // Goes from last to first: where covering cards come later in the list, a card has its
        // value before the cards beneath it are reached, and its run can pass down to them.
        for (int ci = boardCount - 1; ci >= 0; --ci) {
            const int r = random(0, 100);
            if (r < s.chanceQueue) {
                if (!cards[size_t(ci)].isSetParentValue) giveRandom(ci);
                int prevRank = cards[size_t(ci)].CardIndex;
                for (int k : cards[size_t(ci)].CardChild) {
                    int found = -1;
                    // The pool is ascending, so the lowest fitting value wins: from rank 5, value
                    // 12 (rank 4) is taken before value 20 (rank 6), and the next child is matched
                    // against rank 4.
                    for (int i = 0; i < pool.Size(); ++i)
                        if (IsNeighbourRank(CardIndexOf(pool.At(i)), prevRank)) {
                            found = i;
                            break;
                        }
                    TableCard& kc = cards[size_t(k)];
                    // A skipped child leaves prevRank alone. An unmarked one earlier in the list
                    // gets its value when the outer loop reaches it.
                    if (kc.isSetParentValue || found < 0) continue;
                    give(k, found);
                    kc.isSetParentValue = true;
                    prevRank = kc.CardIndex;
                }
            } else if (!cards[size_t(ci)].isSetParentValue) {
                giveRandom(ci);
                cards[size_t(ci)].isSetParentValue = true;
            }
        }
    }

    CardLeftValue.reserve(size_t(pool.Size()));
    // Drawing without replacement shuffles the rest, so each value left in the pool enters the
    // bank once.
    while (pool.Size() > 0) {
        const int i = random(0, pool.Size());
        CardLeftValue.push_back(pool.At(i));
        pool.EraseAt(i);
    }
    if (s.typeGenerationLevel == TypeGenerationMode::RANDOM && !CardLeftValue.empty())
        cards[size_t(boardCount)].SetCardValue(CardLeftValue[0]);
}

// ---- GetIndexSelectCardBank ----

int GetIndexSelectCardBank(const std::vector<TableCard>& cards, const std::vector<int>& CardLeftValue,
                           const GenerationSettings& s, int scriptedValue, const RandomInt& random,
                           std::string* error) {
    // Rolled before the rules are told apart, so each call uses one number from the source, even
    // in the first lesson; DealFromCards counts on one roll per draw.
    const int r = random(0, 100);
    if (s.IsFirstLesson()) {
        for (size_t i = 0; i < CardLeftValue.size(); ++i)
            if (CardLeftValue[i] == scriptedValue) return int(i);
        if (error) *error = "RIGHT CARD IN BOARD GAME";
        return 0;
    }
    if (r < s.chanceBank) {
        const int boardCount = int(cards.size()) - 2;
        // The first open board card with a neighbour in the bank decides, and the lowest bank
        // index wins: for an open 5 and bank ranks 9, 6, 4 the result is 1.
        for (int b = 0; b < boardCount; ++b) {
            if (!CheckCardClick(cards, b)) continue;
            const int rank = cards[size_t(b)].CardIndex;
            for (size_t i = 0; i < CardLeftValue.size(); ++i)
                if (IsNeighbourRank(CardIndexOf(CardLeftValue[i]), rank)) return int(i);
        }
    }
    // The front card is the default. An empty bank gives 0 too, so the index alone does not show
    // that a card is there.
    return 0;
}

}  // namespace rf
