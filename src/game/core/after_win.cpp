/*
 * Walks the steps in ascending order, stops at one that answers true, and resumes after it when
 * Done names it. The place is kept as an index into steps_, so control leaves in RunFrom and comes
 * back through Done.
 */
#include "game/core/after_win.h"

#include <algorithm>

namespace rf {

bool WonLevel::After(const std::string& step) const {
    return std::find(shown.begin(), shown.end(), step) != shown.end();
}

void AfterWinSteps::Add(int order, std::string name, Step step, eng::Owner owner) {
    Entry e{order, std::move(name), std::move(step), std::move(owner)};
    // upper_bound lands after entries of equal order, so ties run as registered.
    auto at = std::upper_bound(steps_.begin(), steps_.end(), order,
                               [](int o, const Entry& x) { return o < x.order; });
    steps_.insert(at, std::move(e));
}

void AfterWinSteps::SetWayBack(std::function<void()> wayBack, eng::Owner owner) {
    wayBack_ = std::move(wayBack);
    wayBackOwner_ = std::move(owner);
}

void AfterWinSteps::Start(int level) {
    won_ = WonLevel{level, {}};
    running_.clear();
    RunFrom(0);
}

void AfterWinSteps::Done(const std::string& name) {
    // The empty test covers Done("") while no step is up, which would otherwise match running_.
    if (running_.empty() || running_ != name) return;
    running_.clear();
    RunFrom(runningIndex_ + 1);
}

void AfterWinSteps::RunFrom(size_t index) {
    for (size_t i = index; i < steps_.size(); ++i) {
        // Copied: a step may register others while it looks.
        const Entry e = steps_[i];
        if (!e.owner.Alive() || !e.step) continue;
        // Set before the call, so Running() already names the step while it looks.
        running_ = e.name;
        runningIndex_ = i;
        if (e.step(won_)) {
            won_.shown.push_back(e.name);
            return;
        }
        running_.clear();
    }
    if (wayBack_ && wayBackOwner_.Alive()) wayBack_();
}

}  // namespace rf
