/*
 * Makes sure a services object exists and is initialised with the scene's templates and switches,
 * then, in a development build, routes four function keys to the test entries. Each of those
 * entries first checks that the service it needs is in the context and does nothing when it is
 * absent.
 */
#include "game/services/kelp_unified_creator.h"

#include "engine/platform.h"
#include "game/core/ads_service.h"
#include "game/services/rate_game_controller.h"

namespace rf {

void KelpUnifiedCreator::Awake() {
    KelpUnifiedControl* services = ctx.services;
    if (!services) {
        // Its popups fill the screen, so it does too.
        eng::Node* node = GetEngine().CreateNode("KelpUnifiedControl");
        node->SetAnchor(eng::Anchor::Fill());
        services = &node->AddComponent<KelpUnifiedControl>(ctx);
    }
    // An object that is already initialised keeps the templates and switches it has; this
    // creator's values are then not used.
    if (!services->Initialised()) services->Init(templates, switches);
}

void KelpUnifiedCreator::Start() {
    if (!GetEngine().GetPlatform().DevBuild()) return;
    GetEngine().GetInput().AddKeyListener(
        [this](const std::string& key) {
            if (key == "F6") TryADS();
            else if (key == "F7") TryShowBanner();
            else if (key == "F8") TryHideBanner();
            else if (key == "F10") TryRatingPanel();
        },
        this);
}

void KelpUnifiedCreator::TryRatingPanel() {
    if (ctx.services && ctx.services->RatePanel()) ctx.services->RatePanel()->Show();
}

void KelpUnifiedCreator::TryADS() {
    if (ctx.ads) ctx.ads->ShowInterstitial(nullptr, nullptr);
}

void KelpUnifiedCreator::TryShowBanner() {
    if (ctx.ads) ctx.ads->ShowBanner();
}

void KelpUnifiedCreator::TryHideBanner() {
    if (ctx.ads) ctx.ads->HideBanner();
}

}  // namespace rf
