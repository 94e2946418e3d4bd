#include "game/core/consent_gate.h"

namespace rf {

void ConsentGate::SetOpen(bool consent) {
    sink_.SetEnabled(consent);
    if (!consent) return;
    // Taken first: a callback may wait on the gate again or send at once.
    std::vector<Waiting> ready;
    ready.swap(waiting_);
    for (Waiting& w : ready)
        if (w.owner.Alive() && w.fn) w.fn();
}

void ConsentGate::OnOpen(std::function<void()> fn, eng::Owner owner) {
    if (Open()) {
        if (fn) fn();
        return;
    }
    waiting_.push_back({std::move(fn), std::move(owner)});
}

void ConsentGate::LogEvent(const std::string& name, const eng::AnalyticsParams& params) {
    if (!Open()) return;
    ++sent_;
    sink_.LogEvent(name, params);
}

}  // namespace rf
