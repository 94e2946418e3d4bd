// Behaviour: base of game controllers. Adds Start/Update/FixedUpdate to the component hooks,
// and delayed calls and routines that die with it.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/scheduler.h"

namespace eng {

struct FrameTime;

class Behaviour : public Component {
public:
    // Start: once, before the first Update this behaviour receives (the frame after it was
    // added, at the earliest), so every behaviour built with the scene has had Awake. May
    // read and wire up other nodes.
    virtual void Start() {}
    // Update: every frame while active and enabled, in tree order, after input. May change
    // anything; Destroy takes effect at the end of the frame.
    virtual void Update() {}
    // FixedUpdate: zero or more times per frame, before Update, once per 0.02 s of game
    // time (none while the time scale is 0). Same rules as Update.
    virtual void FixedUpdate() {}

    // Delayed calls bound to this behaviour (seconds of game time unless `clock` says so).
    InvokeId Invoke(std::function<void()> fn, double delay, Clock clock = Clock::Game);
    InvokeId InvokeRepeating(std::function<void()> fn, double delay, double rate, Clock clock = Clock::Game);
    void CancelInvoke();  // all of this behaviour's calls
    void CancelInvoke(InvokeId id);
    bool IsInvoking() const;

    // Starts a routine owned by this behaviour; it runs at once up to its first wait. It
    // stops when the node goes inactive or is destroyed. Refused (logged, id 0) while the
    // node is inactive.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    const FrameTime& Time() const;  // the engine's clocks

protected:
    Behaviour() = default;
};

}  // namespace eng
