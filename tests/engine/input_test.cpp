// Hit testing and pointer routing: sibling order, canvas groups, rotation, buttons, drags.
#include "engine_fixture.h"

using namespace eng;

namespace {

// Builds small scenes on the headless engine, feeds pointer and key events to its input, and
// checks which node or listener answers. The hit tests ask for the topmost node at a point
// directly. The others inject events and run a Frame before reading clicks, visual scale, scroll
// position or traces. Positions are canvas units with the origin at the centre and y up, and a
// box's position is its centre.
struct HitCase {
    const char* what;
    Vec2 point;
    const char* expected;  // node name, or "" for none
};

// Scene: Bg covers the canvas; Panel (group) holds A, and B overlapping A's right half;
// Ghost (group that lets touches through) covers the left of the panel; Tilted is a thin
// bar turned upright; Big is scaled 2x; Label is text (not a touch target).
struct HitScene : EngineTest {
    // Creation order is draw order, so later siblings lie on top. Panel has no image of its own,
    // so a point that misses its children falls through to Bg.
    void SetUp() override {
        Box("Bg", {0, 0}, {800, 1280});
        Node* panel = engine.CreateNode("Panel");
        panel->SetSize({800, 600});
        panel->AddComponent<CanvasGroup>();
        Box("A", {0, 0}, {200, 100}, panel);
        Box("B", {100, 0}, {200, 100}, panel);
        // Spans x -200 to 0, so it lies over the left half of A, which spans -100 to 100.
        Node* ghost = Box("Ghost", {-100, 0}, {200, 200}, panel);
        ghost->AddComponent<CanvasGroup>(1.f, false);
        Box("GhostChild", {0, 0}, {50, 50}, ghost);
        Node* tilted = Box("Tilted", {0, 400}, {200, 20});
        // The 200 by 20 bar now covers x -10 to 10 and y 300 to 500. That is why (0, 480) hits it
        // and (80, 400), which the unturned bar would cover, does not.
        tilted->SetRotation(90);
        Node* big = Box("Big", {-300, -400}, {50, 50});
        // Half the width grows from 25 to 50, so the node reaches x -350. The tested point at -345
        // hits only if scale is counted.
        big->SetScale(2);
        Node* label = engine.CreateNode("Label");
        label->SetPosition({300, -400});
        label->AddComponent<Text>("hello");
        Node* off = Box("Hidden", {300, 0}, {100, 100});
        off->SetActive(false);
    }
    std::string HitName(Vec2 p) {
        Node* n = engine.GetInput().HitTest(p.x, p.y);
        return n ? n->Name() : "";
    }
};

TEST_F(HitScene, TopmostRaycastTargetWins) {
    // Points are picked so that one rule decides each. (-95, 0) lies in GhostChild, which spans x
    // -125 to -75, and also in A below it. A wins because Ghost's setting covers its children.
    const HitCase cases[] = {
        {"later sibling on top", {150, 0}, "B"},
        {"only A there", {-60, 30}, "A"},
        {"group without raycasts lets through", {-150, 0}, "Bg"},
        {"its children too", {-95, 0}, "A"},
        {"rotated bar, inside its turned extent", {0, 480}, "Tilted"},
        {"rotated bar, outside it", {80, 400}, "Bg"},
        {"scaled node hits past its size", {-345, -400}, "Big"},
        {"text is not a target", {300, -400}, "Bg"},
        {"inactive node is skipped", {300, 0}, "Bg"},
        {"outside everything", {1000, 1000}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HitName(c.point), c.expected) << c.what;
}

TEST_F(HitScene, GroupsAndOrderChangeTheWinner) {
    Node* panel = engine.Find("Canvas/Panel");
    Node* b = engine.Find("Canvas/Panel/B");
    ASSERT_TRUE(panel && b);
    // The first sibling is drawn first, so B drops below A. They overlap between x 0 and 100,
    // which is why 50 changes its winner and 150 does not.
    b->SetAsFirstSibling();
    EXPECT_EQ(HitName({150, 0}), "B");  // A doesn't reach 150
    EXPECT_EQ(HitName({50, 0}), "A");   // now A draws over B
    panel->GetCanvasGroup()->SetBlocksRaycasts(false);
    EXPECT_EQ(HitName({50, 0}), "Bg");
    panel->GetCanvasGroup()->SetBlocksRaycasts(true);
    panel->GetComponent<CanvasGroup>()->SetAlpha(0);  // invisible still catches touches
    EXPECT_EQ(HitName({50, 0}), "A");
    // Only A's own graphic stops catching touches. The group still blocks, so the next node below,
    // B, takes the hit.
    engine.Find("Canvas/Panel/A")->GetGraphic()->SetRaycastTarget(false);
    EXPECT_EQ(HitName({50, 0}), "B");
}

struct ButtonScene : EngineTest {
    Node* btn = nullptr;
    Node* group = nullptr;
    int clicks = 0;
    void SetUp() override {
        group = engine.CreateNode("Group");
        group->AddComponent<CanvasGroup>();
        btn = Box("Btn", {0, 0}, {200, 100}, group);
        btn->AddComponent<Button>().AddListener([this] { ++clicks; });
        Box("Icon", {50, 0}, {40, 40}, btn);  // a child image; the button still takes the tap
    }
    // Runs a frame between press and release, so the button handles the press before the release
    // arrives. Both points are in canvas units.
    void Tap(Vec2 down, Vec2 up) {
        engine.GetInput().PointerDown(down.x, down.y);
        engine.Frame(1.0 / 60);
        engine.GetInput().PointerUp(up.x, up.y);
        engine.Frame(1.0 / 60);
    }
};

TEST_F(ButtonScene, FiresOnlyForAPressAndReleaseOverItWhileInteractable) {
    struct Case {
        const char* what;
        Vec2 down, up;
        bool interactable, groupInteractable;
        int clicks;
    } cases[] = {
        {"tap", {0, 0}, {10, 5}, true, true, 1},
        {"tap on the child icon", {50, 0}, {50, 0}, true, true, 1},
        {"released elsewhere", {0, 0}, {300, 300}, true, true, 0},
        {"pressed elsewhere", {300, 300}, {0, 0}, true, true, 0},
        {"button not interactable", {0, 0}, {0, 0}, false, true, 0},
        {"group not interactable", {0, 0}, {0, 0}, true, false, 0},
    };
    // Each row sets both switches and resets the count, so no row depends on the one before it.
    // The button reaches 100 by 50 from its centre, which puts (300, 300) well outside. A press
    // fires only if the button and its group both allow it.
    for (const auto& c : cases) {
        clicks = 0;
        btn->GetComponent<Button>()->SetInteractable(c.interactable);
        group->GetCanvasGroup()->SetInteractable(c.groupInteractable);
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(ButtonScene, PressScaleAnswersAtOnceAndReturns) {
    engine.GetInput().PointerDown(0, 0);
    engine.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(btn->VisualScale(), Button::kPressScale);
    EXPECT_EQ(btn->Scale(), (Vec2{1, 1}));  // the game's own scale is untouched
    const DrawList& dl = engine.BuildDrawList();
    auto it = std::find_if(dl.items.begin(), dl.items.end(),
                           [&](const DrawItem& d) { return d.nodeId == btn->Id(); });
    ASSERT_NE(it, dl.items.end());
    // The press scale must reach what is drawn, not just the node's getter: the item's width
    // shrinks from 200 by that factor.
    EXPECT_FLOAT_EQ(it->w, 200 * Button::kPressScale);
    engine.GetInput().PointerUp(0, 0);
    engine.Frame(1.0 / 60);
    // One frame after the release the scale is exactly 1, with no easing left over.
    EXPECT_EQ(btn->VisualScale(), 1);
    EXPECT_EQ(engine.GetInput().LastClicked().Get(), btn);
    EXPECT_EQ(engine.GetInput().ClickCount(), 1u);
}

// Writes each pointer hook to a trace it does not own, so the trace must outlive the behaviour.
// The fixture's log does.
struct Hooks : Behaviour {
    Trace* log;
    explicit Hooks(Trace* l) : log(l) {}
    void OnPointerDown(const PointerEvent&) override { log->push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { log->push_back("up"); }
    void OnPointerClick(const PointerEvent&) override { log->push_back("click"); }
};

// Face covers Card completely and takes the hit, but has no handler, so the events climb to Card,
// which is also reported as the clicked node. Press and release come within one frame and must
// still arrive in order.
TEST_F(EngineTest, PointerHooksReachTheNearestAncestorHandler) {
    Node* card = Box("Card", {0, 0}, {100, 140});
    card->AddComponent<Hooks>(&log);
    Box("Face", {0, 0}, {100, 140}, card);
    engine.GetInput().PointerDown(0, 0);
    engine.GetInput().PointerUp(0, 0);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log, (Trace{"down", "up", "click"}));
    EXPECT_EQ(engine.GetInput().LastClicked().Get(), card);
}

TEST_F(EngineTest, DraggingInAScrollAreaTakesThePressFromItsButton) {
    Node* view = Box("View", {0, 0}, {400, 400});
    auto& scroll = view->AddComponent<ScrollArea>();
    Node* content = engine.CreateNode("Content", view);
    content->SetSize({400, 1200});
    scroll.SetContent(content);
    // Scrolls to the top: the content's top edge, 600 above its centre, meets the view's at 200.
    // The content's centre is then at -400 and Item, 500 above it, shows at y 100, where the press
    // lands.
    scroll.SetVerticalNormalizedPosition(1);
    int clicks = 0;
    Node* item = Box("Item", {0, 500}, {300, 100}, content);
    item->AddComponent<Button>().AddListener([&] { ++clicks; });
    // Read after scrolling to the top, so the later check measures the drag alone.
    float y0 = content->Position().y;

    engine.GetInput().PointerDown(0, 100);
    engine.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(item->VisualScale(), Button::kPressScale);
    // Moving 30 is enough to turn the press into a drag. That stretch only starts the drag and
    // does not move the content.
    engine.GetInput().PointerMove(0, 130);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(scroll.Dragging());
    EXPECT_EQ(item->VisualScale(), 1);  // the press ended when the drag began
    // The release carries a new position too, and its last 30 units must still move the content.
    engine.GetInput().PointerUp(0, 160);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 0);
    // The content follows the pointer from where the drag began (130 -> 160).
    EXPECT_NEAR(content->Position().y, y0 + 30, 1e-3);

    // A plain tap on the same item still clicks.
    engine.Advance(3);
    // The item may no longer be where it was first pressed, so the tap aims at its current place.
    // Press and release share one point, so no drag can begin.
    Vec2 at = item->WorldPosition();
    engine.GetInput().PointerDown(at.x, at.y);
    engine.GetInput().PointerUp(at.x, at.y);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EngineTest, KeysReachListenersWhileTheirOwnersLive) {
    Node* screen = engine.CreateNode("Screen");
    Trace keys;
    // Passing screen as owner ties the listener to that node. The second listener has no owner and
    // stays until it is removed by its id.
    engine.GetInput().AddKeyListener([&](const std::string& k) { keys.push_back("screen:" + k); }, screen);
    int id = engine.GetInput().AddKeyListener([&](const std::string& k) { keys.push_back("global:" + k); });
    engine.GetInput().Key("back");
    engine.Frame(1.0 / 60);
    EXPECT_EQ(keys, (Trace{"screen:back", "global:back"}));
    engine.Destroy(screen);
    engine.GetInput().RemoveKeyListener(id);
    engine.Frame(1.0 / 60);
    engine.GetInput().Key("back");
    engine.Frame(1.0 / 60);
    // Still the two entries from the first key press: destroying the owner silenced one listener
    // and removal by id the other.
    EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
