// The player marker on the home screen's journey: what a walk writes, how it crosses from
// one pack to the next, how the scroll follows it, and how it stops, is cut off and resumes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/map/home_fixture.h"
#include "game/map/map_pack.h"

namespace rf::test {
namespace {

struct MarkerTest : HomeGame {
    int endPositions = 0;

    // The home screen up with the marker on `level` (the level a player last walked to).
    void StartOn(int level) {
        prefs.SetInt(keys::LAST_LEVEL_PLAY, level);
        for (int l = 0; l <= level; ++l) prefs.SetInt(keys::StatusLevel(l), l == level ? 2 : 3);
        BootHome();
        Advance(1.5);  // the journey has flown to the marker's level and settled
        Mark().animatorPlayerMark->OnCue("ChangeCurrentSprite", [this] { ++endPositions; });
    }
    eng::Vec2 MarkAt() { return Mark().markPlayer->WorldPosition(); }
    eng::Vec2 ItemAt(int level) { return Item(level).GetNode().WorldPosition(); }
    static bool Near(eng::Vec2 a, eng::Vec2 b) {
        return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
    }
    // Seconds for a walk of `levels` levels: two hops each.
    double WalkTime(int levels) {
        return levels * 2 * Mark().timeTransitionBetweenPoint + 0.3;
    }  // and the landing
};

TEST_F(MarkerTest, AWalkOpensTheLevelsItPassesAndStoresWhereItStops) {
    StartOn(3);
    ASSERT_TRUE(Near(MarkAt(), ItemAt(3)));
    Mark().SetEndPosition(5);
    EXPECT_TRUE(Mark().isMove);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 5) << "the level to play is the target from the first step";
    EXPECT_EQ(Home().PlayButtonText(), "Level 6");
    Advance(WalkTime(2));

    EXPECT_FALSE(Mark().isMove);
    EXPECT_EQ(Status(3), 1);
    EXPECT_EQ(Status(4), 1);
    EXPECT_EQ(Status(5), 2);
    EXPECT_EQ(LastLevelPlay(), 5);
    EXPECT_EQ(endPositions, 1) << "EndPosition plays once, at the end";
    EXPECT_TRUE(Near(MarkAt(), ItemAt(5)));
    EXPECT_TRUE(Item(5).currentUI->ActiveSelf()) << "the arrival redraws the new current level";
    EXPECT_FALSE(Item(3).currentUI->ActiveSelf());
}

// Walking over the seam between two packs takes the next pack's path and marker holder and
// goes on at its local point 1 (forwards) or P - 2 (backwards), from the very same place.
TEST_F(MarkerTest, AWalkAcrossAPackBoundaryGoesOnInTheNextPack) {
    struct Case {
        int from, to;
        int packAfterSeam, nextLocal;
    } cases[] = {{19, 20, 1, 1}, {20, 19, 0, 39}, {41, 38, 1, 39}};
    for (const Case& c : cases) {
        StartOn(c.from);
        const bool up = c.to > c.from;
        const int seamPoint = 40 * (c.from / 20 + (up ? 1 : 0));              // global point of the seam
        MapPack& seamOwner = *Mark().levelPacks[size_t(seamPoint / 40 - 1)];  // its point 40
        const eng::Vec2 seam = seamOwner.Path()->GetNode().LocalToWorld().Apply(seamOwner.Path()->Point(40));
        Mark().SetEndPosition(c.to);
        // Hop by hop up to the seam; the hop after it has just begun.
        Advance(std::abs(2 * c.from + 1 - seamPoint) * Mark().timeTransitionBetweenPoint + 0.01);
        MapPack& next = *Mark().levelPacks[size_t(c.packAfterSeam)];
        EXPECT_EQ(Mark().currentPack, c.packAfterSeam) << c.from << "->" << c.to;
        EXPECT_EQ(Mark().pathLevel, next.Path()) << c.from << "->" << c.to;
        EXPECT_EQ(Mark().markPlayer->Parent(), next.MarkHolder()) << c.from << "->" << c.to;
        EXPECT_EQ(Mark().nextPointPath, c.nextLocal) << c.from << "->" << c.to;
        EXPECT_LT(std::fabs(MarkAt().y - seam.y), 8.f) << "one frame past the seam, not a jump elsewhere";
        Advance(WalkTime(std::abs(c.to - c.from)));
        EXPECT_TRUE(Near(MarkAt(), ItemAt(c.to))) << c.from << "->" << c.to;
        EXPECT_EQ(LastLevelPlay(), c.to);
        engine.reset();
        prefs.DeleteAll();
    }
}

TEST_F(MarkerTest, AWalkToItsOwnLevelOnlyStoresIt) {
    StartOn(6);
    prefs.DeleteKey(keys::LAST_LEVEL_PLAY);
    Mark().SetEndPosition(6);
    EXPECT_FALSE(Mark().isMove);
    EXPECT_EQ(LastLevelPlay(), 6);
    Advance(1);
    EXPECT_EQ(endPositions, 1);
    EXPECT_EQ(Status(5), 3);
    EXPECT_EQ(Status(6), 2);
    EXPECT_EQ(Status(7), 0);
    EXPECT_TRUE(Near(MarkAt(), ItemAt(6)));
}

// The scroll is sent one item on when the marker heads exactly four items from where the
// scroll was last sent; nearer targets leave it.
TEST_F(MarkerTest, TheScrollFollowsAMarkerHeadingFourItemsAway) {
    struct Case {
        int target, need;
    } cases[] = {{14, 11}, {13, 10}, {6, 9}, {7, 10}};
    StartOn(10);
    Advance(1);
    for (const Case& c : cases) {
        Mark().SetMomemntPosition(10);
        Ctx().progress.SetCurrentLevel(10);
        Slider().needIndex = 10;
        Mark().SetEndPosition(c.target);
        EXPECT_EQ(Slider().needIndex, c.need) << "walk to " << c.target;
    }
    Mark().SetMomemntPosition(10);
    Ctx().progress.SetCurrentLevel(10);
    Slider().JumpTo(10);
    Mark().SetEndPosition(14);
    Advance(1.5);
    EXPECT_EQ(Slider().ItemInView(), 11) << "and the scroll really goes there";
}

TEST_F(MarkerTest, EnteringTheTableStopsAWalkOnItsTargetAndDropsAPendingOne) {
    StartOn(3);
    Mark().SetEndPosition(8);
    Advance(1.2);
    ASSERT_TRUE(Mark().isMove);
    Mark().SetMomemntPosition();
    EXPECT_FALSE(Mark().isMove);
    EXPECT_TRUE(Near(MarkAt(), ItemAt(8)));
    EXPECT_EQ(LastLevelPlay(), 8);
    Advance(1);
    EXPECT_TRUE(Near(MarkAt(), ItemAt(8))) << "the cut-off walk does not go on";

    Mark().StartDelayAutoTrasition(1);
    Mark().SetMomemntPosition();
    Advance(3);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 8) << "a delayed walk would move the level on under the table";
    EXPECT_FALSE(Mark().isMove);
}

TEST_F(MarkerTest, TheAutomaticMoveWalksToTheNextLevelAfterItsDelay) {
    StartOn(4);
    Mark().StartDelayAutoTrasition(1);
    Advance(0.9);
    EXPECT_FALSE(Mark().isMove);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 4);
    Advance(0.2);
    EXPECT_TRUE(Mark().isMove);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 5);
    Advance(WalkTime(1));
    EXPECT_TRUE(Near(MarkAt(), ItemAt(5)));
    EXPECT_EQ(Status(4), 1);
    EXPECT_EQ(Status(5), 2);
    EXPECT_EQ(Home().PlayButtonText(), "Level 6");
}

TEST_F(MarkerTest, TheLastLevelHasNowhereFurtherToWalk) {
    StartOn(99);
    Mark().StartDelayAutoTrasition(0.5f);
    Advance(2);
    EXPECT_FALSE(Mark().isMove);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 99);
    EXPECT_TRUE(Near(MarkAt(), ItemAt(99)));
}

// A new target mid-walk starts from where the marker is; the count of levels follows it, so
// it stops on the new target with that level marked and the ones it left opened.
TEST_F(MarkerTest, ANewTargetMidWalkTurnsTheMarkerWhereItIs) {
    StartOn(3);
    Mark().SetEndPosition(8);
    Advance(2.25);  // between levels 5 and 6
    ASSERT_TRUE(Mark().isMove);
    Mark().SetEndPosition(2);
    Advance(WalkTime(4));
    EXPECT_FALSE(Mark().isMove);
    EXPECT_EQ(Mark().currentLevel, 2);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 2);
    EXPECT_TRUE(Near(MarkAt(), ItemAt(2)));
    EXPECT_EQ(LastLevelPlay(), 2);
    EXPECT_EQ(Status(2), 2);
    for (int l = 3; l <= 5; ++l) EXPECT_EQ(Status(l), 1) << l;
}

}  // namespace
}  // namespace rf::test
