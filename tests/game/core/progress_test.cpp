#include "game/core/progress.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/prefs.h"
#include "game/core/prefs.h"

namespace {

using rf::MapConfig;
using rf::MapData;
using rf::Prefs;
using rf::Progress;

struct Store {
    eng::PrefsStore store{":memory:"};
    Prefs prefs{store};

    std::string UserData() const { return store.GetString("USER_DATA"); }
    // A second reader of what was saved, as the next start would see it.
    Progress Reloaded(MapConfig config = {}) {
        Progress again(prefs, config);
        EXPECT_TRUE(again.LoadUserData());
        return again;
    }
};

// 5 maps of 20 where the score of level index i is i, so a lookup shows which record it hit.
std::string NumberedText() {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        if (i % 20 == 0) text += '*';
        text += "+1-0-" + std::to_string(i);
    }
    return text;
}

TEST(UserData, FreshTextOpensOnlyTheFirstLevel) {
    Store s;
    Progress progress(s.prefs, MapConfig{2, 3});
    progress.CreateNewDataUser();
    EXPECT_EQ(s.UserData(), "*+1-0-0+0-0-0+0-0-0*+0-0-0+0-0-0+0-0-0");
    EXPECT_TRUE(progress.AllMapData().empty()) << "creating does not touch the table in memory";

    ASSERT_TRUE(progress.LoadUserData());
    const rf::MapTable expected = {
        {1, {MapData(1, 1, 0, 0), MapData(2, 0, 0, 0), MapData(3, 0, 0, 0)}},
        {2, {MapData(1, 0, 0, 0), MapData(2, 0, 0, 0), MapData(3, 0, 0, 0)}},
    };
    EXPECT_EQ(progress.AllMapData(), expected);

    Progress game(s.prefs);
    game.CreateNewDataUser();
    ASSERT_TRUE(game.LoadUserData());
    ASSERT_EQ(game.AllMapData().size(), 5u);
    for (const auto& [number, records] : game.AllMapData()) EXPECT_EQ(records.size(), 20u) << number;
}

TEST(UserData, SavingRightAfterLoadingReproducesTheText) {
    const std::string texts[] = {
        rf::FreshUserData(MapConfig{}),
        NumberedText(),
        "*+1-3-6100+1-1--100+1-2-0+0-0-0*+0-0-0",  // a very slow win scores below 0
        "*+1-2-5",                                 // shorter than configured: kept as it is
        "*+1-0-0*",                                // a map with no level yet
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Store s;
        s.store.SetString("USER_DATA", text);
        Progress progress(s.prefs);
        ASSERT_TRUE(progress.LoadUserData());
        s.store.SetString("USER_DATA", "");
        progress.SaveData();
        EXPECT_EQ(s.UserData(), text);
    }
}

TEST(UserData, UnreadableTextFallsBackToAFreshOne) {
    const char* broken[] = {
        "",                    // present but empty
        "*+1-0-x",             // a field that is not an integer
        "*+1-0-0+0-0-0*+1-0",  // a missing field, after good maps
        "*+1-0-0-0",           // one field too many
        "*+1--0-0",            // an empty field
        "*+-1-0-0",            // a negative open flag leaves the first field empty
        "*+1-0-0+",            // an empty entry
        "*+1-0-1---5",         // a score of two signs
        "*+1-0-99999999999",   // out of range
        "*+ 1-0-0",            // spaces are not part of the format
        "+1-0-0",              // no map marker
        "junk*+1-0-0",         // text before the first map
        "*junk+1-0-0",         // text before the first level
        "*+1-0-0;*+0-0-0",
    };
    const MapConfig config{2, 3};
    const std::string fresh = rf::FreshUserData(config);
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        Store s;
        s.store.SetString("USER_DATA", text);
        Progress progress(s.prefs, config);
        EXPECT_FALSE(progress.LoadUserData());
        EXPECT_EQ(s.UserData(), fresh);
        EXPECT_EQ(progress.AllMapData(), rf::ParseUserData(fresh));
    }
    Store missing;
    Progress progress(missing.prefs, config);
    EXPECT_FALSE(progress.LoadUserData());
    EXPECT_EQ(missing.UserData(), fresh);
}

TEST(UserData, LookupCountsTwentyLevelsToAMap) {
    Store s;
    s.store.SetString("USER_DATA", NumberedText());
    Progress progress(s.prefs);
    ASSERT_TRUE(progress.LoadUserData());
    for (int level : {0, 19, 20, 45, 99}) {
        const MapData r = progress.GetMapData(level);
        EXPECT_EQ(r.Score, level) << level;
        EXPECT_EQ(r.Level, rf::PositionInMap(level)) << level;
    }
    for (int level : {-1, 100}) EXPECT_EQ(progress.GetMapData(level), MapData(999, 1, 1, 1)) << level;
}

// ---- SavePoint ----

struct WinCase {
    const char* name;
    int level;
    int opened;  // level index the win opens, -1 for none
};

TEST(SavePoint, RecordsTheWinAndOpensTheNextLevel) {
    const WinCase cases[] = {
        {"first level", 0, 1},
        {"mid map", 5, 6},
        {"last of a map opens the next map's first", 19, 20},
        {"first of a map", 20, 21},
        {"a later map", 45, 46},
        {"last level opens nothing", 99, -1},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        Progress progress(s.prefs);
        progress.CreateNewDataUser();
        ASSERT_TRUE(progress.LoadUserData());

        MapData won = progress.GetMapData(c.level);  // as the table does, then scores it
        won.Star = 2;
        won.Score = 777;
        progress.SavePoint(c.level, won);

        const Progress saved = s.Reloaded();
        const MapData record = saved.GetMapData(c.level);
        EXPECT_EQ(record.Star, 2);
        EXPECT_EQ(record.Score, 777);
        EXPECT_FALSE(record.IsLock) << "a won level is open";
        std::set<int> open;
        for (int i = 0; i < 100; ++i) {
            if (!saved.GetMapData(i).IsLock) open.insert(i);
        }
        std::set<int> expected = {0, c.level};
        if (c.opened >= 0) expected.insert(c.opened);
        EXPECT_EQ(open, expected);
        EXPECT_EQ(s.store.GetInt("LevelMax"), std::min(c.level + 1, 99));
    }
}

TEST(SavePoint, AReplayReplacesStarsAndScore) {
    Store s;
    Progress progress(s.prefs);
    progress.CreateNewDataUser();
    ASSERT_TRUE(progress.LoadUserData());
    for (const auto& [star, score] : {std::pair{3, 6100}, {1, -100}}) {
        MapData won = progress.GetMapData(3);
        won.Star = star;
        won.Score = score;
        progress.SavePoint(3, won);
    }
    const MapData record = s.Reloaded().GetMapData(3);
    EXPECT_EQ(record.Star, 1);
    EXPECT_EQ(record.Score, -100);
}

TEST(SavePoint, LevelMaxIsOnlyRaised) {
    Store s;
    Progress progress(s.prefs);
    progress.CreateNewDataUser();
    ASSERT_TRUE(progress.LoadUserData());
    for (const auto& [level, levelMax] : {std::pair{60, 61}, {3, 61}, {61, 62}, {0, 62}}) {
        progress.SavePoint(level, progress.GetMapData(level));
        EXPECT_EQ(s.store.GetInt("LevelMax"), levelMax) << "after level " << level;
    }
}

TEST(SavePoint, AShortStoredTableIsNotExtended) {
    Store s;
    s.store.SetString("USER_DATA", "*+1-0-0+0-0-0");
    Progress progress(s.prefs);
    ASSERT_TRUE(progress.LoadUserData());

    MapData won = progress.GetMapData(1);  // last record, and no map after it
    won.Star = 3;
    progress.SavePoint(1, won);
    EXPECT_EQ(s.UserData(), "*+1-0-0+1-3-0");
    EXPECT_EQ(s.store.GetInt("LevelMax"), 2);

    // A level past the stored maps has only the detached record; its win changes nothing.
    EXPECT_EQ(progress.GetMapData(25), MapData(999, 1, 1, 1));
    progress.SavePoint(25, progress.GetMapData(25));
    EXPECT_EQ(s.UserData(), "*+1-0-0+1-3-0");
    EXPECT_EQ(s.store.GetInt("LevelMax"), 2);
}

// ---- per-level keys ----

TEST(LevelKeys, AWinMarksTheLevelAndOpensTheNext) {
    for (int level : {0, 12, 98, 99}) {
        SCOPED_TRACE(level);
        Store s;
        Progress(s.prefs).UnlockLevel(level);
        const std::string next = "status_level_" + std::to_string(level + 1);
        EXPECT_EQ(s.store.GetInt("star_count_level_" + std::to_string(level), -1), 3);
        EXPECT_EQ(s.store.GetInt("status_level_" + std::to_string(level), -1), 3);
        if (level < 99) {
            EXPECT_EQ(s.store.GetInt(next, -1), 1);
        } else {
            EXPECT_FALSE(s.store.HasKey(next)) << "there is no level after the last";
        }
    }
}

}  // namespace
