// Board choice and value generation of a deal; no scene, no window. Randomness and the
// preferences come in from the caller so tests and the lab can seed them.
//
// Sections: settings | preferences seam | SetSettingGeneration | ChooseGameBoard |
// FillListCard | LoadMapForLevels | OnInitNewCardValue | GetIndexSelectCardBank.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "game/table/card_rules.h"

namespace rf {

// Uniform integer in [min, maxExclusive).
using RandomInt = std::function<int(int min, int maxExclusive)>;

// ---- settings ----
enum class TypeGenerationMode : int { RANDOM = 0, MANUAL = 1 };

struct GenerationSettings {
    int indexGameBoard = 0;
    LevelsGeneration queueCards = LevelsGeneration::NOOB;  // kept; only its chance is used
    int chanceQueue = 100;                                  // percent: a board card seeds a run
    LevelsGeneration levelGenerateBank = LevelsGeneration::NOOB;
    int chanceBank = 100;                                   // percent: a draw picks a helpful card
    LevelsGeneration levelGenerateBoard = LevelsGeneration::NOOB;
    TypeGenerationMode typeGenerationLevel = TypeGenerationMode::RANDOM;

    bool IsFirstLesson() const { return typeGenerationLevel == TypeGenerationMode::MANUAL && indexGameBoard == 0; }
};

// ---- preferences seam ----
// The two int keys the board choice reads and writes; the game passes its Prefs through this.
class BoardPrefs {
public:
    virtual ~BoardPrefs() = default;
    virtual int GetInt(const std::string& key, int def) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
};

class MemoryBoardPrefs final : public BoardPrefs {
public:
    int GetInt(const std::string& key, int def) const override {
        const auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    void SetInt(const std::string& key, int value) override { values[key] = value; }
    std::map<std::string, int> values;
};

std::string LastGameBoardKey(int level);  // "last_game_board_" + level
inline constexpr const char* kLoadMapForLevelsKey = "load_map_for_levels";

// ---- SetSettingGeneration ----
// Difficulty by level index when the table is missing or the board is hand-made:
// 0..19 NOOB, 20..39 LOW, 40..59 MEDIUM, 60..79 HARD, 80.. MASTER.
LevelsGeneration FallbackDifficulty(int level);
// Fills `s` for `level`; typeGenerationLevel must already be set. A level no entry covers
// leaves `s` as the previous deal left it.
void SetSettingGeneration(GenerationSettings& s, int level, const ConfigGameBoard& config);

// The level whose board and settings a daily board deals when `levelToPlay` is the level to
// play: a lesson board hides the table's controls, so the two lessons play level index 2's.
int DailyBoardLevel(int levelToPlay);

// ---- ChooseGameBoard ----
// Picks the board of `level` and sets s.indexGameBoard. Hand-made: the board at position
// indexGameBoard. Generated: the position stored under LastGameBoardKey(level), else a random
// one, stored at once so the level keeps its layout. A stored board that did not load is
// stood in for by the next one of its group, a group with none by the nearest group (both
// unstored). Returns null when no such board loaded at all.
const BoardLayout* ChooseGameBoard(GenerationSettings& s, int level, const BoardLibrary& library,
                                   BoardPrefs& prefs, const RandomInt& random);

// ---- FillListCard ----
// The table's card list: the board cards in layout order, then the bank card, then the waste.
std::vector<TableCard> FillListCard(const BoardLayout& board);

// ---- LoadMapForLevels ----
// One-time pre-assignment of boards to levels 2..99 (the last level too: no level is left to
// a random board): consecutive levels of a group get consecutive boards, wrapping, and each
// new group starts at board 0. Runs only while
// kLoadMapForLevelsKey is 0 and both lists of `config` are non-empty; then sets the key to 1.
void LoadMapForLevels(const ConfigGameBoard& config, const std::array<int, kGroupCount>& boardsInGroup,
                      BoardPrefs& prefs);
std::array<int, kGroupCount> GroupSizes(const BoardLibrary& library);  // positions listed per group

// ---- OnInitNewCardValue ----
// Deals values: fixed ones on hand-made boards, seeded runs and random values elsewhere; the
// rest of the deck goes to the bank in random order. `cards` is a FillListCard list.
// Afterwards board plus bank hold each value at most once (exactly once on generated boards).
void OnInitNewCardValue(std::vector<TableCard>& cards, const GenerationSettings& s, const RandomInt& random,
                        std::vector<int>& CardLeftValue, std::vector<int>& CardRightValue);

// ---- GetIndexSelectCardBank ----
// Bank position of the next draw. First lesson: the scripted value (`scriptedValue`), or 0
// with `*error` = "RIGHT CARD IN BOARD GAME" when the bank lacks it. Otherwise, with chance
// chanceBank, the first bank card neighbouring an open board card (board cards in list order,
// bank from position 0); else 0. Always draws one random number first.
int GetIndexSelectCardBank(const std::vector<TableCard>& cards, const std::vector<int>& CardLeftValue,
                           const GenerationSettings& s, int scriptedValue, const RandomInt& random,
                           std::string* error = nullptr);

}  // namespace rf
