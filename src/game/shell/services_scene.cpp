/*
 * Supplies the factories that make the services' popups and reporting objects, and connects the
 * services back to the game. BuildServices adds the creator with these factories, takes the
 * services object from the context and then sets its sound and map lesson hooks. Factories and
 * hooks hold a pointer to the context, so the context must outlive them.
 */
#include "game/shell/services_scene.h"

#include "game/core/menu_widgets.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/services/gdpr_popup.h"
#include "game/services/kelp_unified_creator.h"
#include "game/services/no_internet_popup.h"
#include "game/services/pop_up_rate_controller.h"
#include "game/services/rate_game_controller.h"
#include "game/services/service_reporters.h"

namespace rf {

ServiceTemplates DefaultServiceTemplates(GameContext& ctx) {
    GameContext* c = &ctx;
    ServiceTemplates t;
    t.noInternet = [c](eng::Node* parent) { return &NoInternetPopup::Build(*c, parent).GetNode(); };
    t.gdpr = [c](eng::Node* parent) { return &GDPRPopup::Build(*c, parent).GetNode(); };
    // The popup and the rating panel share one parent, and returning that parent lets the caller
    // handle the two as one object.
    t.rateUs = [c](eng::Node* parent) {
        eng::Node* manager = ui::MakeNode(parent, "RateUsManager", {}, {800, 1280});
        manager->SetAnchor(eng::Anchor::Fill());
        PopUpRateController::Build(*c, manager);
        RateGameController::Build(*c, manager);
        return manager;
    };
    // The reporting objects send through the gate of the services object they belong to.
    t.attribution = [c](eng::Node* parent) -> eng::Node* {
        // Consent is looked up when the factory runs, not when the templates are made. Without it
        // the factory returns null, so callers must accept a null node.
        if (!c->consent) return nullptr;
        eng::Node* n = parent->CreateChild("Attribution");
        n->AddComponent<AttributionTracker>(*c, *c->consent);
        return n;
    };
    t.appMetrics = [c](eng::Node* parent) -> eng::Node* {
        if (!c->consent) return nullptr;
        eng::Node* n = parent->CreateChild("AppMetrics");
        n->AddComponent<AppMetrics>(*c, *c->consent);
        return n;
    };
    return t;
}

KelpUnifiedControl& BuildServices(GameContext& ctx, ServiceSwitches switches) {
    eng::Node* node = ctx.engine.CreateNode("KelpUnifiedCreator");
    node->AddComponent<KelpUnifiedCreator>(ctx, DefaultServiceTemplates(ctx), switches);
    // Adding the creator must have filled ctx.services by now, so this line cannot move above it.
    KelpUnifiedControl& services = *ctx.services;
    GameContext* c = &ctx;
    services.hooks.playSound = [c](const std::string& id) { PlaySound(*c, id); };
    services.hooks.showMapTutorial = [c] {
        // The tutorial is looked up at each call, so it may be created after the services; until
        // then the hook does nothing.
        if (c->tutorial) c->tutorial->ShowTutorial(TutorialFor::MAP);
    };
    return services;
}

nlohmann::json ServicesStateJson(const GameContext& ctx) {
    // Before the services exist the report is an empty object, so readers get an object in either
    // case.
    return ctx.services ? ctx.services->StateJson() : nlohmann::json::object();
}

}  // namespace rf
