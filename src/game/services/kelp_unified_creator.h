// Placed with the scene: holds the designer's switches and templates for the services and
// hands them over when it is made, making the services object first when there is none.
// Its test entries let a designer try adverts and the rating panel by hand; a development
// build answers keys with them (F6 an interstitial, F7 / F8 the banner on / off, F10 the
// rating panel).
#pragma once

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/services/kelp_unified_control.h"

namespace rf {

class KelpUnifiedCreator final : public eng::Behaviour {
public:
    // `templates` and `switches` are the designer's values, handed over in Awake.
    KelpUnifiedCreator(GameContext& ctx, ServiceTemplates templates, ServiceSwitches switches)
        : ctx(ctx), templates(std::move(templates)), switches(switches) {}
    GameContext& ctx;
    ServiceTemplates templates;
    ServiceSwitches switches;

    void Awake() override;
    void Start() override;  // the test keys, in a development build

    // ---- test entries
    void TryADS();
    void TryShowBanner();
    void TryHideBanner();
    void TryRatingPanel();
    void TestNotification() {}
};

}  // namespace rf
