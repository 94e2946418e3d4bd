/*
 * Checks the board files and the level configuration in two ways: the shipped assets must load
 * without errors and meet the layout rules, and broken input must give errors that name the file
 * and the field. The shipped boards are loaded once and shared by the tests that read them. Broken
 * input goes in either as JSON text passed straight to the parsers or as files written to a
 * temporary assets folder, which the library loader then reads. Loading goes on past a bad board,
 * so several tests look for a message anywhere in the error list instead of at a fixed place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/board_layout.h"
#include "content/config_game_board.h"

namespace rf {
namespace {

const BoardLibraryLoad& Shipped() {
    // The static is filled on the first call, so the boards are read from disk once per run.
    // Callers get a const reference that stays valid until the program ends, so they may keep
    // pointers into it.
    static const BoardLibraryLoad lib = LoadBoardLibrary(RF_ASSETS_DIR);
    return lib;
}

TEST(ShippedBoards, LoadCleanlyInFiveGroupsOfEightOrMore) {
    const auto& lib = Shipped();
    // ADD_FAILURE does not stop the test, so one run lists every loading error.
    for (const auto& e : lib.errors) ADD_FAILURE() << e;
    // This has to be fatal, because the next line indexes the first entry.
    ASSERT_EQ(lib.library.manualLevels.size(), 2u);
    EXPECT_GE(lib.library.manualLevels[0].scriptedDraw, 0);
    // Starting at 0 makes the strict comparison below fail for a first group without cards, and
    // from then on each group must average more cards than the one before it.
    double previousAverage = 0;
    for (const auto& group : lib.library.randomLevels) {
        EXPECT_GE(group.size(), size_t(kMinBoardsPerGroup));
        double cards = 0;
        for (const auto& b : group) cards += double(b.cards.size());
        // An empty group counts as 0 rather than dividing by zero, and then fails the growth check
        // too.
        const double average = group.empty() ? 0 : cards / double(group.size());
        EXPECT_GT(average, previousAverage) << "groups grow from easy to hard";
        previousAverage = average;
    }
}

TEST(ShippedBoards, CoveringAgreesWithGeometryAndEveryBoardFitsBothOrientations) {
    // The pointers refer to boards inside the static library, so they outlive this loop and
    // nothing is copied.
    std::vector<const BoardLayout*> all;
    for (const auto& b : Shipped().library.manualLevels) all.push_back(&b);
    for (const auto& g : Shipped().library.randomLevels)
        for (const auto& b : g) all.push_back(&b);
    // 42 is the two tutorial boards plus five groups of at least eight: 2 + 5 * 8. It also keeps
    // the checks below from passing on an empty list.
    ASSERT_GE(all.size(), 42u);
    for (const BoardLayout* b : all) {
        // Works out from the card positions which cards cover each one, giving one list of card
        // indices per card, to compare with the lists written in the file.
        const auto geometry = CoveringFromGeometry(*b);
        for (size_t i = 0; i < b->cards.size(); ++i) {
            // A copy, because the shipped library is const and the file may list covering cards in
            // any order, while the computed list is compared in ascending order.
            auto listed = b->cards[i].CardRelated;
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, geometry[i]) << b->file << " card " << i;
        }
        const BoardBounds bounds = BoundsOf(*b);
        EXPECT_GE(FitScale(bounds, kPortraitBoardArea), kMinReadableScale) << b->file;
        EXPECT_GE(FitScale(bounds, kLandscapeBoardArea), kMinReadableScale) << b->file;
    }
}

TEST(Geometry, OverlapNeedsSharedAreaAndFollowsRotation) {
    // Builds a card from its position and tilt alone; the other fields keep their defaults.
    auto at = [](float x, float y, float rot = 0) {
        BoardCardLayout c;
        c.x = x;
        c.y = y;
        c.rotation = rot;
        return c;
    };
    // Cards are 100 x 140 units, so an offset of 52, 75 leaves a shared area of 48 x 65.
    EXPECT_TRUE(CardsOverlap(at(0, 0), at(52, 75)));
    EXPECT_FALSE(CardsOverlap(at(0, 0), at(100, 0))) << "edges touching";
    EXPECT_FALSE(CardsOverlap(at(0, 0), at(0, 140)));
    EXPECT_FALSE(CardsOverlap(at(0, 0), at(110, 0)));
    // Tilted 30 degrees about its middle, a card reaches 50 * cos 30 + 70 * sin 30, about 78 units
    // sideways instead of 50. At 110 apart that passes the flat card's edge (110 - 78 = 32, less
    // than 50); at 180 it does not (102).
    EXPECT_TRUE(CardsOverlap(at(0, 0), at(110, 0, 30))) << "a tilted card reaches further";
    EXPECT_FALSE(CardsOverlap(at(0, 0), at(180, 0, 30)));
}

// One rejected board: handMade is passed on to the parser, since fixed card values are required on
// hand-made boards and refused on others, and what labels the case when it fails.
struct BadBoard {
    const char* what;
    const char* json;
    bool handMade;
    const char* expected;  // substring of one of the errors
};

// The smallest valid covered board, without its outer braces, so users must wrap it. Card indices
// run on across the layers, so the 1 in CardRelated means the only card of the second layer, which
// overlaps card 0 by 48 x 65.
constexpr const char* kTwo = R"("layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": [1]}]},
                                            {"cards": [{"x": 52, "y": 75, "CardRelated": []}]}])";

TEST(BoardValidation, ProblemsNameTheFileAndTheField) {
    const std::string ok = std::string("{") + kTwo + "}";
    std::vector<std::string> errors;
    // Shows that the base board is accepted, so the rejections below come from what each case
    // changes. The message is evaluated only on failure, so front() is not called on the empty
    // list of a success.
    ASSERT_TRUE(ParseBoardLayout(ok, "b.json", false, errors)) << errors.front();

    // Positions are chosen to bring out the rule in question. In "too wide", cards at -700 and 700
    // span 1400 plus one card width, 1500. In "value twice", the cards stand 200 apart, so they do
    // not overlap as well. In "covered by an earlier layer", the cards do overlap, so only the
    // layer order is wrong.
    const BadBoard cases[] = {
        {"broken JSON", R"({"layers": [)", false, "b.json: layers[0]: invalid JSON: syntax error"},
        {"no layers", R"({"name": "x"})", false, "b.json: layers: missing"},
        {"missing x", R"({"layers": [{"cards": [{"y": 0, "CardRelated": []}]}]})", false, "b.json: layers[0].cards[0].x: missing"},
        {"typo", R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": [], "rotaton": 5}]}]})", false,
         "b.json: layers[0].cards[0].rotaton: unknown field"},
        {"index out of range",
         R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": []}]}, {"cards": [{"x": 0, "y": 0, "CardRelated": [57]}]}]})", false,
         "b.json: layers[1].cards[0].CardRelated[0]: index 57 out of range"},
        {"covered by an earlier layer",
         R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": []}]}, {"cards": [{"x": 0, "y": 50, "CardRelated": [0]}]}]})", false,
         "layers[1].cards[0].CardRelated[0]: card 0 (layers[0].cards[0]) is not in a later layer"},
        {"listed but apart",
         R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": [1]}]}, {"cards": [{"x": 300, "y": 0, "CardRelated": []}]}]})", false,
         "layers[0].cards[0].CardRelated[0]: card 1 (layers[1].cards[0]) does not overlap it"},
        {"overlap not listed",
         R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": []}]}, {"cards": [{"x": 52, "y": 75, "CardRelated": []}]}]})", false,
         "layers[0].cards[0].CardRelated: misses card 1 (layers[1].cards[0])"},
        {"overlap inside a layer",
         R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": []}, {"x": 50, "y": 0, "CardRelated": []}]}]})", false,
         "layers[0].cards[1]: overlaps layers[0].cards[0] of the same layer"},
        {"too wide",
         R"({"layers": [{"cards": [{"x": -700, "y": 0, "CardRelated": []}, {"x": 700, "y": 0, "CardRelated": []}]}]})", false,
         "b.json: layers: the board is 1500 x 140 units: it fits the portrait area"},
        {"hand-made without value", R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": [], "cardSuit": "HEART"}]}]})", true,
         "layers[0].cards[0].cardType: missing"},
        {"value twice",
         R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": [], "cardType": "KING", "cardSuit": "HEART"},
                                    {"x": 200, "y": 0, "CardRelated": [], "cardType": "KING", "cardSuit": "HEART"}]}]})", true,
         "layers[0].cards[1]: value KING HEART is used twice"},
        {"values on a generated board",
         R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": [], "cardType": "KING", "cardSuit": "HEART"}]}]})", false,
         "layers[0].cards[0]: fixed values belong to hand-made boards only"},
    };
    for (const BadBoard& c : cases) {
        std::vector<std::string> errs;
        EXPECT_FALSE(ParseBoardLayout(c.json, "b.json", c.handMade, errs)) << c.what;
        ASSERT_FALSE(errs.empty()) << c.what;
        // Searches the whole list, because one broken board can break more than one rule and the
        // order of the messages is not what is tested here.
        const bool found = std::any_of(errs.begin(), errs.end(), [&](const std::string& e) { return e.find(c.expected) != std::string::npos; });
        EXPECT_TRUE(found) << c.what << ": " << errs.front();
    }
}

// Gives each test its own assets folder, created before the test body and deleted after it, even
// when an ASSERT ends the body early.
class TempAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("rf_content_" + std::to_string(::getpid()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The boards subfolder must exist before Write is used, since opening an ofstream does not
        // create directories.
        std::filesystem::create_directories(dir_ / "boards");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& rel, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // a loader reads it. An existing file is replaced.
        std::ofstream(dir_ / rel) << text;
    }
    std::string Dir() const { return dir_.string(); }
    std::filesystem::path dir_;
};

TEST_F(TempAssets, LibraryReportsMissingFilesSmallGroupsAndBrokenBoards) {
    Write("boards/ok.json", std::string("{") + kTwo + "}");
    // This board has a single card, so 0 is the only index that exists and 3 is out of range.
    Write("boards/bad.json", R"({"layers": [{"cards": [{"x": 0, "y": 0, "CardRelated": [3]}]}]})");
    Write("boards/index.json", R"({"manualLevels": ["gone.json"],
        "randomLevels": [{"group": "NOOB", "boards": ["ok.json", "bad.json"]}, {"group": "LOW", "boards": []},
                         {"group": "MEDIUM", "boards": []}, {"group": "HARD", "boards": []}, {"group": "MASTER", "boards": []}]})");
    // A single load must gather all the problems planted above: a missing file, a bad index,
    // groups that are too small and one tutorial board instead of two. The messages give paths
    // under assets/, not the temporary folder.
    const auto lib = LoadBoardLibrary(Dir());
    auto has = [&](const std::string& s) {
        return std::any_of(lib.errors.begin(), lib.errors.end(), [&](const std::string& e) { return e.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("assets/boards/gone.json: cannot be read"));
    EXPECT_TRUE(has("assets/boards/bad.json: layers[0].cards[0].CardRelated[0]: index 3 out of range"));
    EXPECT_TRUE(has("assets/boards/index.json: randomLevels[1].boards: 0 boards, a group needs at least 8"));
    EXPECT_TRUE(has("assets/boards/index.json: manualLevels: must list exactly the two tutorial boards"));
    EXPECT_EQ(lib.library.randomLevels[0].size(), 1u) << "the good board still loads";
}

// A number past a double's range used to escape the loaders as an exception.
TEST_F(TempAssets, NumbersTooLargeAreReportedWithTheFieldNotThrown) {
    std::vector<std::string> errs;
    EXPECT_FALSE(ParseBoardLayout(R"({"layers": [{"cards": [{"x": 1e999, "y": 0, "CardRelated": []}]}]})", "b.json", false, errs));
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("b.json: layers[0].cards[0].x: "), std::string::npos) << errs[0];
    // Without this, the error left from the first parse could satisfy the checks on the second.
    errs.clear();
    // Finite but far off the board: a float cannot hold it.
    EXPECT_FALSE(ParseBoardLayout(R"({"layers": [{"cards": [{"x": 1e300, "y": 0, "CardRelated": []}]}]})", "b.json", false, errs));
    ASSERT_FALSE(errs.empty());
    EXPECT_NE(errs[0].find("b.json: layers[0].cards[0].x: "), std::string::npos) << errs[0];

    // 5e680 is also past a double's range; the entry it stands in must not be left half filled in
    // the table.
    const auto cfg = ParseConfigGameBoard(R"({"levelsSetting": [], "complexitySetting": [{"chanceBank": 5e680}]})", "c.json");
    ASSERT_FALSE(cfg.Ok());
    EXPECT_NE(cfg.errors[0].find("c.json: complexitySetting[0].chanceBank: "), std::string::npos) << cfg.errors[0];
    EXPECT_TRUE(cfg.config.complexitySetting.empty());

    // The empty manualLevels breaks a rule as well, yet the first error must be the one about the
    // number.
    Write("boards/index.json", R"({"manualLevels": [], "randomLevels": 1e999})");
    const auto lib = LoadBoardLibrary(Dir());
    ASSERT_FALSE(lib.errors.empty());
    EXPECT_NE(lib.errors[0].find("assets/boards/index.json: randomLevels: "), std::string::npos) << lib.errors[0];
}

// A board that fails keeps its place, so the boards after it stay on their levels; a path
// out of the boards folder is refused unread; a group with nothing loadable is named.
TEST_F(TempAssets, BoardsKeepTheirPlacesAndStayInsideTheBoardsFolder) {
    const std::string good = std::string("{") + kTwo + "}";
    Write("boards/a.json", good);
    Write("boards/c.json", good);
    Write("boards/bad.json", R"({"layers": []})");
    // A valid board, so if it is missing from the group the reason is its path and not its
    // contents.
    Write("outside.json", good);
    Write("boards/index.json", R"({"manualLevels": [],
        "randomLevels": [{"group": "NOOB", "boards": ["a.json", "bad.json", "c.json", "../outside.json", "/etc/hostname"]},
                         {"group": "LOW", "boards": ["bad.json"]},
                         {"group": "MEDIUM", "boards": []}, {"group": "HARD", "boards": []}, {"group": "MASTER", "boards": []}]})");
    const auto lib = LoadBoardLibrary(Dir());
    auto has = [&](const std::string& s) {
        return std::any_of(lib.errors.begin(), lib.errors.end(), [&](const std::string& e) { return e.find(s) != std::string::npos; });
    };
    const auto& noob = lib.library.randomLevels[0];
    // Of five entries, a.json and c.json load, bad.json has no layers, and the last two lead out
    // of the folder. Positions come from the index file, hence 0 and 2, and listed counts all
    // five.
    ASSERT_EQ(noob.size(), 2u);
    EXPECT_EQ(noob[0].position, 0);
    EXPECT_EQ(noob[1].position, 2) << "c.json stays third";
    EXPECT_EQ(lib.library.listed[0], 5);
    EXPECT_TRUE(has("assets/boards/index.json: randomLevels[0].boards[3]: must name a file inside the boards folder"));
    EXPECT_TRUE(has("assets/boards/index.json: randomLevels[0].boards[4]: must name a file inside the boards folder"));
    EXPECT_FALSE(has("outside.json: ")) << "never read";
    EXPECT_TRUE(has("assets/boards/index.json: randomLevels[1].boards: no board of LOW loads"));
}

TEST(ShippedConfig, CoversEveryLevelWithOneChanceEntryPerDifficulty) {
    const auto cfg = LoadConfigGameBoard(RF_ASSETS_DIR);
    for (const auto& e : cfg.errors) ADD_FAILURE() << e;
    // Parsing alone does not cover everything: this second pass checks the content of a
    // configuration that has already been read.
    for (const auto& p : ConfigContentProblems(cfg.config, "cfg")) ADD_FAILURE() << p;
    // Board groups never step back as levels rise.
    int prevBoard = 0;
    for (const auto& e : cfg.config.levelsSetting) {
        // Neighbouring entries may share a board group; only a step down fails. The entries are
        // compared in file order.
        EXPECT_GE(int(e.leevelGameBoard), prevBoard);
        prevBoard = int(e.leevelGameBoard);
    }
}

TEST(ConfigValidation, ProblemsNameTheFieldAndLeaveTheTableEmpty) {
    // Pairs of input and expected message. In the last one the range runs from 9 to 2, so it holds
    // no level, and the error is reported on the upper end.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"levelsSetting": [], "complexitySetting": [)", "c.json: complexitySetting[0]: invalid JSON"},
        {R"({"levelsSetting": []})", "c.json: complexitySetting: missing"},
        {R"({"levelsSetting": [], "complexitySetting": [{"complexity": "NOOB", "chanceBank": 150, "chanceQueueCard": 5}]})",
         "c.json: complexitySetting[0].chanceBank: 150 is outside 0..100"},
        {R"({"levelsSetting": [{"useForRangeLevels": true, "rangeMinLevel": 2, "rangeMaxLevel": 9, "levelBank": "EASY",
             "leevelGameBoard": "NOOB", "levelQueueCard": "NOOB"}], "complexitySetting": []})",
         "c.json: levelsSetting[0].levelBank: must be one of NOOB, LOW, MEDIUM, HARD, MASTER"},
        {R"({"levelsSetting": [{"useForRangeLevels": true, "rangeMinLevel": 9, "rangeMaxLevel": 2, "levelBank": "NOOB",
             "leevelGameBoard": "NOOB", "levelQueueCard": "NOOB"}], "complexitySetting": []})",
         "c.json: levelsSetting[0].rangeMaxLevel: 2 covers no level"},
    };
    for (const auto& [text, expected] : cases) {
        const auto load = ParseConfigGameBoard(text, "c.json");
        ASSERT_FALSE(load.Ok()) << text;
        EXPECT_NE(load.errors.front().find(expected), std::string::npos) << load.errors.front();
        // A failed parse hands back both tables empty, so a caller cannot go on with a partly read
        // configuration.
        EXPECT_TRUE(load.config.levelsSetting.empty() && load.config.complexitySetting.empty());
    }
    // A missing file is reported as an error in the result, under its assets/ path whatever folder
    // was given.
    EXPECT_EQ(LoadConfigGameBoard("/nonexistent").errors.front(), "assets/ConfigGameBoard.json: cannot be read");
}

}  // namespace
}  // namespace rf
