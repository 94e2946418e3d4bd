// The table on every screen shape: the bars on the safe area's edges, the banner on its
// bottom edge, every board grown into the room between the bars, the popups' dimming over
// the whole screen; and a tap on a card that a flying copy is passing over plays the card.
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/ads.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/dialogs/popup_view.h"
#include "game/game_fixture.h"
#include "game/layout_checks.h"

namespace rf::test {
namespace {

// A board card's bounds where the board node puts it, for boards not dealt.
Box PlacedCard(const eng::Node& board, const BoardCardLayout& c) {
    const float s = board.Scale().x, r = c.rotation * eng::kDegToRad;
    const float co = std::fabs(std::cos(r)), si = std::fabs(std::sin(r));
    const float ex = (co * kCardWidth + si * kCardHeight) / 2 * s,
                ey = (si * kCardWidth + co * kCardHeight) / 2 * s;
    const eng::Vec2 at = board.WorldPosition() + eng::Vec2{c.x * s, c.y * s};
    return {at.x - ex, at.y - ey, at.x + ex, at.y + ey};
}

// Only the table has a layout of its own for a screen this wide.
constexpr Shape kUltrawide{"ultrawide 2560x1080", 2560, 1080, true, {}};

struct TableLayout : GameTest {
    void BootOn(const Shape& s, int level) {
        if (s.rotation) prefs.SetInt("ORIENT_MODE", 0);
        platform.GetSettings().MergeFile(std::string(RF_ASSETS_DIR) +
                                         "/settings.json");  // the ad network's key
        Boot(level);
        Scene().StartShowBanner = true;  // what the loading screen does when it hands over
        // A banner asked for is made a second later whatever comes between: let the first
        // shape's request land before the screen changes.
        Scene().ShowBanner(true);
        Advance(1.1);
        platform.SetScreenSize(s.w, s.h);  // a new shape after start: everything must follow
        platform.SetSafeArea(s.SafeArea());
        FinishDeal();
        // The banner's delay and load (and its retry, when the network was not up yet).
        auto* net = engine->Find("Canvas/AdNetwork")->GetComponent<eng::SimulatedAdNetwork>();
        for (int i = 0; i < 60 * 15 && !net->BannerVisible(); ++i) engine->Frame(1.0 / 60);
    }
    void TearDown() override {
        GameTest::TearDown();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
};

TEST_F(TableLayout, BarsBannerBoardAndDimmingFitEveryScreenShape) {
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    shapes.push_back(kUltrawide);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        BootOn(shape, 9);
        const eng::CanvasInfo& c = engine->Canvas();
        const float L = -c.width / 2, R = c.width / 2, B = -c.height / 2, T = c.height / 2;
        const float sL = L + c.safe.left, sR = R - c.safe.right, sB = B + c.safe.bottom, sT = T - c.safe.top;
        const PlayGameView& v = *Table().view;
        EXPECT_EQ(c.landscape, shape.rotation && shape.w > shape.h);

        // The top bar's top edge is the safe area's; it spans the screen.
        const Box top = WorldBox(*v.topBar);
        EXPECT_NEAR(top.y1, sT, 0.5f);
        EXPECT_NEAR(top.x0, sL, 0.5f);
        EXPECT_NEAR(top.x1, sR, 0.5f);

        // The banner (portrait only) stands on the safe area's bottom edge, the controls on it.
        const eng::Node* banner = engine->Find("Canvas/AdNetwork/Banner");
        ASSERT_NE(banner, nullptr);
        const bool upright = c.width < c.height;
        EXPECT_EQ(banner->ActiveInHierarchy(), upright);
        if (upright) {
            const Box b = WorldBox(*banner);
            EXPECT_NEAR(b.y0, sB, 0.5f);
            EXPECT_LE(b.x0, L + 0.5f);
            EXPECT_GE(b.x1, R - 0.5f);
            EXPECT_NEAR(WorldBox(*v.bottomBar).y0, b.y1, 0.5f);
        }

        // The free area lies between the top bar and the bank row, inside the safe area.
        const eng::Rect& f = v.freeArea;
        const Box room{f.x, f.y, f.x + f.w, f.y + f.h};
        const Box bank = WorldBox(*v.bankArea->Find("CardLeft"));
        const Box waste = WorldBox(*v.bankArea->Find("CardRight"));
        EXPECT_LE(f.y + f.h, top.y0 + 0.5f);
        EXPECT_GE(f.x, sL);
        EXPECT_LE(f.x + f.w, sR);
        EXPECT_GE(f.y, sB);
        if (!c.landscape) {
            EXPECT_GE(f.y, std::max(bank.y1, waste.y1));
        } else {
            EXPECT_LE(f.x + f.w, std::min(bank.x0, waste.x0));
        }
        // Bank, waste and controls keep clear of the safe area's edges, grown piles too.
        std::vector<Box> keepIn{bank, waste};
        for (const char* name : {"btnRetry", "btnHint", "btnCustomize", "btnSetting"})
            if (const eng::Node* b = v.bottomBar->Find(name); b && b->ActiveInHierarchy()) keepIn.push_back(WorldBox(*b));
        for (const Box& b : keepIn) {
            EXPECT_GE(b.x0, sL + 24) << "pile pair scale " << v.pileScale;
            EXPECT_LE(b.x1, sR - 24) << "pile pair scale " << v.pileScale;
        }

        // Every board the game may deal lies inside it, as large as it can be: it fills the
        // free area along one axis (or has reached its largest scale), centred.
        for (const BoardLayout* board :
             {Table().board, &Table().Library().randomLevels[4][3], &Table().Library().randomLevels[1][8],
              &Table().Library().manualLevels[0]}) {
            SCOPED_TRACE(board->file);
            Table().view->Layout(c, board);
            Box all{1e9f, 1e9f, -1e9f, -1e9f};
            for (const BoardCardLayout& card : board->cards) {
                const Box b = PlacedCard(*v.Board, card);
                EXPECT_TRUE(Within(b, room));
                all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
                       std::max(all.y1, b.y1)};
            }
            const bool fills = all.W() >= f.w * 0.98f || all.H() >= f.h * 0.98f;
            EXPECT_TRUE(fills || v.boardScale == PlayGameView::kMaxBoardScale)
                << "board " << all.W() << "x" << all.H() << " in " << f.w << "x" << f.h;
            EXPECT_NEAR((all.x0 + all.x1) / 2, f.x + f.w / 2, 1);
            EXPECT_NEAR((all.y0 + all.y1) / 2, f.y + f.h / 2, 1);
            // On a phone the cards are never smaller than the fixed 760 x 780 board area (less
            // the banner) gave them on the reference screen.
            if (!c.landscape && c.width == c.refWidth) {
                const BoardArea before{"before", 760, 780 - v.bottomInset};
                EXPECT_GE(v.boardScale + 1e-3f, FitScale(BoundsOf(*board), before));
            }
        }
        Table().view->Layout(c, Table().board);

        // The dealt board's own cards, as the player sees them.
        for (int i = 0; i < State().BoardCount(); ++i) {
            const Box b = WorldBox(Card(i).GetNode());
            EXPECT_TRUE(Within(b, room)) << "card " << i;
        }

        // Whatever dims the table covers the whole screen, notch and all.
        for (const char* path :
             {"Canvas/PopupWin/Dim", "Canvas/LosePopUp/Dim", "Canvas/AdNetwork/Fullscreen/Panel"}) {
            const eng::Node* dim = engine->Find(path);
            ASSERT_NE(dim, nullptr) << path;
            EXPECT_TRUE(Covers(WorldBox(*dim), ScreenBox(c))) << path;
        }
        engine.reset();
        TearDown();
    }
}

// A copy flying to the waste is only a picture: the tap goes to the card under it, whether
// the copy is one the table built or one it had to add because all were in flight.
TEST_F(TableLayout, ATapOnACardUnderAFlyingCopyPlaysTheCard) {
    for (bool poolUsedUp : {false, true}) {
        SCOPED_TRACE(poolUsedUp ? "an added copy" : "a built copy");
        BootOn(kShapes[0], 9);
        int a = -1, b = -1;
        for (int i = 0; i < State().BoardCount() && b < 0; ++i)
            if (CheckCardClick(State().Cards(), i)) (a < 0 ? a : b) = i;
        ASSERT_GE(b, 0) << "two open cards";
        // 4 on the waste, then 5 and 6: each plays on the one before.
        SetWaste(V(4));
        State().SetCardValue(a, V(5));
        State().SetCardValue(b, V(6));
        if (poolUsedUp) Table().view->DropList.clear();
        const int moves = State().MoveCount();

        auto tap = [&](eng::Vec2 at, eng::Node* copyOver) {
            auto& in = engine->GetInput();
            if (copyOver) copyOver->SetWorldPosition(at);
            in.PointerDown(at.x, at.y);
            engine->Frame(1.0 / 60);
            if (copyOver) copyOver->SetWorldPosition(at);  // still over it when the finger lifts
            in.PointerUp(at.x, at.y);
            engine->Frame(1.0 / 60);
        };
        tap(Card(a).GetNode().WorldPosition(), nullptr);
        ASSERT_TRUE(State().Card(a).IsRemoved);
        // The copy of the card just played, in flight.
        eng::Node* copy = nullptr;
        for (size_t i = 0; i < Table().view->DropHolder->ChildCount(); ++i) {
            eng::Node* d = Table().view->DropHolder->Child(i);
            if (engine->Tweens().IsTweening(*d)) copy = d;
        }
        ASSERT_NE(copy, nullptr);
        const eng::Vec2 target = Card(b).GetNode().WorldPosition();
        tap(target, copy);
        EXPECT_TRUE(State().Card(b).IsRemoved);
        EXPECT_EQ(State().MoveCount(), moves + 2);
        engine.reset();
        TearDown();
    }
}

}  // namespace
}  // namespace rf::test
