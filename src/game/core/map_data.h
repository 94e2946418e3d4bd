// The progress records: one record per level, grouped by map, stored whole as the
// "USER_DATA" text and drawn by the map boxes screen. The service that keeps them (with the
// per-level keys the level slider draws) is Progress, in progress.h.
//
// Sections: level numbering | MapData | the USER_DATA text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// ---- level numbering ----
// Every screen counts 20 levels to a map, whatever the table was created with. Map numbers
// and positions within a map count from 1.
inline constexpr int kLevelsPerMap = 20;
constexpr int MapOfLevel(int level) {
    return level / kLevelsPerMap + 1;
}
constexpr int PositionInMap(int level) {
    return level % kLevelsPerMap + 1;
}

// Shape of a fresh progress table. LevelPerMap must equal kLevelsPerMap for every level to
// have a record; the defaults are the game's 5 maps of 20.
struct MapConfig {
    int MapNumber = 5;
    int LevelPerMap = 20;
    constexpr int LevelCount() const { return MapNumber * LevelPerMap; }
};

// ---- MapData ----
// One level's record. `open` is stored as an integer; only 0 locks.
struct MapData {
    MapData(int level, int open, int star, int score)
        : Level(level), Star(star), Score(score), IsLock(open == 0) {}

    int Level;  // position within its map, from 1
    int Star;   // 0..3
    int Score;  // of the last win; a very slow win scores 0 or below
    bool IsLock;

    bool operator==(const MapData&) const = default;
};

// Map number (from 1) -> that map's records in level order.
using MapTable = std::map<int, std::vector<MapData>>;

// ---- the USER_DATA text ----
// "*" starts a map, "+open-star-score" is a level: *+1-0-0+0-0-0*+0-0-0+0-0-0

// Only the very first level open.
std::string FreshUserData(const MapConfig& config);
// nullopt for any text outside the format: not starting with "*", a field that is not an
// integer, an entry without exactly three fields. A negative score ("+1-1--100") is read.
std::optional<MapTable> ParseUserData(std::string_view text);
std::string FormatUserData(const MapTable& table);

}  // namespace rf
