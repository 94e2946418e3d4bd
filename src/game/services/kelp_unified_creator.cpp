#include "game/services/kelp_unified_creator.h"

#include "game/core/ads_service.h"

namespace rf {

void KelpUnifiedCreator::Awake() {
    KelpUnifiedControl* services = ctx.services;
    if (!services) {
        // Its popups fill the screen, so it does too.
        eng::Node* node = GetEngine().CreateNode("KelpUnifiedControl");
        node->SetAnchor(eng::Anchor::Fill());
        services = &node->AddComponent<KelpUnifiedControl>(ctx);
    }
    if (!services->Initialised()) services->Init(templates, switches);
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
