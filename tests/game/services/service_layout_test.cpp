// The services' popups on every screen shape: the dim covers the whole screen, the panel
// stays inside the safe area, and every button is big enough for a thumb and inside its
// panel, apart from the others.
#include <gtest/gtest.h>

#include <vector>

#include "game/layout_checks.h"
#include "game/map/home_fixture.h"
#include "game/services/gdpr_popup.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/no_internet_popup.h"
#include "game/services/pop_up_rate_controller.h"
#include "game/services/rate_game_controller.h"

namespace rf::test {
namespace {

// Walks the branch depth first and appends to the caller's list without clearing it. An inactive
// node ends its whole branch, so hidden buttons are never measured.
void Buttons(eng::Node& n, std::vector<eng::Node*>& out) {
    if (!n.ActiveInHierarchy()) return;
    if (n.GetComponent<eng::Button>()) out.push_back(&n);
    for (size_t i = 0; i < n.ChildCount(); ++i) Buttons(*n.Child(i), out);
}

struct ServiceLayout : HomeGame {
    ServiceLayout() { consentGiven = false; }
    // An ASSERT that fails leaves the test body at once and skips the clean-up at the end of its
    // loop, so the safe area and the prefs are reset here as well.
    void TearDown() override {
        HomeGame::TearDown();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
};

TEST_F(ServiceLayout, EveryPopupFillsTheScreenAndKeepsItsButtonsInReach) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        // Has to come before Boot, and again for each such shape, because every pass ends by
        // wiping the prefs.
        if (shape.rotation) prefs.SetInt(std::string(keys::ORIENT_MODE), 0);
        platform.SetSafeArea(shape.SafeArea());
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
        const Box canvas = ScreenBox(c), safe = SafeBox(c);
        const eng::Node* roots[] = {engine->FindByName("GDPRPopup"), noInternet, services.RateUs()->frame.root,
                                    services.RatePanel()->frame.root};
        for (const eng::Node* root : roots) {
            // Fatal on purpose: the lines below dereference the root.
            ASSERT_NE(root, nullptr);
            SCOPED_TRACE(root->Name());
            const Box dim = WorldBox(*root->Find("Dim"));
            // Inside is asked both ways, so the dim may neither fall short of the canvas nor stick
            // out of it.
            EXPECT_TRUE(canvas.Inside(dim) && dim.Inside(canvas)) << "the dim is the whole screen";
            const Box panel = WorldBox(*root->Find("Fit/Panel"));
            EXPECT_TRUE(Within(panel, safe));
            std::vector<eng::Node*> buttons;
            Buttons(*root->Find("Fit/Panel"), buttons);
            // With no buttons found, the loop below would pass without checking anything.
            EXPECT_GE(buttons.size(), 1u);
            std::vector<Box> boxes;
            for (eng::Node* b : buttons) {
                const Box box = WorldBox(*b);
                EXPECT_GE(box.H(), kThumb) << b->Name();
                EXPECT_TRUE(Within(box, panel)) << b->Name();
                // The list holds only the buttons already visited, so each pair is compared once
                // and no button is compared with itself.
                EXPECT_TRUE(ApartFrom(box, boxes)) << b->Name();
                boxes.push_back(box);
            }
        }
        // The next shape boots a new engine; the old one goes first, before the safe area and
        // prefs it ran with are reset.
        engine.reset();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
}

}  // namespace
}  // namespace rf::test
