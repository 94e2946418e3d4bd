// Level progress, kept in two forms side by side in the preferences: the progress table (one
// record per level, grouped by map, stored whole as the "USER_DATA" text, drawn by the map
// boxes screen) and the per-level keys the level slider draws. No scene needed: the scene
// manager owns one MapProgress and its CreateNewDataUser, LoadUserData, SaveData, GetMapData
// and SavePoint forward here.
//
// Sections: level numbering | MapData | the USER_DATA text | MapProgress | per-level keys.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Prefs;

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

// ---- MapProgress ----
class MapProgress {
public:
    explicit MapProgress(Prefs& prefs, MapConfig config = {});

    // Stores a fresh text; the table in memory is left alone.
    void CreateNewDataUser();
    // Fills the table from the stored text. An unreadable text is replaced by a fresh one and
    // that is loaded; returns false then, so the caller can log the lost progress.
    bool LoadUserData();
    void SaveData();
    // The record of level index `level`, or a detached record (Level 999, open, 1 star,
    // score 1) that belongs to no map when the table has none.
    MapData GetMapData(int level) const;
    // After a win of level index `currentLevel` whose record (with its new Star and Score) is
    // `currentMapData`: puts it in the table, opens the next level (the next map's first at
    // the end of a map), saves the table and raises "LevelMax". Sets `currentMap` to the map
    // of the level won. Does nothing when the table has no such map (a short stored text).
    void SavePoint(int currentLevel, int& currentMap, const MapData& currentMapData);

    const MapTable& AllMapData() const { return allMapData_; }
    const MapConfig& Config() const { return config_; }

private:
    Prefs& prefs_;
    MapConfig config_;
    MapTable allMapData_;
};

// ---- per-level keys ----
// "status_level_" + n. Any value above NotOpened counts as opened.
enum class LevelStatus : int { NotOpened = 0, Opened = 1, MarkerOn = 2, Won = 3 };

// The slider's side of a win of level index `level` (the table's unlock, also the debug
// panel's): three stars and Won on it, whatever was scored, and the next level Opened when
// there is one.
void WriteLevelWon(Prefs& prefs, int level, const MapConfig& config = {});

}  // namespace rf
