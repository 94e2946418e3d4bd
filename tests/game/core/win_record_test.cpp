// A win is recorded whole when it happens: one store transaction (a process killed at any
// of its writes leaves all of it or none), the popup shows what was stored, and the level
// it opens can be touched at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "game/core/map_data.h"
#include "game/core/pref_keys.h"
#include "game/core/progress.h"
#include "game/dialogs/popup_controller.h"
#include "game/map/home_fixture.h"
#include "game/map/level_controller.h"
#include "game/map/map_box_controller.h"
#include "game/map/map_view.h"
#include "game/table/table_game.h"

namespace rf::test {
namespace {

// ---- one transaction ----

// Everything a win of level 5 in 100 s touches, as it reads from the store.
struct WinKeys {
    int status5 = 0, status6 = 0, stars5 = 0, best5 = 0, levelMax = 0, last = 0, save = 0;
    std::string userData;
    bool operator==(const WinKeys&) const = default;
};

WinKeys Read(eng::PrefsStore& store) {
    return {store.GetInt(keys::StatusLevel(5)),
            store.GetInt(keys::StatusLevel(6)),
            store.GetInt(keys::StarCountLevel(5)),
            store.GetInt(keys::BestTimeLevel(5)),
            store.GetInt(std::string(keys::LEVEL_MAX)),
            store.GetInt(std::string(keys::LAST_LEVEL_PLAY)),
            store.GetInt(keys::Save(0)),
            store.GetString(std::string(keys::USER_DATA))};
}

// A child that plays level 5 on the store at `path`, is killed at its `killAt`-th write once
// the last card is about to go (0: never), and otherwise exits when the win is shown.
// Returns how many writes the win made.
int WinInAChild(const std::string& path, int killAt) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFd[0]);
        eng::Platform platform;
        platform.SetAssetsDir(RF_ASSETS_DIR);
        platform.Seed(3);
        eng::PrefsStore store(path);
        eng::Audio audio(eng::MakeHeadlessAudioBackend());
        eng::Engine engine(platform, store, audio);
        GameStart start;
        start.level = 5;
        const GameHooks game = BuildGame(engine, start);
        for (int i = 0; i < 60 * 20 && game.context->table->isAnimDraw; ++i) engine.Frame(1.0 / 60);
        engine.Advance(0.5);
        int writes = 0;
        store.SetWriteObserver([&](std::string_view) {
            if (++writes == killAt) raise(SIGKILL);
        });
        game.context->table->Time(100);
        game.context->table->ShowWin();
        store.SetWriteObserver(nullptr);
        const ssize_t sent = write(pipeFd[1], &writes, sizeof writes);
        _exit(sent == sizeof writes ? 0 : 1);
    }
    close(pipeFd[1]);
    int writes = -1;
    if (read(pipeFd[0], &writes, sizeof writes) != sizeof writes) writes = -1;
    close(pipeFd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return writes;
}

TEST(WinRecordKill, AKillAtAnyWriteOfAWinLeavesAllOfItOrNone) {
    namespace fs = std::filesystem;
    const std::string path =
        (fs::temp_directory_path() / ("rf_win_kill_" + std::to_string(getpid()) + ".db")).string();
    auto fresh = [&] {
        for (const char* ext : {"", "-wal", "-shm"}) fs::remove(path + ext);
    };
    // Where the game stands just before the win, and where the whole win leaves it.
    fresh();
    const int writes = WinInAChild(path, 0);
    ASSERT_GT(writes, 0);
    WinKeys won;
    {
        eng::PrefsStore store(path);
        won = Read(store);
    }
    EXPECT_EQ(won.status5, 3);
    EXPECT_EQ(won.status6, 1);
    EXPECT_EQ(won.stars5, 3);
    EXPECT_EQ(won.best5, 100);
    EXPECT_EQ(won.levelMax, 6);
    EXPECT_EQ(won.last, 6) << "the next level is the one to play";
    EXPECT_EQ(won.save, 0);
    EXPECT_NE(won.userData.find("+1-3-8000+1-0-0"), std::string::npos) << won.userData;

    for (int killAt = 1; killAt <= writes; ++killAt) {
        fresh();
        EXPECT_EQ(WinInAChild(path, killAt), -1) << "the child died at write " << killAt;
        eng::PrefsStore store(path);
        const WinKeys after = Read(store);
        EXPECT_NE(after.status5, 3) << "killed at write " << killAt << " of " << writes
                                    << ": part of the win kept";
        EXPECT_EQ(after.best5, 0) << killAt;
        EXPECT_EQ(after.levelMax, 0) << killAt;
        EXPECT_EQ(after.last, 5) << killAt;
        EXPECT_EQ(after.userData.find("+1-3-"), std::string::npos) << killAt;
    }
    fresh();
}

// ---- what the popup shows ----

using WinScene = TableGame;

// With a time rate of 45 s the steps fall at 90 and 135 s; the popup's stars are the
// record's, on both sides of each step.
TEST_F(WinScene, ThePopupShowsTheStarsThatWereStoredWithAnyTimeRate) {
    struct Case {
        int seconds, stars;
    } cases[] = {{89, 3}, {90, 2}, {134, 2}, {135, 1}};
    for (const Case& c : cases) {
        prefs.DeleteAll();
        Boot(7);
        Ctx().progress.SetTimeRate(45);
        FinishDeal();
        Table().Time(c.seconds);
        Table().ShowWin();
        Progress stored(Ctx().prefs);
        stored.LoadUserData();
        const int storedStars = stored.GetMapData(7).Star;
        int shown = 0;
        for (auto* s : Ctx().winPopup->view->stars) shown += s->Sprite() == "icon/star" ? 1 : 0;
        EXPECT_EQ(storedStars, c.stars) << c.seconds << " s";
        EXPECT_EQ(shown, storedStars) << c.seconds << " s";
        EXPECT_EQ(Ctx().progress.LastWin()->score, ScoreWin(c.seconds, 45)) << c.seconds << " s";
        engine.reset();
    }
}

// ---- the level it opens ----

struct OpenedByAWin : HomeGame {
    void WinTheFirstLevel() {
        Tap(*View().playBtn.node);
        Advance(1);
        ASSERT_TRUE(TableUp());
        ASSERT_EQ(Table().LevelIndex(), 0);
        Table().ShowWin();
    }
    // Leaves the won level without Next: back closes the popup, back again goes home.
    void BackHome() {
        Key("back");
        Key("back");
    }
};

TEST_F(OpenedByAWin, TheNextLevelCanBeTouchedOnTheJourneyAtOnce) {
    BootHome();
    ASSERT_FALSE(Item(1).touchArea->RaycastTarget()) << "locked at the start";
    WinTheFirstLevel();
    EXPECT_TRUE(Item(1).touchArea->RaycastTarget()) << "opened by the win, behind the table";
    EXPECT_TRUE(Item(1).unlockedUI->ActiveSelf());
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 1) << "and it is the level to play";
    BackHome();
    ASSERT_TRUE(HomeUp());
    EXPECT_EQ(Home().PlayButtonText(), "Level 2");
    Advance(1.5);
    Tap(Item(1).GetNode());
    EXPECT_TRUE(Mark().isMove || Fader().Covering()) << "the touch is taken";
}

TEST_F(OpenedByAWin, TheNextLevelStartsFromTheMapBoxesAtOnce) {
    BootHome();
    WinTheFirstLevel();
    BackHome();
    ASSERT_TRUE(HomeUp());
    Tap(*View().mapBtn.node);
    Advance(0.6);
    LevelController& next = *Map().ShownBox()->CurrentLevelList[1];
    EXPECT_FALSE(next.IsLock);
    Tap(next.GetNode());
    Advance(1);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 1);
}

}  // namespace
}  // namespace rf::test
