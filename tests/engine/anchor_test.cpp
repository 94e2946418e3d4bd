// The canvas takes the screen's shape; anchored nodes keep to their edges on every shape.
#include "engine_fixture.h"

using namespace eng;

namespace {

struct Box2 {
    float x0, y0, x1, y1;
};
Box2 WorldBox(const Node& n) {
    const Vec2 c = n.WorldPosition(), s = n.WorldScale();
    const float hw = n.Size().x * std::fabs(s.x) * 0.5f, hh = n.Size().y * std::fabs(s.y) * 0.5f;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

TEST_F(EngineTest, TheCanvasTakesTheScreensShapeAroundTheReference) {
    std::vector<CanvasInfo> seen;
    engine.AddCanvasListener([&](const CanvasInfo& c) { seen.push_back(c); });
    struct Case {
        int w, h;
        OrientationLock lock;
        float canvasW, canvasH;
        bool landscape;
    } cases[] = {
        {390, 844, OrientationLock::Portrait, 800, 1731.28f, false},    // tall phone: taller canvas
        {1170, 2532, OrientationLock::Portrait, 800, 1731.28f, false},  // same shape, more pixels
        {540, 864, OrientationLock::Portrait, 800, 1280, false},        // the reference shape
        {768, 1024, OrientationLock::Portrait, 960, 1280, false},       // squatter: wider canvas
        {1280, 800, OrientationLock::Auto, 1280, 800, true},
        {1920, 1080, OrientationLock::Auto, 1422.22f, 800, true},
        {1024, 768, OrientationLock::Auto, 1280, 960, true},
        {1920, 1080, OrientationLock::Portrait, 2275.56f, 1280, false},  // a wide window kept upright
    };
    for (const auto& c : cases) {
        platform.SetScreenSize(c.w, c.h);
        platform.SetOrientation(c.lock);
        engine.Frame(1.0 / 60);
        const CanvasInfo& k = engine.Canvas();
        EXPECT_NEAR(k.width, c.canvasW, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(k.height, c.canvasH, 0.01f) << c.w << "x" << c.h;
        EXPECT_EQ(k.landscape, c.landscape) << c.w << "x" << c.h;
        EXPECT_GE(k.width, k.refWidth);
        EXPECT_GE(k.height, k.refHeight);
        EXPECT_EQ(engine.Root().Size(), (Vec2{k.width, k.height}));
        // The screen's corners are the canvas's corners: no bands anywhere.
        const Vec2 tl = engine.ScreenToCanvas(0, 0), br = engine.ScreenToCanvas(float(c.w), float(c.h));
        EXPECT_NEAR(tl.x, -k.width / 2, 0.01f);
        EXPECT_NEAR(tl.y, k.height / 2, 0.01f);
        EXPECT_NEAR(br.x, k.width / 2, 0.01f);
        EXPECT_NEAR(br.y, -k.height / 2, 0.01f);
    }
    EXPECT_EQ(seen.size(), std::size(cases));  // 1170x2532 has 390x844's canvas, but new pixels
    engine.Frame(1.0 / 60);
    EXPECT_EQ(seen.size(), std::size(cases));  // no change, no call

    platform.SetScreenSize(1600, 2560);
    platform.SetOrientation(OrientationLock::Auto);
    engine.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(engine.CanvasScale(), 2);
    EXPECT_EQ(engine.CanvasToScreen({-400, 640}), (Vec2{0, 0}));
}

// Pins, strips and fills over screen shapes, the safe area on top: every anchored node ends
// where its anchor says, after each change of shape and without any layout code running.
TEST_F(EngineTest, AnchoredNodesKeepToTheirEdgesOnEveryScreenShape) {
    Node* screen = engine.CreateNode("Screen");
    screen->SetAnchor(Anchor::Fill());
    Node* fill = Box("Dim", {}, {10, 10}, screen);
    fill->SetAnchor(Anchor::Fill());
    Node* topBar = Box("TopBar", {}, {10, 110}, screen);
    topBar->SetAnchor(Anchor::Top().InSafeArea());
    Node* banner = Box("Banner", {}, {800, 100}, screen);
    banner->SetAnchor(Anchor::Pin(at::kBottom).InSafeArea());
    Node* corner = Box("Close", {}, {88, 88}, screen);
    corner->SetAnchor(Anchor::Pin(at::kTopRight, {-20, -30}).InSafeArea());
    Node* side = Box("Side", {}, {100, 10}, screen);
    side->SetAnchor(Anchor::Left(16, 200));  // a column 16 in from the left, 200 clear top and bottom
    Node* label = Box("Label", {}, {40, 20}, topBar);  // anchored inside an anchored strip
    label->SetAnchor(Anchor::Pin(at::kLeft, {24, 0}));

    struct Case {
        int w, h;
        Rect safe;  // pixels, lower-left origin; w = 0: the whole screen
    } cases[] = {
        {390, 844, {}},
        {390, 844, {0, 34, 390, 763}},  // a notch at the top and a home bar at the bottom
        {1170, 2532, {0, 102, 1170, 2289}},
        {768, 1024, {}},
        {1280, 800, {44, 0, 1192, 800}},  // landscape, notches at the sides
        {1920, 1080, {}},
    };
    platform.SetOrientation(OrientationLock::Auto);
    for (const Case& c : cases) {
        platform.SetScreenSize(c.w, c.h);
        platform.SetSafeArea(c.safe.w > 0 ? std::optional<Rect>(c.safe) : std::nullopt);
        engine.Frame(1.0 / 60);
        const CanvasInfo& k = engine.Canvas();
        const float L = -k.width / 2, R = k.width / 2, B = -k.height / 2, T = k.height / 2;
        const float sL = L + k.safe.left, sR = R - k.safe.right, sB = B + k.safe.bottom, sT = T - k.safe.top;
        const float unit = float(c.w) / k.width;
        if (c.safe.w > 0) {
            EXPECT_NEAR(k.safe.top, (float(c.h) - c.safe.y - c.safe.h) / unit, 0.01f);
            EXPECT_NEAR(k.safe.left, c.safe.x / unit, 0.01f);
        }
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto near = [](Box2 b, Box2 e) {
            EXPECT_NEAR(b.x0, e.x0, 0.01f);
            EXPECT_NEAR(b.y0, e.y0, 0.01f);
            EXPECT_NEAR(b.x1, e.x1, 0.01f);
            EXPECT_NEAR(b.y1, e.y1, 0.01f);
        };
        near(WorldBox(*fill), {L, B, R, T});
        near(WorldBox(*topBar), {sL, sT - 110, sR, sT});
        near(WorldBox(*banner), {-400 + (sL + sR) / 2, sB, 400 + (sL + sR) / 2, sB + 100});
        near(WorldBox(*corner), {sR - 20 - 88, sT - 30 - 88, sR - 20, sT - 30});
        near(WorldBox(*side), {L + 16, B + 200, L + 116, T - 200});
        near(WorldBox(*label), {sL + 24, sT - 55 - 10, sL + 64, sT - 55 + 10});
    }
}

TEST_F(EngineTest, AnAnchorFollowsItsParentsAndItsOwnSize) {
    Node* panel = Box("Panel", {}, {600, 400});
    Node* ok = Box("Ok", {}, {200, 80}, panel);
    ok->SetAnchor(Anchor::Pin(at::kBottomRight, {-30, 30}));
    EXPECT_EQ(ok->Position(), (Vec2{300 - 30 - 100, -200 + 30 + 40}));
    panel->SetSize({500, 300});  // a resized parent re-places its anchored children
    EXPECT_EQ(ok->Position(), (Vec2{250 - 30 - 100, -150 + 30 + 40}));
    ok->SetSize({100, 80});  // the corner stays where it was pinned
    EXPECT_EQ(ok->Position(), (Vec2{250 - 30 - 50, -150 + 30 + 40}));
    ok->SetScale(0.5f);  // scale is taken when placed: the pinned corner holds the shown size
    ok->ApplyAnchor();
    EXPECT_EQ(ok->Position(), (Vec2{250 - 30 - 25, -150 + 30 + 20}));

    // A hand-set position holds until the anchor applies again; a cleared anchor never does.
    ok->SetPosition({0, 0});
    EXPECT_EQ(ok->Position(), (Vec2{0, 0}));
    ok->ClearAnchor();
    panel->SetSize({700, 500});
    EXPECT_EQ(ok->Position(), (Vec2{0, 0}));

    // Moving under another parent without keeping the world place puts it on its anchor there.
    Node* strip = Box("Strip", {}, {50, 50}, panel);
    strip->SetAnchor(Anchor::Bottom(10));
    EXPECT_EQ(strip->Size(), (Vec2{700, 50}));
    Node* other = Box("Other", {0, 1000}, {300, 300});
    strip->SetParent(other, false);
    EXPECT_EQ(strip->Size(), (Vec2{300, 50}));
    EXPECT_EQ(strip->Position(), (Vec2{0, -150 + 10 + 25}));
}

}  // namespace
