// The two reporting objects the services start: attribution (where the player came from) and
// app metrics (what the game runs on). Both report once per run through the consent gate,
// so they say nothing until the player has agreed, and report as soon as that happens.
#pragma once

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class ConsentGate;

class AttributionTracker final : public eng::Behaviour {
public:
    AttributionTracker(GameContext& ctx, ConsentGate& gate) : ctx(ctx), gate(gate) {}
    GameContext& ctx;
    ConsentGate& gate;
    void Start() override;
    bool Reported() const { return reported_; }

private:
    bool reported_ = false;
};

class AppMetrics final : public eng::Behaviour {
public:
    AppMetrics(GameContext& ctx, ConsentGate& gate) : ctx(ctx), gate(gate) {}
    GameContext& ctx;
    ConsentGate& gate;
    void Start() override;
    bool Reported() const { return reported_; }

private:
    bool reported_ = false;
};

}  // namespace rf
