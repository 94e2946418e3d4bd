// Board layouts: the designer's boards as data, their loader and the checks that keep them
// honest (covering lists agree with the geometry, boards fit the screen).
//
// Sections: geometry constants | layout types | geometry | loading and validation.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// ---- geometry constants (canvas units) ----
inline constexpr float kCardWidth = 100.0f;   // card size at scale 1
inline constexpr float kCardHeight = 140.0f;

struct BoardArea {
    const char* name;
    float width, height;
};
// Room left for the board above the bank row (portrait) or beside bank and waste (landscape).
inline constexpr BoardArea kPortraitBoardArea{"portrait", 760.0f, 780.0f};
inline constexpr BoardArea kLandscapeBoardArea{"landscape", 900.0f, 640.0f};
// Below this scale a card is narrower than ~64 units and its index stops reading on a phone.
inline constexpr float kMinReadableScale = 0.64f;
inline constexpr int kGroupCount = 5;          // NOOB .. MASTER
inline constexpr int kMinBoardsPerGroup = 8;
inline constexpr int kMaxBoardCards = 51;      // at least one card must stay for the bank

// ---- layout types ----
struct BoardCardLayout {
    float x = 0, y = 0;       // centre at scale 1, y up, board centre at (0, 0)
    float rotation = 0;       // degrees, counter-clockwise
    int layer = 0;
    int indexInLayer = 0;
    std::vector<int> CardRelated;  // board indices of the cards lying on this one
    int cardType = -1;             // fixed value of a hand-made board card, -1 elsewhere
    int cardSuit = -1;
    int FixedValue() const { return cardType < 0 || cardSuit < 0 ? -1 : cardType + cardSuit; }
};

struct BoardLayout {
    std::string name;
    std::string file;                    // label used in messages, e.g. "assets/boards/noob/x.json"
    bool handMade = false;
    int layerCount = 0;
    std::vector<BoardCardLayout> cards;  // layer by layer, each layer in layout order
    int scriptedDraw = -1;               // value of the scripted first draw (hand-made), -1 = none
    // Place in its list in index.json, which levels store; -1: its place in the loaded list.
    int position = -1;
};

// manualLevels[0] and [1] are the tutorial boards; randomLevels[g] is group g (NOOB = 0).
// Only boards that loaded are held; each keeps the position index.json gives it, so a board
// that fails to load leaves a gap instead of shifting the boards after it onto other levels.
struct BoardLibrary {
    std::vector<BoardLayout> manualLevels;
    std::array<std::vector<BoardLayout>, kGroupCount> randomLevels;
    std::array<int, kGroupCount> listed{};  // boards index.json lists per group, loaded or not
};

// ---- geometry ----
struct BoardBounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
};
BoardBounds BoundsOf(const BoardLayout& board);  // union of the (rotated) card rectangles
// Uniform scale that fits `bounds` into `area`, never above 1.
float FitScale(const BoardBounds& bounds, const BoardArea& area);
// True when the rectangles share area (touching edges do not count).
bool CardsOverlap(const BoardCardLayout& a, const BoardCardLayout& b);
// What CardRelated must be for each card: the cards of later layers overlapping it, ascending.
std::vector<std::vector<int>> CoveringFromGeometry(const BoardLayout& board);

// ---- loading and validation ----
// Every message reads "<file>: <field>: <problem>". A board with errors is not returned.
std::optional<BoardLayout> ParseBoardLayout(std::string_view text, const std::string& fileLabel,
                                            bool handMade, std::vector<std::string>& errors);
std::optional<BoardLayout> LoadBoardLayout(const std::string& path, const std::string& fileLabel,
                                           bool handMade, std::vector<std::string>& errors);

struct BoardLibraryLoad {
    BoardLibrary library;
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
};
// Reads <assetsDir>/boards/index.json and every board it lists, then the library rules:
// two hand-made boards (the first with its scripted draw), five groups of at least
// kMinBoardsPerGroup boards. Boards that load stay in the library even when others fail.
// Board paths are relative to the boards folder and may not leave it.
BoardLibraryLoad LoadBoardLibrary(const std::string& assetsDir);

}  // namespace rf
