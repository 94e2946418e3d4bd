// The browser front end repaints only what changed between frames: the plan must cover
// every pixel whose picture differs, and fall back to the whole frame when order changes.
#include <gtest/gtest.h>

#include <vector>

#include "app/web/repaint.h"

namespace app {
namespace {

// The local rectangle starts at minus half the size, so (x, y) is the centre: Blit(2, 200, 300,
// 100, 140) unturned spans x 150 to 250 and y 230 to 370.
BlitCommand Blit(float texture, float x, float y, float w, float h, float angle = 0) {
    BlitCommand b;
    b.texture = texture;
    b.tx = x;
    b.ty = y;
    b.angle = angle;
    b.lx = -w / 2;
    b.ly = -h / 2;
    b.lw = w;
    b.lh = h;
    b.sw = w;
    b.sh = h;
    return b;
}

// One rectangle must hold all of r; several that cover it only together do not count.
bool Covers(const Repaint& p, const PixelRect& r) {
    for (const PixelRect& q : p.rects)
        if (q.x0 <= r.x0 && q.y0 <= r.y0 && q.x1 >= r.x1 && q.y1 >= r.y1) return true;
    return false;
}

// Listed in drawing order, background first: it spans the whole 1000 by 2000 screen. The two cards
// span x 150 to 250 and 650 to 750, so a change to one need not touch the other.
const std::vector<BlitCommand> kTable = {Blit(1, 500, 1000, 1000, 2000), Blit(2, 200, 300, 100, 140),
                                         Blit(3, 700, 300, 100, 140), Blit(4, 500, 1800, 300, 60)};

TEST(Repaint, AFirstFrameOrAnUnchangedOneIsAllOrNothing) {
    const Repaint first = PlanRepaint({}, kTable, 1000, 2000);
    EXPECT_TRUE(first.full);
    EXPECT_EQ(first.blits.size(), kTable.size());
    const Repaint same = PlanRepaint(kTable, kTable, 1000, 2000);
    EXPECT_FALSE(same.full);
    EXPECT_TRUE(same.rects.empty());
    EXPECT_TRUE(same.blits.empty());
}

TEST(Repaint, AMovedCardRepaintsWhereItWasAndWhereItIsWithWhatLiesThere) {
    std::vector<BlitCommand> moved = kTable;
    // The card now spans x 190 to 290 and y 200 to 340, overlapping its old place but still far
    // from the card that starts at x 650.
    moved[1].tx += 40;
    moved[1].ty -= 30;
    const Repaint p = PlanRepaint(kTable, moved, 1000, 2000);
    ASSERT_FALSE(p.full);
    EXPECT_TRUE(Covers(p, BlitBounds(kTable[1], 1000, 2000))) << "where it was";
    EXPECT_TRUE(Covers(p, BlitBounds(moved[1], 1000, 2000))) << "where it is";
    // The felt under it and the card itself are drawn again; the card far away is not.
    EXPECT_EQ(p.blits, (std::vector<int>{0, 1}));
    for (const PixelRect& r : p.rects) EXPECT_FALSE(r.Overlaps(BlitBounds(kTable[2], 1000, 2000)));
}

TEST(Repaint, TurnedFadedAddedAndRemovedBlitsMarkTheirBounds) {
    struct Case {
        const char* what;
        std::vector<BlitCommand> now;
        int changed;  // index into kTable whose bounds must be covered
    };
    std::vector<BlitCommand> turned = kTable, faded = kTable, gone = kTable, added = kTable;
    turned[2].angle = 0.5f;
    faded[3].alpha = 0.4f;
    // Erasing shifts the last blit from index 3 to 2; that alone must not force a full repaint.
    gone.erase(gone.begin() + 2);
    added.push_back(Blit(9, 200, 300, 100, 140));  // on top of card 1
    const Case cases[] = {{"turned", turned, 2}, {"faded", faded, 3}, {"gone", gone, 2}, {"added", added, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Repaint p = PlanRepaint(kTable, c.now, 1000, 2000);
        ASSERT_FALSE(p.full);
        EXPECT_TRUE(Covers(p, BlitBounds(kTable[size_t(c.changed)], 1000, 2000)));
        EXPECT_EQ(p.blits.front(), 0) << "the background under it comes first";
    }
    // A turned picture's corners reach past its upright rectangle.
    const PixelRect upright = BlitBounds(kTable[2], 1000, 2000), slanted = BlitBounds(turned[2], 1000, 2000);
    EXPECT_LT(slanted.x0, upright.x0);
    EXPECT_GT(slanted.y1, upright.y1);
}

TEST(Repaint, ACardRaisedOverAnotherOrAScreenFullOfChangeRepaintsEverything) {
    std::vector<BlitCommand> raised = kTable;
    // The same blits in another order. These two cards do not even overlap, yet the plan is still
    // expected to be full.
    std::swap(raised[1], raised[2]);
    EXPECT_TRUE(PlanRepaint(kTable, raised, 1000, 2000).full);
    std::vector<BlitCommand> dimmed = kTable;
    dimmed[0].alpha = 0.5f;  // the background itself
    EXPECT_TRUE(PlanRepaint(kTable, dimmed, 1000, 2000).full);
}

TEST(Repaint, ManySmallChangesJoinIntoFewRects) {
    std::vector<BlitCommand> before = {Blit(1, 500, 1000, 1000, 2000)}, after = before;
    for (int i = 0; i < 20; ++i) {
        // The squares run down a diagonal, 45 apart across and 90 down but only 20 wide, so no two
        // touch and the limit of 8 rectangles can be met only by joining separate ones.
        before.push_back(Blit(float(10 + i), 30.0f + 45 * float(i % 20), 40.0f + 90 * float(i), 20, 20));
        after.push_back(before.back());
        after.back().alpha = 0.5f;
    }
    const Repaint p = PlanRepaint(before, after, 1000, 2000);
    ASSERT_FALSE(p.full);
    EXPECT_LE(p.rects.size(), 8u);
    // Starts at 1 to skip the unchanged background. Only alpha differs between the lists, so the
    // old bounds are also the new ones.
    for (size_t i = 1; i < before.size(); ++i) EXPECT_TRUE(Covers(p, BlitBounds(before[i], 1000, 2000)));
}

}  // namespace
}  // namespace app
