// Tweens: easing curves, timing, loops, completion order, cancelling, dead targets.
#include <cmath>

#include "engine_fixture.h"

using namespace eng;

namespace {

// Checks easing curves and tweens by advancing a simulated engine to a chosen time and reading
// back the position, scale, rotation or colour the tween wrote. Tweens are made through the
// engine's tween system and then configured by chained calls such as delay, loops and completion.
// Callbacks record into locals of the test, which shows the frame and the order in which tweens
// end. The remaining tests cancel tweens or destroy their targets halfway and check that nothing
// more is written or called.
struct EaseCase {
    Ease ease;
    float t, expected;
};

TEST(Easing, MatchesTheCurvesAtSamplePoints) {
    const float kPi = 3.14159265f;
    // The values follow from the formulas: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
    // InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625. OutBack passes 1 on its way, so the input is
    // clamped but the result is not.
    const EaseCase cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, (1 - std::cos(kPi / 4)) / 2},
        {Ease::InSine, 0.5f, 1 - std::cos(kPi / 4)},
        {Ease::OutSine, 0.5f, std::sin(kPi / 4)},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InQuad, -1.f, 0.f},  // out of range clamps
        {Ease::OutQuad, 2.f, 1.f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << int(c.ease) << " at " << c.t;
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InSine, Ease::OutSine,
                   Ease::InOutSine, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::OutBack}) {
        // Each curve has to start at 0 and end at 1, OutBack included, or a tween would jump at
        // its first or last value.
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6) << int(e);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6) << int(e);
    }
}

TEST_F(EngineTest, MoveTweenHitsItsValuesAndCompletesAfterTheFinalValue) {
    Node* n = engine.CreateNode("N");
    float seenAtComplete = -1;
    uint64_t completeFrame = 0;
    int completions = 0;
    engine.Tweens().Move(*n, {100, -50}, 1.0f).OnComplete([&] {
        seenAtComplete = n->Position().x;
        completeFrame = engine.Time().frameCount;
        ++completions;
    });
    engine.Advance(0.5);
    EXPECT_NEAR(n->Position().x, 50, 1e-3);
    EXPECT_NEAR(n->Position().y, -25, 1e-3);
    // Runs 30 frames past the end, so a late or repeated completion would show in the recorded
    // frame or the count.
    engine.Advance(1.0);
    // Compared exactly: the target value itself is written on the last step, before the callback
    // runs, rather than a sum that comes close to it.
    EXPECT_EQ(seenAtComplete, 100);
    EXPECT_EQ(completeFrame, 60u);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

// A tween made during frame N first moves on frame N + 1, so it ends exactly `duration`
// after the game time at which it was made.
struct TweensInStart : Behaviour {
    // Points at a local of the test, which must outlive the component.
    uint64_t* doneAt;
    explicit TweensInStart(uint64_t* d) : doneAt(d) {}
    void Start() override {
        GetEngine().Tweens().Move(GetNode(), {10, 0}, 0.5f).OnComplete([this] {
            *doneAt = GetEngine().Time().frameCount;
        });
    }
};

TEST_F(EngineTest, TweenMadeDuringAFrameStartsCountingNextFrame) {
    uint64_t doneAt = 0;
    engine.CreateNode("N")->AddComponent<TweensInStart>(&doneAt);
    engine.Advance(1);
    EXPECT_EQ(doneAt, 31u);  // made at frame 1 (t = 1/60), done at t = 1/60 + 0.5
}

TEST_F(EngineTest, DelayHoldsTheStartValueWhichIsReadWhenTheTweenStarts) {
    Node* n = engine.CreateNode("N");
    engine.Tweens().Scale(*n, {3, 3}, 1.0f).Delay(0.5f).Ease(Ease::InQuad);
    engine.Advance(0.25);
    // A start value read when the tween was made would give a wrong result below.
    n->SetScale(2);  // moved before the delay ends: the tween starts from here
    engine.Advance(0.25);
    EXPECT_EQ(n->Scale().x, 2);
    engine.Advance(0.5);
    // Half of the one-second run has passed since the delay ended: 2 + (3 - 2) * 0.25 = 2.25.
    EXPECT_NEAR(n->Scale().x, 2.25, 1e-3);  // InQuad(0.5) = 0.25 of the way
}

struct LoopCase {
    LoopType type;
    int loops;
    double at;
    float expected;
    bool running;
};

TEST_F(EngineTest, LoopsRestartYoyoAndIncrement) {
    const LoopCase cases[] = {
        {LoopType::Restart, 3, 0.3, 50, true},  // second run, half way
        {LoopType::Restart, 3, 0.6, 100, false},     {LoopType::Yoyo, 2, 0.3, 50, true},  // on the way back
        {LoopType::Yoyo, 2, 0.4, 0, false},  // an even count ends at the start
        {LoopType::Yoyo, 3, 0.6, 100, false},        {LoopType::Incremental, 3, 0.5, 250, true},
        {LoopType::Incremental, 3, 0.6, 300, false}, {LoopType::Restart, -1, 10.1, 50, true},  // for ever
    };
    for (const auto& c : cases) {
        // A new node for each case keeps the end position of one from becoming the start of the
        // next.
        Node* n = engine.CreateNode("L");
        bool done = false;
        engine.Tweens().Move(*n, {100, 0}, 0.2f).Loops(c.loops, c.type).OnComplete([&] { done = true; });
        engine.Advance(c.at);
        EXPECT_NEAR(n->Position().x, c.expected, 1e-3) << int(c.type) << " x" << c.loops << " at " << c.at;
        EXPECT_EQ(engine.Tweens().IsTweening(*n), c.running) << int(c.type) << " x" << c.loops;
        // Completion belongs to the whole set of loops: after 0.3 s one run of three is over, yet
        // the callback has not run.
        EXPECT_EQ(done, !c.running);
        // Needed for the cases that are still running, above all the endless one. Their callback
        // refers to done, which goes out of scope with this pass of the loop.
        engine.Tweens().Cancel(*n);
        engine.Destroy(n);
        engine.Advance(0);
    }
}

TEST_F(EngineTest, ChainedCompletionsRunInOrderAndAddUpExactly) {
    Node* n = engine.CreateNode("N");
    Trace order;
    uint64_t lastFrame = 0;
    engine.Tweens().Rotate(*n, 90, 0.2f).OnComplete([&] {
        // The cast drops the fraction, so a rotation that stopped just short of 90 would read 89
        // and fail the comparison.
        order.push_back("first@" + std::to_string(int(n->Rotation())));
        engine.Tweens().Rotate(*n, 0, 0.3f).OnComplete([&] {
            order.push_back("second@" + std::to_string(int(n->Rotation())));
            lastFrame = engine.Time().frameCount;
        });
    });
    engine.Tweens().Value(n, 0, 1, 0.1f, [](float) {}).OnComplete([&] { order.push_back("value"); });
    engine.Advance(1);
    // Ordered by end time, not by creation: the value tween was made last but ends first, at 0.1
    // s.
    EXPECT_EQ(order, (Trace{"value", "first@90", "second@0"}));
    // The first tween ends on frame 12, and the second, made in its completion, takes 18 more. No
    // frame is lost at the joint.
    EXPECT_EQ(lastFrame, 30u);  // 0.2 s + 0.3 s
}

TEST_F(EngineTest, CancelByTargetStopsOnlyThatNodesTweens) {
    Node* a = engine.CreateNode("A");
    Node* b = engine.CreateNode("B");
    auto& img = a->AddComponent<Image>();
    int aDone = 0, bDone = 0;
    engine.Tweens().Move(*a, {100, 0}, 1).OnComplete([&] { ++aDone; });
    engine.Tweens().Fade(img, 0, 1).OnComplete([&] { ++aDone; });
    // The node passed here is the tween's owner, which is what lets a cancel by node find a tween
    // that drives no property. The fade above is found through its component's node.
    engine.Tweens().Value(a, 0, 1, 1, [](float) {}).OnComplete([&] { ++aDone; });
    engine.Tweens().Move(*b, {100, 0}, 1).OnComplete([&] { ++bDone; });
    engine.Advance(0.5);
    engine.Tweens().Cancel(*a);
    float frozen = a->Position().x;
    engine.Advance(1);
    EXPECT_EQ(a->Position().x, frozen);
    // The fade stopped half way from 1 to 0; a plain cancel keeps the current value and skips the
    // completion.
    EXPECT_NEAR(img.Alpha(), 0.5, 1e-3);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(b->Position().x, 100);
}

TEST_F(EngineTest, CancelWithCompleteJumpsToTheEndOnce) {
    Node* n = engine.CreateNode("N");
    int done = 0;
    TweenId id = engine.Tweens().Move(*n, {40, 0}, 1).Delay(5).OnComplete([&] { ++done; }).Id();
    engine.Advance(0.1);
    // The tween is still in its five-second delay, yet completing it writes the final value and
    // runs the callback before Cancel returns.
    engine.Tweens().Cancel(id, true);
    EXPECT_EQ(n->Position().x, 40);
    EXPECT_EQ(done, 1);
    // The id is stale by now, so a second cancel must not run the callback again.
    engine.Tweens().Cancel(id, true);
    engine.Advance(1);
    EXPECT_EQ(done, 1);
    // Cancelling from inside a completion is safe, and a tween it starts survives.
    engine.Tweens().Move(*n, {0, 0}, 0.1f).OnComplete([&] {
        // The tween that is just finishing must no longer count as active here, or completing it
        // would call this same callback again without end.
        engine.Tweens().Cancel(*n, true);
        engine.Tweens().Move(*n, {7, 0}, 0.1f);
    });
    engine.Advance(0.5);
    EXPECT_EQ(n->Position().x, 7);
}

TEST_F(EngineTest, TweenOfADestroyedNodeStopsSilently) {
    Node* n = engine.CreateNode("N");
    bool done = false, updated = false;
    engine.Tweens().Move(*n, {100, 0}, 1).OnComplete([&] { done = true; });
    Node* owner = engine.CreateNode("Owner");
    engine.Tweens().Value(owner, 0, 1, 1, [&](float) { updated = true; });
    // Destroyed before a single frame has run, so the update callback must not be called even
    // once.
    engine.Destroy(owner);
    engine.Advance(0.5);
    engine.Destroy(n);
    engine.Advance(1);
    EXPECT_FALSE(done);
    EXPECT_FALSE(updated);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(EngineTest, BezierPathPassesThroughTheCubicCurve) {
    Node* n = engine.CreateNode("Card");
    std::vector<Vec2> pts = {{0, 0}, {30, 50}, {90, 50}, {90, 0}};
    engine.Tweens().Path(*n, pts, 1);
    engine.Advance(0.5);
    // B(0.5) = (p0 + 3 p1 + 3 p2 + p3) / 8
    EXPECT_NEAR(n->Position().x, (0 + 90 + 270 + 90) / 8.0, 1e-3);
    // With the points above this gives x = 450 / 8 = 56.25 and y = 300 / 8 = 37.5.
    EXPECT_NEAR(n->Position().y, (0 + 150 + 150 + 0) / 8.0, 1e-3);
    engine.Advance(0.5);
    EXPECT_EQ(n->Position(), (Vec2{90, 0}));

    // Two segments share the time; a short last group is a straight run.
    engine.Tweens().Path(*n, {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 0}}, 1);
    // The first four points form one curve, and its end point also begins the straight run from 10
    // to 20. At 0.75 the second half of the time is itself half over, so x is 15.
    engine.Advance(0.75);
    EXPECT_NEAR(n->Position().x, 15, 1e-3);
}

TEST_F(EngineTest, FadeAndColourTweensDriveGraphicsAndGroups) {
    Node* n = engine.CreateNode("N");
    auto& group = n->AddComponent<CanvasGroup>(0.f);
    auto& text = n->AddComponent<Text>("hi");
    engine.Tweens().Fade(group, 1, 0.5f);
    engine.Tweens().ColorTo(text, Color::Rgb(0x000000, 0.f), 0.5f);
    engine.Advance(0.25);
    EXPECT_NEAR(group.Alpha(), 0.5, 1e-3);
    EXPECT_NEAR(text.GetColor().r, 0.5, 1e-3);
    // The group on the same node is also at 0.5, but the text's own alpha is not multiplied by it;
    // that would give 0.25.
    EXPECT_NEAR(text.GetColor().a, 0.5, 1e-3);
    engine.Advance(0.25);
    EXPECT_EQ(group.Alpha(), 1);
    EXPECT_EQ(text.GetColor(), Color::Rgb(0x000000, 0.f));
}

}  // namespace
