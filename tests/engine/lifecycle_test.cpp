// Behaviour lifecycle: Awake/OnEnable at creation, Start before the first Update, tree order,
// activation changes.
#include "engine_fixture.h"

using namespace eng;

namespace {

// Writes its lifecycle calls as name.hook into one Trace shared by every Logged of a test, so a
// comparison checks the order across nodes as well as within one behaviour. The Trace is borrowed
// and must outlive the behaviour, because OnDisable can still write to it late.
struct Logged : Behaviour {
    Trace* log;
    std::string name;
    Logged(Trace* l, std::string n) : log(l), name(std::move(n)) {}
    void Awake() override { log->push_back(name + ".Awake"); }
    void OnEnable() override { log->push_back(name + ".OnEnable"); }
    void Start() override { log->push_back(name + ".Start"); }
    void Update() override { log->push_back(name + ".Update"); }
    void OnDisable() override { log->push_back(name + ".OnDisable"); }
};

TEST_F(EngineTest, SceneBehavioursAreAllAwakeBeforeAnyStarts) {
    Node* root = engine.CreateNode("Scene");
    root->AddComponent<Logged>(&log, "manager");
    Node* hidden = root->CreateChild("Hidden");
    // Switched off before the behaviour is added, which is why "hidden" gets Awake but no OnEnable
    // in the first trace.
    hidden->SetActive(false);
    hidden->AddComponent<Logged>(&log, "hidden");
    root->CreateChild("Table")->AddComponent<Logged>(&log, "table");
    EXPECT_EQ(log,
              (Trace{"manager.Awake", "manager.OnEnable", "hidden.Awake", "table.Awake", "table.OnEnable"}));
    log.clear();

    // Both Starts come before both Updates: starting is a pass of its own, not a step taken just
    // before each behaviour's update.
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log, (Trace{"manager.Start", "table.Start", "manager.Update", "table.Update"}));
    log.clear();

    hidden->SetActive(true);  // OnEnable at once, Start on the next frame before its first Update
    EXPECT_EQ(log, (Trace{"hidden.OnEnable"}));
    // The log still holds the OnEnable from above. "manager" and "table" have started already, so
    // this frame adds a Start for "hidden" alone, which then updates in its tree position between
    // them.
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log,
              (Trace{"hidden.OnEnable", "hidden.Start", "manager.Update", "hidden.Update", "table.Update"}));
    log.clear();

    // One call on the root reaches the whole subtree, parent first. The log is not cleared until
    // the test ends, so the three OnDisable lines also open the last comparison.
    root->SetActive(false);
    EXPECT_EQ(log, (Trace{"manager.OnDisable", "hidden.OnDisable", "table.OnDisable"}));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log.size(), 3u);  // no updates while inactive
    // Reactivation brings OnEnable again but no second Start.
    root->SetActive(true);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(
        log, (Trace{"manager.OnDisable", "hidden.OnDisable", "table.OnDisable", "manager.OnEnable",
                    "hidden.OnEnable", "table.OnEnable", "manager.Update", "hidden.Update", "table.Update"}));
}

TEST_F(EngineTest, UpdateOrderFollowsTheTreeAndDisabledBehavioursRest) {
    Node* a = engine.CreateNode("A");
    Node* b = engine.CreateNode("B");
    a->AddComponent<Logged>(&log, "a");
    auto& lb = b->AddComponent<Logged>(&log, "b");
    engine.Frame(1.0 / 60);
    log.clear();
    // No behaviour is created or enabled here, so the new update order can come from the sibling
    // move alone.
    b->SetAsFirstSibling();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log, (Trace{"b.Update", "a.Update"}));
    log.clear();
    // Disables the behaviour, while its node stays active.
    lb.SetEnabled(false);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log, (Trace{"b.OnDisable", "a.Update"}));
}

// The update lists follow the tree through moves the engine no longer rescans the whole tree
// for: behaviours deep under plain nodes, a subtree moved under another parent or ahead of
// its siblings, plain nodes coming and going, and a subtree destroyed.
TEST_F(EngineTest, UpdateOrderFollowsSubtreesMovedReorderedAndDestroyed) {
    // Runs one frame and returns a copy of its Update lines. Start and enable lines are dropped so
    // that a frame in which something starts can still be compared by update order.
    auto frame = [&] {
        log.clear();
        engine.Frame(1.0 / 60);
        std::erase_if(log, [](const std::string& l) { return l.find(".Update") == std::string::npos; });
        return log;
    };
    Node* left = engine.CreateNode("Left");
    Node* right = engine.CreateNode("Right");
    Node* deep = left->CreateChild("Plain")->CreateChild("Plainer");
    // Added before "left" yet expected after it: a parent updates before its descendants, whatever
    // the order of adding.
    deep->AddComponent<Logged>(&log, "deep");
    left->AddComponent<Logged>(&log, "left");
    right->AddComponent<Logged>(&log, "right");
    Node* mover = right->CreateChild("Mover");
    mover->AddComponent<Logged>(&log, "mover");
    EXPECT_EQ(frame(), (Trace{"left.Update", "deep.Update", "right.Update", "mover.Update"}));
    for (int i = 0; i < 5; ++i) left->CreateChild("Card" + std::to_string(i));  // no behaviours
    mover->SetParent(left->Child(0));  // under "Plain", before "deep"
    EXPECT_EQ(frame(), (Trace{"left.Update", "deep.Update", "mover.Update", "right.Update"}));
    // Puts "Mover" ahead of "Plainer" under "Plain", so it now updates before "deep".
    mover->SetAsFirstSibling();
    EXPECT_EQ(frame(), (Trace{"left.Update", "mover.Update", "deep.Update", "right.Update"}));
    right->SetAsFirstSibling();
    EXPECT_EQ(frame(), (Trace{"right.Update", "left.Update", "mover.Update", "deep.Update"}));
    engine.Destroy(left->Child(0));  // "Plain", with "mover" and "deep"
    // This result is ignored and the next frame is checked, so the test does not depend on when
    // within a frame the destruction takes effect.
    frame();
    EXPECT_EQ(frame(), (Trace{"right.Update", "left.Update"}));
    // With "Plain" gone, the first child is "Card0".
    left->Child(0)->AddComponent<Logged>(&log, "card");  // a plain node gains a behaviour
    frame();  // its Start
    EXPECT_EQ(frame(), (Trace{"right.Update", "left.Update", "card.Update"}));
}

struct Spawner : Behaviour {
    Trace* log;
    bool spawned = false;
    explicit Spawner(Trace* l) : log(l) {}
    // The flag is set before the child is made, so later frames add nothing. The new node joins
    // the tree while the engine is still running updates.
    void Update() override {
        if (spawned) return;
        spawned = true;
        GetEngine().CreateNode("Child", &GetNode())->AddComponent<Logged>(log, "late");
    }
};

TEST_F(EngineTest, BehaviourAddedDuringUpdateStartsNextFrame) {
    engine.CreateNode("S")->AddComponent<Spawner>(&log);
    // The child wakes and is enabled inside the frame that made it, but its Start and Update wait
    // for the next one.
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log, (Trace{"late.Awake", "late.OnEnable"}));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log, (Trace{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

// Has no Update of its own, so it shows that Start does not depend on there being one.
struct NoUpdate : Behaviour {
    int starts = 0;
    void Start() override { ++starts; }
};

TEST_F(EngineTest, StartRunsOnceEvenWithoutUpdateAndAfterReenabling) {
    auto& b = engine.CreateNode("N")->AddComponent<NoUpdate>();
    engine.Frame(1.0 / 60);
    b.SetEnabled(false);
    b.SetEnabled(true);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(b.starts, 1);
}

}  // namespace
