// Scene tree: paths, transforms, reparenting, deferred destruction and stale handles.
#include "engine_fixture.h"

using namespace eng;

namespace {

// Compares each axis on its own with a tolerance of 1e-3, because positions that pass through a
// rotation pick up rounding error.
void ExpectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(EngineTest, PathsAndLookups) {
    Node* play = engine.CreateNode("PlayGame");
    Node* bar = play->CreateChild("Bar");
    Node* draw = bar->CreateChild("DrawBtn");
    EXPECT_EQ(draw->Path(), "Canvas/PlayGame/Bar/DrawBtn");
    EXPECT_EQ(engine.Find("Canvas/PlayGame/Bar/DrawBtn"), draw);
    EXPECT_EQ(play->Find("Bar/DrawBtn"), draw);
    EXPECT_EQ(play->Find("Bar/Nope"), nullptr);
    EXPECT_EQ(engine.Find("PlayGame/Bar"), nullptr);  // absolute paths start at the root
    EXPECT_EQ(engine.FindByName("DrawBtn"), draw);
    EXPECT_EQ(engine.FindById(draw->Id()), draw);
}

TEST_F(EngineTest, WorldTransformsComposeAndInvert) {
    Node* parent = engine.CreateNode("P");
    parent->SetPosition({100, 0});
    parent->SetRotation(90);
    parent->SetScale(2);
    Node* child = parent->CreateChild("C");
    child->SetPosition({10, 0});
    // The local point (10, 0) is scaled by 2 to (20, 0), turned 90 degrees to (0, 20), then moved
    // by the parent's (100, 0), which gives (100, 20). Another order of the steps would give
    // another point.
    ExpectNear(child->WorldPosition(), {100, 20}, "rotated and scaled by the parent");
    EXPECT_NEAR(child->WorldRotation(), 90, 1e-4);
    EXPECT_EQ(child->WorldScale(), (Vec2{2, 2}));
    // The inverse runs backwards: (80, 0) minus (100, 0) is (-20, 0), turned back by 90 degrees it
    // is (0, 20), and divided by 2 it is (0, 10).
    child->SetWorldPosition({80, 0});
    ExpectNear(child->Position(), {0, 10}, "SetWorldPosition inverts the parent");
    ExpectNear(child->WorldPosition(), {80, 0}, "and round-trips");

    Node* other = engine.CreateNode("O");
    other->SetPosition({-50, -50});
    // The new parent has no rotation or scale of its own, so the 90 degrees and the factor 2 must
    // move into the child's local values for its world values to stay put.
    child->SetParent(other);  // keeps where it appears
    ExpectNear(child->WorldPosition(), {80, 0}, "reparented keeping world");
    EXPECT_NEAR(child->WorldRotation(), 90, 1e-4);
    EXPECT_NEAR(child->WorldScale().x, 2, 1e-4);
    // With false the local numbers are kept and the world position may jump. They are still
    // relative to O here: (80, 0) minus (-50, -50) is (130, 50).
    child->SetParent(parent, false);
    ExpectNear(child->Position(), {130, 50}, "reparented keeping local");
}

TEST_F(EngineTest, SiblingOrderAndRefusedReparents) {
    Node* p = engine.CreateNode("P");
    Node* a = p->CreateChild("A");
    Node* b = p->CreateChild("B");
    Node* c = p->CreateChild("C");
    c->SetAsFirstSibling();
    EXPECT_EQ(p->Child(0), c);
    a->SetAsLastSibling();
    EXPECT_EQ(p->Child(2), a);
    // The order is C, B, A at this point. An index past the end is clamped to the last place, so
    // 99 becomes 2 and the order ends as C, A, B.
    b->SetSiblingIndex(99);
    EXPECT_EQ(b->SiblingIndex(), 2);
    // A is a child of P, so the call must leave P under the root and only log the refusal.
    p->SetParent(a);  // a cycle
    EXPECT_EQ(p->Parent(), &engine.Root());
    EXPECT_TRUE(LogHas("SetParent refused"));
}

// Writes its callbacks to a trace it does not own, so the trace must outlive the component. The
// onUpdate hook lets a test run code in the middle of an update pass.
struct Counter : Behaviour {
    Trace* log;
    std::string name;
    std::function<void(Counter&)> onUpdate;
    Counter(Trace* l, std::string n) : log(l), name(std::move(n)) {}
    void Update() override {
        log->push_back(name + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { log->push_back(name + ".OnDisable"); }
    void OnDestroy() override { log->push_back(name + ".OnDestroy"); }
};

TEST_F(EngineTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    Node* a = engine.CreateNode("A");
    Node* b = engine.CreateNode("B");
    Node* bChild = b->CreateChild("BChild");
    auto& ca = a->AddComponent<Counter>(&log, "a");
    b->AddComponent<Counter>(&log, "b");
    bChild->AddComponent<Counter>(&log, "bc");
    // Handles are taken while the nodes are alive, since the raw pointers may not be followed once
    // the frame has torn the nodes down.
    NodeHandle hb = b->Handle(), hbc = bChild->Handle();
    engine.Frame(1.0 / 60);
    // Drops the ordinary updates of the first frame, so the trace compared below holds the second
    // frame alone.
    log.clear();

    bool seenDuringFrame = false;
    ca.onUpdate = [&](Counter& self) {
        engine.Destroy(b);                // another node, later in update order
        engine.Destroy(&self.GetNode());  // and itself
        // Both facts hold at once inside the frame: the nodes are marked destroyed, the child
        // along with its parent, yet the handle still resolves because teardown has not run.
        seenDuringFrame = hb.Valid() && b->IsDestroyed() && bChild->IsDestroyed();
    };
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(seenDuringFrame);
    // b.Update and bc.Update don't run: b was destroyed before its turn. Teardown goes in
    // the order the nodes were destroyed, disables before destroys.
    EXPECT_EQ(log, (Trace{"a.Update", "b.OnDisable", "bc.OnDisable", "a.OnDisable", "b.OnDestroy",
                          "bc.OnDestroy", "a.OnDestroy"}));
    EXPECT_FALSE(hb.Valid());
    EXPECT_FALSE(hbc.Valid());
    EXPECT_EQ(hb.Get(), nullptr);
    EXPECT_EQ(engine.Root().ChildCount(), 0u);

    // Slots are reused by new nodes; the old handle stays invalid.
    for (int i = 0; i < 4; ++i) engine.CreateNode(Numbered("New", i));
    // Four new nodes outnumber the three destroyed, so a handle that checked only its slot could
    // resolve to a stranger here.
    EXPECT_FALSE(hb.Valid());
    EXPECT_FALSE(hbc.Valid());
}

TEST_F(EngineTest, TweenCompletionMayDestroyItsOwnTarget) {
    Node* n = Box("Flying", {0, 0}, {10, 10});
    Handle<Image> img(n->GetComponent<Image>());
    NodeHandle h = n->Handle();
    engine.Tweens().Move(*n, {100, 0}, 0.1f).OnComplete([&] { engine.Destroy(n); });
    engine.Tweens().Fade(*img.Get(), 0, 1);  // a second tween of the doomed node
    // Half a second runs past the 0.1 s move while the one-second fade is still under way, so a
    // count of zero shows that the fade went with its target.
    engine.Advance(0.5);
    EXPECT_FALSE(h.Valid());
    EXPECT_FALSE(img.Valid());
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
    EXPECT_EQ(engine.FindByName("Flying"), nullptr);
}

TEST_F(EngineTest, DestroyInOnDestroyAndOfTheRootAreHandled) {
    Node* a = engine.CreateNode("A");
    Node* b = engine.CreateNode("B");
    NodeHandle hb = b->Handle();
    auto& ca = a->AddComponent<Counter>(&log, "a");
    (void)ca;
    // Destroys another node from inside teardown. Only one frame runs afterwards, so that node
    // must be gone by the end of the same frame and not wait for the next.
    struct Chain : Behaviour {
        Node* next;
        explicit Chain(Node* n) : next(n) {}
        void OnDestroy() override { GetEngine().Destroy(next); }
    };
    a->AddComponent<Chain>(b);
    engine.Destroy(a);
    engine.Destroy(&engine.Root());
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(hb.Valid());
    EXPECT_TRUE(LogHas("Destroy refused"));
    EXPECT_EQ(engine.Root().ChildCount(), 0u);
}

TEST_F(EngineTest, PrefabsAndSpritesByName) {
    engine.Prefabs().Register("Prefabs/PlayGame", [](Engine& e, Node* parent) {
        Node* n = e.CreateNode("PlayGame", parent);
        n->CreateChild("Board");
        return n;
    });
    EXPECT_TRUE(engine.Prefabs().Has("Prefabs/PlayGame"));
    // No parent is passed, and the path checked below shows that the new node then lands under the
    // root.
    Node* made = engine.Prefabs().Instantiate("Prefabs/PlayGame");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Path(), "Canvas/PlayGame");
    EXPECT_NE(made->Find("Board"), nullptr);
    EXPECT_EQ(engine.Prefabs().Instantiate("Prefabs/Nope"), nullptr);
    EXPECT_TRUE(LogHas("Prefabs/Nope"));

    engine.Sprites().Set("card_back", 100, 140);
    auto& img = made->AddComponent<Image>("card_back");
    EXPECT_TRUE(img.SetNativeSize());
    EXPECT_EQ(made->Size(), (Vec2{100, 140}));
    // A sprite without a registered size makes SetNativeSize return false and leaves the node at
    // its earlier 100 by 140.
    img.SetSprite("unknown");
    EXPECT_FALSE(img.SetNativeSize());
    EXPECT_EQ(made->Size(), (Vec2{100, 140}));
    EXPECT_FALSE(engine.Sprites().Size("unknown").has_value());
}

}  // namespace
