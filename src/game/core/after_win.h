// What follows a won level once the win popup's Next is pressed, before the way back home:
// the gift every tenth level, the rate-us prompt, the chest screen when the keys are there.
// Each step looks at the level just won and either takes over (shows its screen and answers
// true) or lets the next one look. A step that took over says Done when its screen has
// closed, and the next steps look in turn; when none takes over the way back runs, once.
// Steps register with an order (gift 30, rate-us 40, chest 50) and die with their owner.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/handle.h"

namespace rf {

struct WonLevel {
    int level = -1;                 // index of the level just won
    std::vector<std::string> shown; // the steps that took over before, in order
    bool After(const std::string& step) const;
};

class AfterWinSteps {
public:
    using Step = std::function<bool(const WonLevel&)>;
    static constexpr int kGift = 30, kRateUs = 40, kChest = 50;

    void Add(int order, std::string name, Step step, eng::Owner owner);
    // What ends the chain (the win popup's way back to the map). Dies with `owner`.
    void SetWayBack(std::function<void()> wayBack, eng::Owner owner);

    // Next was pressed on the win of `level`: the first step that takes over, else the way back.
    void Start(int level);
    // The step `name` has closed its screen: the steps after it look, then the way back.
    // Ignored unless `name` is the step that took over last (a screen opened some other way).
    void Done(const std::string& name);
    // The step whose screen is up now, "" when none.
    const std::string& Running() const { return running_; }
    const WonLevel& Current() const { return won_; }

private:
    void RunFrom(size_t index);
    struct Entry {
        int order;
        std::string name;
        Step step;
        eng::Owner owner;
    };
    std::vector<Entry> steps_;  // by order
    std::function<void()> wayBack_;
    eng::Owner wayBackOwner_;
    WonLevel won_;
    std::string running_;
    size_t runningIndex_ = 0;
};

}  // namespace rf
