// The game started on damaged content files: it logs what is wrong and plays on.
#include <filesystem>
#include <fstream>

#include "game/game_fixture.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

// The shipped assets, linked file by file into a folder of the test's own, where single files
// may be replaced.
struct DamagedAssets : GameTest {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rf_damaged_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(RF_ASSETS_DIR)) fs::create_symlink(e.path(), dir / e.path().filename());
    }
    void TearDown() override {
        GameTest::TearDown();
        fs::remove_all(dir);
    }
    void Replace(const std::string& name, const std::string& text) {
        fs::remove(dir / name);
        std::ofstream(dir / name) << text;
    }
    void BootOn(int level) {
        platform.SetAssetsDir(dir.string());
        platform.SetScreenSize(800, 1280);
        engine = std::make_unique<eng::Engine>(platform, prefs, audio);
        GameStart start;
        start.level = level;
        hooks = BuildGame(*engine, start);
        engine->Frame(0);
    }
    int LogCount(const std::string& part) {
        int n = 0;
        for (const auto& line : platform.TakeLog()) n += line.find(part) != std::string::npos;
        return n;
    }
};

// A number past a double's range once ended the game at start; now the table falls back to
// the difficulty by level, says so once, and deals.
TEST_F(DamagedAssets, AnUnreadableDifficultyTableIsLoggedOnceAndTheTableStillDeals) {
    Replace("ConfigGameBoard.json", R"({"levelsSetting": [], "complexitySetting": [{"chanceBank": 5e680}]})");
    BootOn(12);
    for (int i = 0; i < 60 * 5; ++i) engine->Frame(1.0 / 60);
    EXPECT_GT(State().BoardCount(), 0);
    EXPECT_EQ(Table().state.Settings().levelGenerateBoard, LevelsGeneration::NOOB);
    EXPECT_EQ(LogCount("assets/ConfigGameBoard.json: complexitySetting[0].chanceBank: invalid JSON: number out of range"), 1);
    Table().ShowPlayGame(false, true);  // the next deal reads no file
    engine->Frame(1.0 / 60);
    EXPECT_EQ(LogCount("ConfigGameBoard.json"), 0);
}

// Every MEDIUM board damaged: the start names the group and its levels are dealt on a
// neighbouring group's board instead of an empty table.
TEST_F(DamagedAssets, AGroupWithNoLoadableBoardIsReportedAndBorrowsBoards) {
    fs::remove(dir / "boards");
    fs::create_directories(dir / "boards" / "medium");
    for (const auto& e : fs::directory_iterator(fs::path(RF_ASSETS_DIR) / "boards"))
        if (e.path().filename() != "medium") fs::create_symlink(e.path(), dir / "boards" / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(RF_ASSETS_DIR) / "boards" / "medium"))
        std::ofstream(dir / "boards" / "medium" / e.path().filename()) << "{}";
    const ConfigGameBoard config = LoadConfigGameBoard(RF_ASSETS_DIR).config;
    int level = -1;
    for (const auto& e : config.levelsSetting)
        if (level < 0 && e.leevelGameBoard == LevelsGeneration::MEDIUM) level = e.rangeMinLevel;
    ASSERT_GE(level, 2);
    BootOn(level);
    EXPECT_EQ(LogCount("randomLevels[2].boards: no board of MEDIUM loads"), 1);
    for (int i = 0; i < 60 * 5; ++i) engine->Frame(1.0 / 60);
    EXPECT_EQ(Table().state.Settings().levelGenerateBoard, LevelsGeneration::MEDIUM);
    EXPECT_GT(State().BoardCount(), 0);
}

}  // namespace
}  // namespace rf::test
