// Scheduler: delayed and repeating calls, and routines. Stepped once per frame by the
// engine, after behaviour updates. Sections: ids -> Scheduler (calls, routines, clocks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/handle.h"
#include "engine/routine.h"

namespace eng {

using InvokeId = uint64_t;  // 0 = none

// Whose clock a wait runs on: game time stops while the time scale is 0, real time doesn't.
enum class Clock : uint8_t { Game, Real };

class Platform;

class Scheduler {
public:
    // A call due at t fires on the first frame whose clock reaches t (within 1e-6 s).
    static constexpr double kEpsilon = 1e-6;

    explicit Scheduler(Platform* log = nullptr) : log_(log) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `fn` once, `delay` seconds from now. Dies with `owner`. Any thread-of-game code.
    InvokeId Invoke(Owner owner, std::function<void()> fn, double delay, Clock clock = Clock::Game);
    // Calls `fn` after `delay` seconds, then every `rate` seconds (rate <= 0: every frame).
    InvokeId InvokeRepeating(Owner owner, std::function<void()> fn, double delay, double rate,
                             Clock clock = Clock::Game);
    void CancelInvoke(const Owner& owner);  // every call of exactly this owner
    void CancelInvoke(const Owner& owner, InvokeId id);
    void CancelInvoke(InvokeId id);
    bool IsInvoking(const Owner& owner) const;  // any pending call of that owner
    size_t PendingCalls() const;                // calls not yet fired or cancelled

    // Starts `routine` for `owner` and runs it at once up to its first wait.
    RoutineId Start(Owner owner, Routine routine);
    void Stop(RoutineId id);  // safe from inside the routine itself
    void StopAll(const Owner& owner);
    bool IsRunning(RoutineId id) const;  // started and not yet ended or stopped
    size_t RunningRoutines() const;

    // Engine only: the clocks of the frame that begins, before anything runs in it, so
    // waits made during the frame count from its time.
    void BeginFrame(uint64_t frame, double gameTime, double realTime);
    // Engine only: runs the calls that came due, in due order, then the routines.
    void Step();
    // Engine only: drops calls and routines whose owner died.
    void PurgeDead();
    // Engine only: stops everything (teardown).
    void Clear();

    uint64_t Frame() const { return frame_; }
    double GameTime() const { return gameTime_; }
    double RealTime() const { return realTime_; }

    // Seconds of real time until the next call or routine comes due at `timeScale`; 0 when
    // a routine waits on frames or a condition; nullopt when nothing waits.
    std::optional<double> NextDueIn(double timeScale) const;

private:
    struct Call {
        InvokeId id = 0;
        Owner owner;
        std::function<void()> fn;
        double due = 0, rate = -1;  // rate < 0: once
        Clock clock = Clock::Game;
        bool dead = false;
    };
    struct Running {
        RoutineId id;
        Owner owner;
        Routine routine;
        std::unique_ptr<RoutineState> state;
        uint64_t lastResumed = 0;
        bool running = false, stopRequested = false, dead = false;
    };
    InvokeId AddCall(Owner owner, std::function<void()> fn, double delay, double rate, Clock clock);
    void RunCalls();
    void RunRoutines();
    double Now(Clock c) const { return c == Clock::Game ? gameTime_ : realTime_; }
    bool Ready(const Running& r) const;
    void Resume(Running& r);
    void Compact();

    Platform* log_;
    uint64_t frame_ = 0;
    double gameTime_ = 0, realTime_ = 0;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Call>> calls_;
    std::vector<Call*> due_;  // scratch, reused each frame
    std::vector<std::unique_ptr<Running>> routines_;
    int stepping_ = 0;
};

}  // namespace eng
