// The two reporting objects the services start: attribution (where the player came from) and
// app metrics (what the game runs on). Both report once per run through the consent gate,
// so they say nothing until the player has agreed, and report as soon as that happens.
#pragma once

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class ConsentGate;

class ConsentReporter : public eng::Behaviour {
public:
    ConsentReporter(GameContext& ctx, ConsentGate& gate) : ctx(ctx), gate(gate) {}
    GameContext& ctx;
    ConsentGate& gate;
    bool Reported() const { return reported_; }

protected:
    bool reported_ = false;
};

class AttributionTracker final : public ConsentReporter {
public:
    using ConsentReporter::ConsentReporter;
    void Start() override;
};

class AppMetrics final : public ConsentReporter {
public:
    using ConsentReporter::ConsentReporter;
    void Start() override;
};

}  // namespace rf
