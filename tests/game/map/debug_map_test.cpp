// The development panel on the home screen: only in development builds; completing the
// current level and jumping to a typed one.
#include "game/map/debug_map.h"

#include <gtest/gtest.h>

#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

// Drives the panel through taps, typed keys and direct calls, then reads the result back from
// stored keys, level items and the marker. Levels are zero-based indexes, and prefs set before
// BootHome act as an earlier run.
struct DebugPanel : HomeGame {
    DebugMap* Panel() {
        eng::Node* n = engine->FindByName("DebugMap");
        return n ? n->GetComponent<DebugMap>() : nullptr;
    }
};

TEST_F(DebugPanel, OnlyADevelopmentBuildHasIt) {
    BootHome();
    EXPECT_EQ(Panel(), nullptr);
    // Destroys the first game before building the next; prefs outlive it.
    engine.reset();
    platform.SetDevBuild(true);
    BootHome();
    EXPECT_NE(Panel(), nullptr);
}

TEST_F(DebugPanel, CompleteWinsTheCurrentLevel) {
    platform.SetDevBuild(true);
    prefs.SetInt(keys::LAST_LEVEL_PLAY, 4);
    prefs.SetInt(keys::Save(0), 1);
    BootHome();
    Tap(*Panel()->completeBtn.node);
    EXPECT_EQ(prefs.GetInt(keys::StarCountLevel(4)), 3);
    EXPECT_EQ(Status(4), 3);
    EXPECT_EQ(Status(5), 1);
    EXPECT_EQ(prefs.GetInt(keys::GetGift(4)), 1);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs.GetInt(keys::Save(0), -1), 0);
    EXPECT_EQ(Item(4).star3->Sprite(), "icon/star") << "the item is redrawn";
    EXPECT_TRUE(Item(5).unlockedUI->ActiveSelf());

    Tap(*Panel()->toggleBtn.node);
    EXPECT_FALSE(Panel()->completeBtn.node->ActiveSelf());
}

TEST_F(DebugPanel, JumpCompletesTheWayToATypedLevel) {
    platform.SetDevBuild(true);
    BootHome();
    // Empty, partly numeric, one past the last index (99), and negative.
    for (const char* bad : {"", "1a", "100", "-3"}) {
        Panel()->SetInput(bad);
        Panel()->onJumpToBtn();
        EXPECT_EQ(Ctx().progress.CurrentLevel(), 0) << "'" << bad << "' is refused";
    }
    // Clears what the loop left, so the two keys alone make "12".
    Panel()->SetInput("");
    Key("1");
    Key("2");
    EXPECT_EQ(Panel()->Input(), "12");
    Tap(*Panel()->jumpBtn.node);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 12);
    for (int l = 0; l <= 12; ++l) EXPECT_EQ(Status(l), 3) << l;
    EXPECT_EQ(Status(13), 1);
    EXPECT_EQ(Mark().currentLevel, 12);
    EXPECT_EQ(LastLevelPlay(), 12);
    // The label counts from one, so index 12 reads "Level 13".
    EXPECT_EQ(Home().PlayButtonText(), "Level 13");
    // Progress and marker change at once, but the scroll needs frames to reach item 12.
    Advance(2);
    EXPECT_EQ(Slider().ItemInView(), 12);
    EXPECT_TRUE(Item(12).currentUI->ActiveSelf());
}

}  // namespace
}  // namespace rf::test
