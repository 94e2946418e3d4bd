// The services' popups on every screen shape: the dim covers the whole screen, the panel
// stays inside the safe area, and every button is big enough for a thumb and inside its
// panel, apart from the others.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/map/home_fixture.h"
#include "game/services/gdpr_popup.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/no_internet_popup.h"
#include "game/services/pop_up_rate_controller.h"
#include "game/services/rate_game_controller.h"

namespace rf::test {
namespace {

struct Box {
    float x0, y0, x1, y1;
    bool Inside(const Box& o, float slack = 0.5f) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    float H() const { return y1 - y0; }
};

Box WorldBox(const eng::Node& n) {
    const eng::Vec2 c = n.WorldPosition(), s = n.WorldScale();
    const float hw = n.Size().x * std::fabs(s.x) / 2, hh = n.Size().y * std::fabs(s.y) / 2;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

void Buttons(eng::Node& n, std::vector<eng::Node*>& out) {
    if (!n.ActiveInHierarchy()) return;
    if (n.GetComponent<eng::Button>()) out.push_back(&n);
    for (size_t i = 0; i < n.ChildCount(); ++i) Buttons(*n.Child(i), out);
}

struct Shape {
    const char* name;
    int w, h;
    bool rotation;
    eng::Rect safe;  // pixels, lower-left origin; w = 0: the whole screen
};

const Shape kShapes[] = {
    {"phone 390x844", 390, 844, false, {}},
    {"phone with notch 1170x2532", 1170, 2532, false, {0, 102, 1170, 2289}},
    {"540x864", 540, 864, false, {}},
    {"tablet 768x1024", 768, 1024, false, {}},
    {"landscape 1280x800", 1280, 800, true, {}},
    {"landscape with notches 2532x1170", 2532, 1170, true, {141, 63, 2250, 1107}},
    {"desktop 1920x1080", 1920, 1080, true, {}},
    {"desktop 1920x1080, kept upright", 1920, 1080, false, {}},
};

struct ServiceLayout : HomeGame {
    ServiceLayout() { consentGiven = false; }
    void TearDown() override {
        HomeGame::TearDown();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
};

TEST_F(ServiceLayout, EveryPopupFillsTheScreenAndKeepsItsButtonsInReach) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        if (shape.rotation) prefs.SetInt(std::string(keys::ORIENT_MODE), 0);
        if (shape.safe.w > 0) platform.SetSafeArea(shape.safe);
        Boot(std::nullopt, shape.w, shape.h);
        Advance(1.6);  // the consent question is up
        KelpUnifiedControl& services = *Ctx().services;
        ASSERT_TRUE(services.GDPRShown());
        // The other three, each over the last.
        eng::Node* noInternet = services.templates.noInternet(&services.GetNode());
        services.RateUs()->ShowPopUpRate();
        services.RatePanel()->Show();
        Advance(0.5);

        const eng::CanvasInfo& c = engine->Canvas();
        const Box canvas{-c.width / 2, -c.height / 2, c.width / 2, c.height / 2};
        const Box safe{canvas.x0 + c.safe.left, canvas.y0 + c.safe.bottom, canvas.x1 - c.safe.right,
                       canvas.y1 - c.safe.top};
        const eng::Node* roots[] = {engine->FindByName("GDPRPopup"), noInternet, services.RateUs()->frame.root,
                                    services.RatePanel()->frame.root};
        for (const eng::Node* root : roots) {
            ASSERT_NE(root, nullptr);
            SCOPED_TRACE(root->Name());
            const Box dim = WorldBox(*root->Find("Dim"));
            EXPECT_TRUE(canvas.Inside(dim) && dim.Inside(canvas)) << "the dim is the whole screen";
            const Box panel = WorldBox(*root->Find("Fit/Panel"));
            EXPECT_TRUE(panel.Inside(safe));
            std::vector<eng::Node*> buttons;
            Buttons(*root->Find("Fit/Panel"), buttons);
            EXPECT_GE(buttons.size(), 1u);
            std::vector<Box> boxes;
            for (eng::Node* b : buttons) {
                const Box box = WorldBox(*b);
                EXPECT_GE(box.H(), 88.f) << b->Name();
                EXPECT_TRUE(box.Inside(panel)) << b->Name();
                for (const Box& other : boxes) EXPECT_FALSE(box.Overlaps(other)) << b->Name();
                boxes.push_back(box);
            }
        }
        engine.reset();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
}

}  // namespace
}  // namespace rf::test
