// The player's progress, owned here and nowhere else: the level to play (and so its map),
// the progress records stored as "USER_DATA", the per-level keys the journey draws
// ("status_level_", "star_count_level_", best times), "LevelMax", "last_level_play" and the
// top times. It holds the one score formula and the one time rate the table, the win popup
// and the map use. A win is recorded whole, in one store transaction, when it happens:
// the marker's walk and the popup only show it.
//
// Sections: scoring | the record of a win | Progress (start-up | the level to play |
// records | per-level keys | a win | top times).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "game/core/game_data.h"
#include "game/core/map_data.h"

namespace rf {

class Prefs;

// ---- scoring ----
// Stars and score of a win in `seconds`, with `timeRate` seconds per step: under two steps
// 3 stars and (3T - t) x 100, under three 2 stars and (5T - t) x 50, else 1 star and 20T - t
// (below zero after twenty steps).
struct WinScore {
    int stars = 1;
    int score = 0;
    bool operator==(const WinScore&) const = default;
};
WinScore ScoreWin(int seconds, int timeRate = GameData::TIMERATE);

// "status_level_" + n. Any value above NotOpened counts as opened.
enum class LevelStatus : int { NotOpened = 0, Opened = 1, MarkerOn = 2, Won = 3 };

// ---- the record of a win ----
struct WinRecord {
    int level = -1;  // level index won
    int seconds = 0;
    WinScore score;        // what the progress record got, from the time
    int bestTime = 0;      // the level's best winning time, this win counted
    bool newBest = false;  // this win set it (an equal time does not)
    int nextLevel = -1;    // the level the win opened; -1 after the last level
    bool operator==(const WinRecord&) const = default;
};

struct WinOptions {
    int saveSlot = 0;     // "SAVE" + slot is cleared with the win: a won game is never resumed
    bool advance = true;  // the next level becomes the one to play (the level map's wins)
    // Other keys the win earns (the chest key), kept in the same transaction.
    std::vector<std::pair<std::string, int>> alsoStore;
};

class Progress {
public:
    explicit Progress(Prefs& prefs, MapConfig config = {});

    const MapConfig& Config() const { return config_; }
    int LevelCount() const { return config_.LevelCount(); }

    // ---- start-up (the scene manager's creation phase)
    // Stores a fresh "USER_DATA"; the records in memory are left alone.
    void CreateNewDataUser();
    // Fills the records from "USER_DATA". An unreadable text is replaced by a fresh one and
    // that is loaded; returns false then, so the caller can log the lost progress.
    bool LoadUserData();
    void SaveData();

    // ---- the level to play (index from 0; the player reads index + 1)
    int CurrentLevel() const { return currentLevel_; }
    int CurrentMap() const { return MapOfLevel(currentLevel_); }  // from 1
    MapData CurrentMapData() const { return GetMapData(currentLevel_); }
    // The player chose `level` (the journey, the map boxes, the table entered): kept and
    // stored as "last_level_play".
    void SetCurrentLevel(int level);
    // Told the new level to play whenever it changes (a choice, a win). Dropped with `owner`.
    void AddCurrentLevelListener(std::function<void(int level)> fn, eng::Owner owner);
    // At start-up, from what was stored: kept in memory only.
    void RestoreCurrentLevel(int level) { currentLevel_ = level; }

    // ---- records
    // The record of level index `level`, or a detached record (Level 999, open, 1 star,
    // score 1) that belongs to no map when the table has none.
    MapData GetMapData(int level) const;
    const MapTable& AllMapData() const { return allMapData_; }
    // After a win of level index `level` whose record (with its new Star and Score) is `won`:
    // puts it in the table, opens the next level (the next map's first at the end of a map),
    // saves the table and raises "LevelMax". Does nothing to the table when it has no map
    // for the level (a short stored text), but still raises "LevelMax".
    void SavePoint(int level, const MapData& won);

    // ---- per-level keys
    int Status(int level) const;  // "status_level_", 0 when missing
    bool IsOpened(int level) const { return Status(level) > int(LevelStatus::NotOpened); }
    void SetStatus(int level, LevelStatus status);
    int Stars(int level, int missing = 0) const;  // "star_count_level_" as the journey draws it
    int BestTime(int level) const;                // seconds, 0 when the level was never won
    // The journey's side of a win (also the development panel's): three stars and Won on
    // `level`, whatever was scored, and the next level Opened when there is one.
    void UnlockLevel(int level);
    // Told the level index whenever its status or stars change, so what draws the level
    // follows at once. Dropped with `owner`.
    void AddLevelListener(std::function<void(int level)> fn, eng::Owner owner);

    // ---- a win
    int TimeRate() const { return timeRate_; }
    void SetTimeRate(int seconds) { timeRate_ = seconds > 0 ? seconds : GameData::TIMERATE; }
    WinScore Score(int seconds) const { return ScoreWin(seconds, timeRate_); }
    // Records a win of `level` in `seconds`: stars, score and unlock in the records, the
    // per-level keys, the best time, "LevelMax", the saved-game flag and, with `advance`,
    // the next level as the one to play. All of it in one store transaction, so a process
    // killed meanwhile leaves the whole win or none of it.
    const WinRecord& RecordWin(int level, int seconds, const WinOptions& options = {});
    // The last win recorded in this run.
    const std::optional<WinRecord>& LastWin() const { return lastWin_; }
    // What a win popup shows for `level` in `seconds`: the recorded win when it is that one;
    // otherwise (a popup shown without a win) the score by this time rate and the best-time
    // rule applied on the spot.
    WinRecord WinShown(int level, int seconds);

    // ---- top times ("TOP_SCORE1".."3", "BEST_SCORE")
    void SaveTopScore(int time);
    std::vector<int> GetTopScore() const;
    int GetBestTime() const;
    int GetBestScore() const;

private:
    struct Batch {
        std::vector<std::pair<std::string, std::string>> texts;
        std::vector<std::pair<std::string, int>> ints;
    };
    void SavePoint(int level, const MapData& won, Batch& batch);
    void UnlockLevel(int level, Batch& batch) const;
    // A win of `level` in `seconds` judged against what is stored, before anything is written.
    WinRecord JudgeWin(int level, int seconds) const;
    void Commit(const Batch& batch);
    void Changed(int level);
    void CurrentChanged();

    Prefs& prefs_;
    MapConfig config_;
    MapTable allMapData_;
    int currentLevel_ = 0;
    int timeRate_ = GameData::TIMERATE;
    std::optional<WinRecord> lastWin_;
    struct Listener {
        std::function<void(int)> fn;
        eng::Owner owner;
    };
    std::vector<Listener> listeners_, currentListeners_;
};

}  // namespace rf
