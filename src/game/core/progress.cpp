// Sections: scoring -> start-up -> the level to play -> records -> per-level keys -> a win
// -> top times.
#include "game/core/progress.h"

#include <algorithm>

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"

namespace rf {

// ---------------------------------------------------------------- scoring

WinScore ScoreWin(int t, int T) {
    // Both limits are strict. With T = 10, 12 s gives 3 stars and 1800, 20 s gives 2 stars and
    // 1500, 30 s gives 1 star and 170.
    if (t < 2 * T) return {3, (3 * T - t) * 100};
    if (t < 3 * T) return {2, (5 * T - t) * 50};
    return {1, 20 * T - t};
}

Progress::Progress(Prefs& prefs, MapConfig config) : prefs_(prefs), config_(config) {}

// ---------------------------------------------------------------- start-up

void Progress::CreateNewDataUser() {
    prefs_.SetString(keys::USER_DATA, FreshUserData(config_));
}

bool Progress::LoadUserData() {
    if (auto table = ParseUserData(prefs_.GetString(keys::USER_DATA))) {
        allMapData_ = std::move(*table);
        return true;
    }
    CreateNewDataUser();
    // Parses the same fresh text that was just stored, so memory and store agree. If even that
    // failed to parse, the table would be empty and GetMapData would return its detached record.
    allMapData_ = ParseUserData(FreshUserData(config_)).value_or(MapTable{});
    return false;
}

void Progress::SaveData() {
    prefs_.SetString(keys::USER_DATA, FormatUserData(allMapData_));
}

// ---------------------------------------------------------------- the level to play

void Progress::SetCurrentLevel(int level) {
    // Compared before the overwrite. The level is stored even when unchanged, because
    // RestoreCurrentLevel sets it in memory only; listeners hear only of a real change, after the
    // store has it.
    const bool changed = level != currentLevel_;
    currentLevel_ = level;
    prefs_.lastLevelPlay(level);
    if (changed) CurrentChanged();
}

void Progress::AddCurrentLevelListener(std::function<void(int)> fn, eng::Owner owner) {
    currentListeners_.push_back({std::move(fn), std::move(owner)});
}

void Progress::CurrentChanged() {
    std::erase_if(currentListeners_, [](const Listener& l) { return !l.owner.Alive(); });
    // Iterates over a copy because a callback may register another listener and reallocate the
    // vector. Owners are tested again in the loop, since an earlier callback may have ended a
    // later one.
    const auto listeners = currentListeners_;
    for (const Listener& l : listeners)
        if (l.owner.Alive()) l.fn(currentLevel_);
}

// ---------------------------------------------------------------- records

MapData Progress::GetMapData(int level) const {
    const int wanted = level + 1;
    int k = 0;
    for (const auto& [number, records] : allMapData_) {
        for (const MapData& r : records) {
            // A record's Level restarts in each map, so the maps already passed are added back. If
            // a map held 20 levels, index 22 would look for 23 and find Level 3 in the second map
            // (k = 1).
            if (r.Level + kLevelsPerMap * k == wanted) return r;
        }
        ++k;
    }
    return MapData(999, 1, 1, 1);
}

void Progress::SavePoint(int level, const MapData& won) {
    Batch batch;
    SavePoint(level, won, batch);
    Commit(batch);
}

// Changes the table in memory at once but only queues the stored values, so the caller must commit
// the batch or the two drift apart.
void Progress::SavePoint(int level, const MapData& won, Batch& batch) {
    if (level < 0) return;
    // Clamped to the last index: with 100 levels, winning index 99 gives 99, not 100.
    const int next = std::min(level + 1, config_.LevelCount() - 1);
    // The map comes from the level won, never from a map number kept on the side: one that
    // lagged (0 after a restart) once lost such wins.
    const auto map = allMapData_.find(MapOfLevel(level));
    if (map == allMapData_.end()) return;  // a short stored table is not extended
    {
        std::vector<MapData>& records = map->second;
        // Matches on the number within the map. The detached record's 999 is meant to match
        // nothing, which leaves the records as they were.
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const MapData& r) { return r.Level == won.Level; });
        if (it != records.end()) {
            *it = won;
            // A level won is open, also when earlier wins never reached the table to open it.
            it->IsLock = false;
            // Opens the following record, or the first one of the next map when this was the map's
            // last. After the final map there is nothing to open.
            if (std::next(it) != records.end()) {
                std::next(it)->IsLock = false;
            } else if (const auto after = allMapData_.find(map->first + 1);
                       after != allMapData_.end() && !after->second.empty()) {
                after->second.front().IsLock = false;
            }
        }
        batch.texts.emplace_back(keys::USER_DATA, FormatUserData(allMapData_));
    }
    // Only ever raised: replaying index 3 with 10 stored gives next = 4 and queues nothing.
    if (prefs_.GetInt(keys::LEVEL_MAX) < next) batch.ints.emplace_back(keys::LEVEL_MAX, next);
}

void Progress::Commit(const Batch& batch) {
    // A negative level leaves the batch empty, and then no transaction is started.
    if (batch.texts.empty() && batch.ints.empty()) return;
    prefs_.SetMany(batch.texts, batch.ints);
}

// ---------------------------------------------------------------- per-level keys

int Progress::Status(int level) const {
    // The explicit 0 makes a missing status read as NotOpened, whatever default the table's row
    // holds.
    return prefs_.GetInt(keys::StatusLevel(level), 0);
}

void Progress::SetStatus(int level, LevelStatus status) {
    prefs_.SetInt(keys::StatusLevel(level), int(status));
    Changed(level);
}

void Progress::AddLevelListener(std::function<void(int)> fn, eng::Owner owner) {
    listeners_.push_back({std::move(fn), std::move(owner)});
}

void Progress::Changed(int level) {
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    const auto listeners = listeners_;  // a listener may add another
    for (const Listener& l : listeners)
        if (l.owner.Alive()) l.fn(level);
}

int Progress::Stars(int level, int missing) const {
    return prefs_.GetInt(keys::StarCountLevel(level), missing);
}

int Progress::BestTime(int level) const {
    return prefs_.GetInt(keys::BestTimeLevel(level));
}

void Progress::UnlockLevel(int level) {
    Batch batch;
    UnlockLevel(level, batch);
    // Committed before the listeners run, so they read the new stars and status from the store.
    Commit(batch);
    Changed(level);
    Changed(level + 1);
}

void Progress::UnlockLevel(int level, Batch& batch) const {
    batch.ints.emplace_back(keys::StarCountLevel(level), 3);
    batch.ints.emplace_back(keys::StatusLevel(level), int(LevelStatus::Won));
    if (level + 1 < config_.LevelCount())
        batch.ints.emplace_back(keys::StatusLevel(level + 1), int(LevelStatus::Opened));
}

// ---------------------------------------------------------------- a win

WinRecord Progress::JudgeWin(int level, int seconds) const {
    WinRecord win;
    win.level = level;
    win.seconds = seconds;
    win.score = Score(seconds);
    win.nextLevel = level + 1 < config_.LevelCount() ? level + 1 : -1;
    const int best = BestTime(level);
    // A stored 0 means no win yet, so any time beats it. Against a best of 80, 79 is new and 80 is
    // not.
    win.newBest = best == 0 || seconds < best;
    win.bestTime = win.newBest ? seconds : best;
    return win;
}

const WinRecord& Progress::RecordWin(int level, int seconds, const WinOptions& options) {
    // Must come before the commit: once the new time is stored, it would no longer count as a new
    // best.
    const WinRecord win = JudgeWin(level, seconds);

    Batch batch;
    batch.ints.emplace_back(keys::Save(options.saveSlot), 0);
    UnlockLevel(level, batch);
    if (win.newBest) batch.ints.emplace_back(keys::BestTimeLevel(level), seconds);
    // Starts from a copy of the existing record so that its other fields survive; only stars and
    // score are replaced.
    MapData record = GetMapData(level);
    record.Star = win.score.stars;
    record.Score = win.score.score;
    SavePoint(level, record, batch);
    const bool advance = options.advance && win.nextLevel >= 0;
    if (advance) {
        // Set directly instead of through SetCurrentLevel, which would write the key on its own
        // and call listeners before the win is stored.
        currentLevel_ = win.nextLevel;
        batch.ints.emplace_back(keys::LAST_LEVEL_PLAY, win.nextLevel);
    }
    for (const auto& kv : options.alsoStore) batch.ints.push_back(kv);
    Commit(batch);
    // Kept before any listener runs, so a callback can already read LastWin. The returned
    // reference points at this member, and the next recorded win overwrites it.
    lastWin_ = win;
    Changed(level);
    if (win.nextLevel >= 0) Changed(win.nextLevel);
    if (advance) CurrentChanged();
    return *lastWin_;
}

WinRecord Progress::WinShown(int level, int seconds) {
    // Both level and time must match; then nothing is judged or written again, and newBest keeps
    // the value it had when the win was recorded.
    if (lastWin_ && lastWin_->level == level && lastWin_->seconds == seconds) return *lastWin_;
    const WinRecord win = JudgeWin(level, seconds);
    if (win.newBest) prefs_.SetInt(keys::BestTimeLevel(level), seconds);
    // Only a level still NotOpened is touched, so a higher status is not lowered.
    if (win.nextLevel >= 0 && Status(win.nextLevel) == int(LevelStatus::NotOpened))
        SetStatus(win.nextLevel, LevelStatus::Opened);
    return win;
}

// ---------------------------------------------------------------- top times

void Progress::SaveTopScore(int time) {
    const std::string t1 = keys::TopScore(1), t2 = keys::TopScore(2), t3 = keys::TopScore(3);
    // The first key stands for all four, which are seeded together in one transaction.
    if (!prefs_.HasKey(t1)) {
        prefs_.SetMany({}, {{t1, 10000}, {t2, 10000}, {t3, 10000}, {std::string(keys::BEST_SCORE), 0}});
        return;
    }
    // All three are read before any write, because the shifts below reuse the old values.
    const int top1 = prefs_.GetInt(t1), top2 = prefs_.GetInt(t2), top3 = prefs_.GetInt(t3);
    // Slower entries move down a place. From 50, 60, 70 a time of 40 gives 40, 50, 60, and an
    // equal 50 goes second: 50, 50, 60. The best score follows first place only, at the current
    // time rate.
    if (time < top1) {
        prefs_.SetMany(
            {}, {{t3, top2}, {t2, top1}, {t1, time}, {std::string(keys::BEST_SCORE), Score(time).score}});
    } else if (time < top2) {
        prefs_.SetMany({}, {{t3, top2}, {t2, time}});
    } else if (time < top3) {
        prefs_.SetInt(t3, time);
    }
}

std::vector<int> Progress::GetTopScore() const {
    std::vector<int> tops;
    // Fastest first, as SaveTopScore keeps the places in order.
    for (int k = 1; k <= 3; ++k) tops.push_back(prefs_.GetInt(keys::TopScore(k)));
    return tops;
}

int Progress::GetBestTime() const {
    return prefs_.GetInt(keys::TopScore(1));
}

int Progress::GetBestScore() const {
    return prefs_.GetInt(keys::BEST_SCORE);
}

}  // namespace rf
