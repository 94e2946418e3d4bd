// A player for measured runs: with RANKFALL_BENCH_PLAY set, SIGUSR1 starts (and a second
// one stops) taps through the engine's input as a player would make them: a card one rank
// from the waste card, else the bank; Next after a win, Retry after a loss, Play on home.
#pragma once

#include "app/runtime/runtime.h"

namespace app {

class BenchPlayer {
public:
    explicit BenchPlayer(Runtime& rt);
    ~BenchPlayer();
    bool Enabled() const { return enabled_; }
    // Taps when one is due; `now` in real seconds. Returns the seconds until the next call
    // is worth making (the loop may sleep that long).
    double Tick(double now);

private:
    void Tap(eng::Vec2 p);
    eng::Node* FindActive(const std::string& name, eng::Node* under = nullptr) const;
    bool Step();

    Runtime& rt_;
    bool enabled_ = false;
    double nextAt_ = 0;
    bool pressed_ = false;
    eng::Vec2 pressAt_;
    int taps_ = 0, wins_ = 0, losses_ = 0;
};

}  // namespace app
