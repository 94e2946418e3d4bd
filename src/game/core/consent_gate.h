// The one gate between the game and everything that reports on the player: the analytics
// events (level up, tutorial steps), the attribution object and the app-metrics object all
// send through here, and nothing passes before the player has agreed to the consent text.
// Events sent while the gate is shut are dropped, not kept for later.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/analytics.h"
#include "engine/handle.h"
#include "engine/platform.h"

namespace rf {

class ConsentGate {
public:
    // `platform` (data folder, clock) outlives the gate.
    explicit ConsentGate(const eng::Platform& platform) : sink_(platform) {}

    bool Open() const { return sink_.Enabled(); }
    // The player's answer. Opening runs the waiting OnOpen callbacks, once each.
    void SetOpen(bool consent);
    // Runs `fn` as soon as the gate is open (at once when it already is); dropped with `owner`.
    void OnOpen(std::function<void()> fn, eng::Owner owner);

    // One analytics line, or nothing while the gate is shut.
    void LogEvent(const std::string& name, const eng::AnalyticsParams& params = {});
    int Sent() const { return sent_; }  // events let through since start
    std::string FilePath() const { return sink_.FilePath(); }

private:
    struct Waiting {
        std::function<void()> fn;
        eng::Owner owner;
    };
    eng::Analytics sink_;
    std::vector<Waiting> waiting_;
    int sent_ = 0;
};

}  // namespace rf
