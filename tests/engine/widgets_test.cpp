// Animator clips and cues, scroll area, grid layout, draw list, canvas orientation.
#include <nlohmann/json.hpp>

#include "engine_fixture.h"

using namespace eng;

namespace {

// The cues of "Show" stand out of time order on purpose: the tests expect Begin, StarSound, End.
// "Show" gives no length, and its last key is at 0.75, yet the cue at 1.0 must still fire, so a
// clip's end has to take its cues into account.
const char* kClips = R"({"clips": [
  {"name": "Show", "tracks": [
     {"property": "groupAlpha", "keys": [[0, 0], [0.5, 1]]},
     {"path": "Star", "property": "scale", "keys": [[0.25, 0], [0.75, 2]]},
     {"path": "Star", "property": "active", "keys": [[0, 0], [0.5, 1]]}],
   "cues": [{"time": 0.5, "name": "StarSound"}, {"time": 0, "name": "Begin"}, {"time": 1.0, "name": "End"}]},
  {"name": "Pulse", "length": 0.2, "loop": true, "tracks": [{"property": "rotation", "keys": [[0, 0], [0.2, 20]]}],
   "cues": [{"time": 0.1, "name": "Tick"}]}
]})";

struct AnimScene : EngineTest {
    Node* popup = nullptr;
    Node* star = nullptr;
    Animator* anim = nullptr;
    // Each fired cue with the frame it fired on, so one comparison checks names, order and timing
    // together.
    std::vector<std::pair<std::string, uint64_t>> cues;
    void SetUp() override {
        popup = engine.CreateNode("Popup");
        popup->AddComponent<CanvasGroup>(0.f);
        star = popup->CreateChild("Star");
        anim = &popup->AddComponent<Animator>();
        // The clips are moved out of the returned vector, which the range-for keeps alive until
        // the loop ends.
        for (auto& clip : LoadAnimClips(kClips, "test clips")) anim->AddClip(std::move(clip));
        // The lambda copies only the pointer `name`. That holds because it points at a string
        // literal, which outlives the handler.
        for (const char* name : {"StarSound", "Begin", "End", "Tick"})
            anim->OnCue(name, [this, name] { cues.push_back({name, engine.Time().frameCount}); });
    }
};

TEST_F(AnimScene, TracksSampleAndCuesFireAtTheirTimes) {
    engine.Advance(0.1);  // start part-way into the run
    anim->Play("Show");   // played at frame 6: time 0 is sampled on this frame's step
    engine.Frame(1.0 / 60);
    EXPECT_EQ(popup->GetCanvasGroup()->Alpha(), 0);
    EXPECT_FALSE(star->ActiveSelf());
    // Alpha runs from 0 to 1 over 0.5 s, so it is halfway here, while the scale track is only at
    // its first key and still gives 0.
    engine.Advance(0.25);  // clip time 0.25
    EXPECT_NEAR(popup->GetCanvasGroup()->Alpha(), 0.5, 1e-3);
    EXPECT_NEAR(star->Scale().x, 0, 1e-4);
    // Scale is midway between its keys at 0.25 and 0.75, hence 1 out of 2.
    engine.Advance(0.25);  // 0.5
    EXPECT_TRUE(star->ActiveSelf());
    EXPECT_NEAR(star->Scale().x, 1, 1e-3);
    EXPECT_TRUE(anim->IsPlaying("Show"));
    // This runs well past the end of the clip. A finished clip leaves the last key's value in
    // place, so scale stays at 2.
    engine.Advance(1);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_NEAR(star->Scale().x, 2, 1e-4);
    // Begin on the play frame (7), StarSound 0.5 s later (37), End at 1.0 s (67).
    std::vector<std::pair<std::string, uint64_t>> want = {{"Begin", 7}, {"StarSound", 37}, {"End", 67}};
    EXPECT_EQ(cues, want);
}

TEST_F(AnimScene, LoopingClipFiresItsCueEveryRoundUntilStopped) {
    anim->Play("Pulse");
    // The extra frame is the one that samples time 0. The full second after it holds five rounds
    // of 0.2 s, with ticks at 0.1, 0.3, 0.5, 0.7 and 0.9.
    engine.Advance(1.0 + 1.0 / 60);
    EXPECT_EQ(cues.size(), 5u);
    EXPECT_TRUE(anim->IsPlaying());
    anim->Stop();
    engine.Advance(1);
    EXPECT_EQ(cues.size(), 5u);
    // An unknown clip name is reported in the log, not thrown.
    anim->Play("Missing");
    EXPECT_TRUE(LogHas("no clip 'Missing'"));
}

TEST_F(AnimScene, CueMayStartAnotherClip) {
    // The handler calls Play while the animator is still stepping "Show", so firing a cue must
    // tolerate the current clip changing under it. "Pulse" loops, so it is still playing when the
    // 0.6 s are over.
    anim->OnCue("StarSound", [this] { anim->Play("Pulse"); });
    anim->Play("Show");
    engine.Advance(0.6);
    EXPECT_TRUE(anim->IsPlaying("Pulse"));
    bool endSeen = std::any_of(cues.begin(), cues.end(), [](const auto& c) { return c.first == "End"; });
    EXPECT_FALSE(endSeen);
}

TEST(AnimClips, BadDocumentsNameTheFieldAtFault) {
    // `mentions` is a piece of text the error must contain. The last case is cut-off JSON with no
    // field to blame, so it asks for the file name alone.
    struct Case {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"({"nope": []})", "clips"},
        {R"({"clips": [{"tracks": []}]})", "'name'"},
        {R"({"clips": [{"name": "A", "tracks": [{"property": "wobble", "keys": [[0, 1]]}]}]})", "wobble"},
        {R"({"clips": [{"name": "A", "tracks": [{"property": "x", "keys": [[0]]}]}]})", "tracks[0]"},
        {R"({"clips": [{"name": "A", "cues": [{"time": "soon", "name": "X"}]}]})", "cue time"},
        {R"({"clips": [)", "file.json"},
    };
    for (const auto& c : cases) {
        try {
            LoadAnimClips(c.json, "file.json");
            // Reached only when the loader did not throw; without it an accepted bad document
            // would pass unnoticed. An exception of another type is not caught below and fails the
            // test as well.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const AnimClipError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("file.json"), std::string::npos) << e.what();
        }
    }
}

struct ScrollScene : EngineTest {
    ScrollArea* scroll = nullptr;
    Node* content = nullptr;
    void SetUp() override {
        // A 400-high view over 1200-high content leaves 800 units of travel, so content y runs
        // from -400 (top) to 400 (bottom).
        Node* view = Box("View", {0, 0}, {400, 400});
        scroll = &view->AddComponent<ScrollArea>();
        content = engine.CreateNode("Content", view);
        content->SetSize({400, 1200});
        scroll->SetContent(content);
    }
    // Each move gets its own frame, so the scroll area sees a steady motion and not one jump. The
    // last step lands exactly on toY, so the release adds no movement. `steps` sets the speed:
    // fewer steps make a faster drag.
    void Drag(float fromY, float toY, int steps) {
        engine.GetInput().PointerDown(0, fromY);
        engine.Frame(1.0 / 60);
        for (int i = 1; i <= steps; ++i) {
            engine.GetInput().PointerMove(0, fromY + (toY - fromY) * float(i) / float(steps));
            engine.Frame(1.0 / 60);
        }
        engine.GetInput().PointerUp(0, toY);
        engine.Frame(1.0 / 60);
    }
};

TEST_F(ScrollScene, NormalisedPositionMapsTopToOneAndBottomToZero) {
    std::vector<float> seen;
    scroll->OnValueChanged([&](float v) { seen.push_back(v); });
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_EQ(content->Position().y, -400);  // content top on the viewport top
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_EQ(content->Position().y, 400);
    // y = 400 - 800 * 0.25 = 200.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_EQ(content->Position().y, 200);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.25f);
    // One notification per set, with exact values. This is checked before the wheel step below,
    // which may add a value of its own.
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 0.25f}));
    scroll->Scroll(1);  // wheel up shows what is above
    EXPECT_GT(scroll->VerticalNormalizedPosition(), 0.25f);
}

TEST_F(ScrollScene, FlingCarriesOnAndSlowsToAStop) {
    scroll->SetVerticalNormalizedPosition(1);
    // The pointer moves 50 units a frame, about 3000 units a second, so the bound of 500 below is
    // a loose one.
    Drag(-150, 150, 6);  // fast upward fling: 300 units in 0.1 s
    float afterRelease = content->Position().y;
    EXPECT_GT(scroll->Velocity(), 500);
    // While the content coasts, the engine must keep asking for frames, or the motion would freeze
    // without input.
    EXPECT_TRUE(engine.NeedsFrames());
    engine.Advance(0.2);
    EXPECT_GT(content->Position().y, afterRelease);
    float slower = scroll->Velocity();
    engine.Advance(0.2);
    EXPECT_LT(scroll->Velocity(), slower);
    engine.Advance(10);
    EXPECT_EQ(scroll->Velocity(), 0);
    EXPECT_FALSE(scroll->IsMoving());
    float y = content->Position().y;
    EXPECT_LE(y, 400.0f + 0.01f);  // at most the bottom end, after any spring-back
    EXPECT_GE(y, -400.0f);
}

TEST_F(ScrollScene, PulledPastTheEndSpringsBack) {
    scroll->SetVerticalNormalizedPosition(1);
    // With inertia off, only the spring moves the content after the release.
    scroll->inertia = false;
    Drag(100, -100, 4);  // pulls the content down past its top
    EXPECT_LT(content->Position().y, -400);
    EXPECT_GT(content->Position().y, -400 - 200);  // the rubber band gives less than the pull
    engine.Advance(1);
    EXPECT_NEAR(content->Position().y, -400, 0.01);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
}

TEST_F(EngineTest, GridPlacesActiveChildrenInCells) {
    Node* grid = engine.CreateNode("Grid");
    grid->SetSize({320, 400});
    auto& g = grid->AddComponent<GridLayout>();
    g.cellSize = {100, 50};
    g.spacing = {10, 20};
    std::vector<Node*> kids;
    for (int i = 0; i < 5; ++i) kids.push_back(grid->CreateChild(Numbered("C", i)));
    // An inactive child takes no cell: C2 moves up into the second column, and the {0, 0} entry
    // for index 1 below is a filler that is not compared.
    kids[1]->SetActive(false);
    // Lays out at once, without waiting for a frame. Three columns need 3 * 100 + 2 * 10 = 320,
    // exactly the grid's width.
    g.Apply();
    // Upper-left start, 3 columns fit 320: x = -110, 0, 110; rows at y = 175, 105.
    const Vec2 want[] = {{-110, 175}, {0, 0}, {0, 175}, {110, 175}, {-110, 105}};
    for (int i : {0, 2, 3, 4}) EXPECT_EQ(kids[size_t(i)]->Position(), want[i]) << i;
    EXPECT_EQ(kids[0]->Size(), (Vec2{100, 50}));

    g.columns = 2;
    g.startCorner = GridLayout::Corner::LowerRight;
    g.childAlign = GridLayout::Align::MiddleCenter;
    // Four active children in two columns make two rows, so the height becomes 2 * 50 + 20 = 120.
    g.fitHeight = true;
    engine.Frame(1.0 / 60);  // grids lay out every frame too
    EXPECT_EQ(grid->Size().y, 120);
    // Filling starts at the lower right and goes left, then up. Cell centres lie half a cell plus
    // half a gap from the middle: 50 + 5 = 55 across and 25 + 10 = 35 up or down.
    EXPECT_EQ(kids[0]->Position(), (Vec2{55, -35}));
    EXPECT_EQ(kids[2]->Position(), (Vec2{-55, -35}));
    EXPECT_EQ(kids[3]->Position(), (Vec2{55, 35}));
    EXPECT_EQ(kids[4]->Position(), (Vec2{-55, 35}));
}

TEST_F(EngineTest, DrawListOrdersMultipliesAlphaAndSkipsTheInvisible) {
    Node* panel = engine.CreateNode("Panel");
    panel->AddComponent<CanvasGroup>(0.5f);
    Node* back = Box("Back", {0, 0}, {100, 100}, panel);
    back->GetComponent<Image>()->SetAlpha(0.5f);
    Node* label = engine.CreateNode("Label", panel);
    label->SetScale(2);
    auto& text = label->AddComponent<Text>("Level 3", 40);
    text.SetBold(true);
    Node* gone = Box("Clear", {0, 0}, {10, 10}, panel);
    gone->GetComponent<Image>()->SetAlpha(0);
    Node* hiddenGroup = engine.CreateNode("HiddenGroup");
    hiddenGroup->AddComponent<CanvasGroup>(0.f);
    Box("Under", {0, 0}, {10, 10}, hiddenGroup);
    Node* line = engine.CreateNode("Path");
    line->AddComponent<PathLine>().SetPoints({{0, 0}, {100, 0}, {100, 100}});

    const DrawList& dl = engine.BuildDrawList();
    // Back, Label and two segments of the three-point line. Clear has alpha 0, and Under sits in a
    // group with alpha 0, so neither is listed.
    ASSERT_EQ(dl.items.size(), 4u);
    EXPECT_EQ(dl.items[0].nodeId, back->Id());
    // Group alpha times image alpha: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(dl.items[0].color.a, 0.25f);
    EXPECT_EQ(dl.items[1].kind, DrawItem::Kind::Text);
    EXPECT_EQ(dl.items[1].text, "Level 3");
    // The node's scale of 2 is folded into the font size of 40.
    EXPECT_FLOAT_EQ(dl.items[1].fontSize, 80);
    EXPECT_TRUE(dl.items[1].bold);
    EXPECT_FLOAT_EQ(dl.items[2].cx, 50);  // first segment, centred, along x
    EXPECT_NEAR(dl.items[3].rotation, 90, 1e-4);
    EXPECT_EQ(dl.canvasW, 800);

    // Copied by value, so later builds cannot change the number compared against.
    uint64_t rev = dl.revision;
    engine.Frame(1.0 / 60);
    back->SetPosition({0, 0});  // same value: nothing changed
    EXPECT_EQ(engine.BuildDrawList().revision, rev);
    back->SetPosition({5, 0});
    EXPECT_EQ(engine.BuildDrawList().revision, rev + 1);
    // The revision counts changes, not builds: a second build with nothing new keeps it.
    EXPECT_EQ(engine.BuildDrawList().revision, rev + 1);
    text.SetValue("Level 4");
    EXPECT_EQ(engine.BuildDrawList().items[1].text, "Level 4");
}

TEST_F(EngineTest, ScrollViewportCullsWhatLiesOutside) {
    // A plain node, not a Box, so the view itself adds no draw item to the count.
    Node* view = engine.CreateNode("View");
    view->SetSize({400, 400});
    auto& scroll = view->AddComponent<ScrollArea>();
    Node* content = engine.CreateNode("Content", view);
    content->SetSize({400, 1200});
    scroll.SetContent(content);
    scroll.SetVerticalNormalizedPosition(1);  // content y = -400: local y 400 is on screen at 0
    Node* inView = Box("InView", {0, 400}, {100, 100}, content);
    // Lands at -200 - 400 = -600, while the view shows -200 to 200.
    Node* below = Box("Below", {0, -200}, {100, 100}, content);
    const DrawList& dl = engine.BuildDrawList();
    ASSERT_EQ(dl.items.size(), 1u);
    EXPECT_EQ(dl.items[0].nodeId, inView->Id());
    std::vector<std::string> visible;
    engine.ForEachVisible([&](const NodeInfo& info) { visible.push_back(info.path); });
    EXPECT_EQ(std::count(visible.begin(), visible.end(), "Canvas/View/Content/InView"), 1);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), "Canvas/View/Content/Below"), 0);
    EXPECT_EQ(engine.GetInput().HitTest(0, -600), nullptr);  // Below is there, but clipped
    // The same point now reaches Below, which shows that clipping alone hid it from the hit test.
    scroll.clip = false;
    EXPECT_EQ(engine.GetInput().HitTest(0, -600), below);
}

}  // namespace
