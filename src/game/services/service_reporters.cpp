/*
 * Logs two events, each from a callback that Start hands to the consent gate. The values are read
 * inside the callback, so they describe the moment it runs and not the moment of Start; reported_
 * is set right after the event is handed to the gate.
 */
#include "game/services/service_reporters.h"

#include "engine/platform.h"
#include "game/core/consent_gate.h"
#include "game/services/service_links.h"

namespace rf {

void AttributionTracker::Start() {
    gate.OnOpen(
        [this] {
            const eng::Platform& p = GetEngine().GetPlatform();
            gate.LogEvent("attribution", {{"source", std::string("organic")},
                                          {"app_id", p.GetSettings().Get(std::string(setting::kAppId))}});
            reported_ = true;
        },
        this);
}

void AppMetrics::Start() {
    gate.OnOpen(
        [this] {
            const eng::Platform& p = GetEngine().GetPlatform();
            const eng::CanvasInfo& c = GetEngine().Canvas();
            // The sizes and the two flags all go out as long long, the flags as 1 or 0.
            gate.LogEvent("app_metrics", {{"screen_w", static_cast<long long>(p.ScreenWidth())},
                                          {"screen_h", static_cast<long long>(p.ScreenHeight())},
                                          {"landscape", static_cast<long long>(c.landscape ? 1 : 0)},
                                          {"dev_build", static_cast<long long>(p.DevBuild() ? 1 : 0)}});
            reported_ = true;
        },
        this);
}

}  // namespace rf
