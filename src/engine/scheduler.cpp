// Scheduler: calls fire in (due, id) order; each routine resumes at most once per frame,
// and never on the frame in which it last ran, so a wait always spans a frame boundary.
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/platform.h"

namespace eng {

namespace detail {
// routine.h only forward-declares Scheduler, so its awaitables read the frame number and clocks
// through these three functions.
uint64_t SchedulerFrame(const Scheduler& s) {
    return s.Frame();
}
double SchedulerGameTime(const Scheduler& s) {
    return s.GameTime();
}
double SchedulerRealTime(const Scheduler& s) {
    return s.RealTime();
}
}  // namespace detail

namespace {
// Key and node must both match, so cancelling for one node leaves calls with the same key on
// another node alone. Whether the owner is still alive plays no part.
bool SameOwner(const Owner& a, const Owner& b) {
    return a.key == b.key && a.node == b.node;
}
}  // namespace

Scheduler::~Scheduler() {
    Clear();
}

// The rate of -1 marks a one-shot; RunCalls tells the two sorts of call apart by the sign.
InvokeId Scheduler::Invoke(Owner owner, std::function<void()> fn, double delay, Clock clock) {
    return AddCall(std::move(owner), std::move(fn), delay, -1, clock);
}

InvokeId Scheduler::InvokeRepeating(Owner owner, std::function<void()> fn, double delay, double rate,
                                    Clock clock) {
    // Clamping keeps a negative rate from being taken for a one-shot. Rate 0 means once per Step.
    return AddCall(std::move(owner), std::move(fn), delay, std::max(0.0, rate), clock);
}

InvokeId Scheduler::AddCall(Owner owner, std::function<void()> fn, double delay, double rate, Clock clock) {
    auto call = std::make_unique<Call>();
    // Calls and routines draw from the same counter, so ids grow in order of creation and RunCalls
    // can use them to break ties.
    call->id = nextId_++;
    call->owner = std::move(owner);
    call->fn = std::move(fn);
    call->due = Now(clock) + std::max(0.0, delay);
    call->rate = rate;
    call->clock = clock;
    InvokeId id = call->id;
    calls_.push_back(std::move(call));
    return id;
}

void Scheduler::CancelInvoke(const Owner& owner) {
    for (auto& c : calls_)
        if (SameOwner(c->owner, owner)) c->dead = true;
    Compact();
}

void Scheduler::CancelInvoke(const Owner& owner, InvokeId id) {
    for (auto& c : calls_)
        if (c->id == id && SameOwner(c->owner, owner)) c->dead = true;
    Compact();
}

void Scheduler::CancelInvoke(InvokeId id) {
    for (auto& c : calls_)
        if (c->id == id) c->dead = true;
    Compact();
}

bool Scheduler::IsInvoking(const Owner& owner) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const auto& c) {
        return !c->dead && SameOwner(c->owner, owner) && c->owner.Alive();
    });
}

size_t Scheduler::PendingCalls() const {
    return size_t(std::count_if(calls_.begin(), calls_.end(), [](const auto& c) { return !c->dead; }));
}

RoutineId Scheduler::Start(Owner owner, Routine routine) {
    // An empty or finished routine gets the zero id, which tests false.
    if (routine.Done()) return {};
    auto r = std::make_unique<Running>();
    r->id = RoutineId{nextId_++};
    r->owner = std::move(owner);
    r->routine = std::move(routine);
    r->state = std::make_unique<RoutineState>();
    r->state->scheduler = this;
    // The promise and the awaitables keep plain pointers to this state, so it has its own
    // allocation and must be linked before the first resume.
    r->state->leaf = r->routine.Raw();
    r->routine.Raw().promise().state = r->state.get();
    Running& ref = *r;
    RoutineId id = r->id;
    // Listed before it first runs, so a StopAll from its own body finds it. The reference stays
    // good if the body starts more routines and the vector grows, as the vector holds pointers.
    routines_.push_back(std::move(r));
    Resume(ref);
    return id;
}

void Scheduler::Stop(RoutineId id) {
    for (auto& r : routines_) {
        if (r->id != id || r->dead) continue;
        // A running routine's frame is still executing and can't be destroyed here; Resume marks
        // it dead once it suspends or ends.
        if (r->running)
            r->stopRequested = true;
        else
            r->dead = true;
    }
    Compact();
}

void Scheduler::StopAll(const Owner& owner) {
    for (auto& r : routines_) {
        if (r->dead || !SameOwner(r->owner, owner)) continue;
        if (r->running)
            r->stopRequested = true;
        else
            r->dead = true;
    }
    Compact();
}

bool Scheduler::IsRunning(RoutineId id) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [&](const auto& r) { return r->id == id && !r->dead && !r->stopRequested; });
}

size_t Scheduler::RunningRoutines() const {
    return size_t(std::count_if(routines_.begin(), routines_.end(),
                                [](const auto& r) { return !r->dead && !r->stopRequested; }));
}

bool Scheduler::Ready(const Running& r) const {
    const RoutineWait& w = r.state->wait;
    switch (w.kind) {
        case RoutineWait::Kind::None:
            return true;
        case RoutineWait::Kind::Frames:
            return frame_ >= w.frame;
        case RoutineWait::Kind::GameTime:
            return gameTime_ + kEpsilon >= w.due;
        case RoutineWait::Kind::RealTime:
            return realTime_ + kEpsilon >= w.due;
        case RoutineWait::Kind::Until:
            // An empty condition counts as true, so the routine can't hang on it.
            return !w.until || w.until();
    }
    return true;
}

void Scheduler::Resume(Running& r) {
    r.running = true;
    // Stamped on the first run too: a routine started by a call during Step isn't resumed again by
    // RunRoutines in that frame.
    r.lastResumed = frame_;
    // Cleared before resuming, because the body fills in its next wait while it runs; clearing
    // afterwards would wipe that out.
    r.state->wait = {};
    r.state->leaf.resume();
    r.running = false;
    auto top = r.routine.Raw();
    // The outermost frame decides: a nested routine that ends hands control back to its parent and
    // the chain goes on.
    if (top.done() || r.stopRequested) r.dead = true;
    if (top.done() && top.promise().error) {
        std::exception_ptr error = top.promise().error;
        top.promise().error = nullptr;
        if (log_) log_->Log("Routine ended with an exception");
        std::rethrow_exception(error);
    }
}

void Scheduler::BeginFrame(uint64_t frame, double gameTime, double realTime) {
    // Must come before Step with a higher frame number, otherwise RunRoutines passes over routines
    // that already ran on this one.
    frame_ = frame;
    gameTime_ = gameTime;
    realTime_ = realTime;
}

void Scheduler::Step() {
    {
        // While this is above zero Compact does nothing, so callbacks may cancel or stop anything
        // without freeing objects the loops still point to. The guard lowers it even when a
        // callback throws.
        ++stepping_;
        struct Guard {
            int& n;
            ~Guard() { --n; }
        } guard{stepping_};
        RunCalls();
        RunRoutines();
    }
    Compact();
}

void Scheduler::RunCalls() {
    // Due calls are gathered before any runs, so one added by a callback waits for the next Step,
    // even with zero delay.
    due_.clear();
    for (auto& c : calls_) {
        if (c->dead) continue;
        if (!c->owner.Alive()) {
            c->dead = true;
            continue;
        }
        if (Now(c->clock) + kEpsilon >= c->due) due_.push_back(c.get());
    }
    std::sort(due_.begin(), due_.end(), [](const Call* a, const Call* b) {
        return a->due != b->due ? a->due < b->due : a->id < b->id;
    });
    for (Call* c : due_) {
        // A repeating call catches up when its rate is shorter than the frame, up to a bound.
        for (int guardCount = 0; guardCount < 1000 && !c->dead; ++guardCount) {
            if (!c->owner.Alive()) {
                c->dead = true;
                break;
            }
            if (c->rate < 0) {
                // Marked before the callback, so it no longer counts as pending inside it and
                // won't run again if it throws.
                c->dead = true;
                c->fn();
                break;
            }
            c->fn();
            if (c->rate <= 0) {
                // Due again at the present time, so it runs once in the next Step even if its
                // clock stands still.
                c->due = Now(c->clock);
                break;
            }
            // Stepping from the due time rather than from now keeps the rhythm. With due 1.0, rate
            // 0.25 and now 1.6 it runs for 1.0, 1.25 and 1.5, then waits for 1.75. After 1000
            // rounds the remainder stays due for the next Step.
            c->due += c->rate;
            if (Now(c->clock) + kEpsilon < c->due) break;
        }
    }
}

void Scheduler::RunRoutines() {
    // Indexed, with the size read each round, because a resumed routine may append others.
    for (size_t i = 0; i < routines_.size(); ++i) {
        Running& r = *routines_[i];
        if (r.dead || r.running) continue;
        if (!r.owner.Alive()) {
            r.dead = true;
            continue;
        }
        if (r.lastResumed >= frame_ || !Ready(r)) continue;
        Resume(r);
    }
}

void Scheduler::PurgeDead() {
    for (auto& c : calls_)
        if (!c->owner.Alive()) c->dead = true;
    for (auto& r : routines_)
        if (!r->owner.Alive()) {
            if (r->running)
                r->stopRequested = true;
            else
                r->dead = true;
        }
    Compact();
}

void Scheduler::Clear() {
    for (auto& c : calls_) c->dead = true;
    for (auto& r : routines_)
        if (!r->running) r->dead = true;
    Compact();
}

void Scheduler::Compact() {
    if (stepping_ > 0) return;
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const auto& c) { return c->dead; }),
                 calls_.end());
    // Frames are destroyed after leaving the list: a destructor in a frame may call back in.
    std::vector<std::unique_ptr<Running>> doomed;
    for (auto& r : routines_)
        if (r->dead && !r->running) doomed.push_back(std::move(r));
    if (doomed.empty()) return;
    routines_.erase(std::remove(routines_.begin(), routines_.end(), nullptr), routines_.end());
    // Blocks a nested Compact while frame destructors run; whatever they mark dead is removed by a
    // later one.
    ++stepping_;
    doomed.clear();
    --stepping_;
}

std::optional<double> Scheduler::NextDueIn(double timeScale) const {
    std::optional<double> best;
    auto consider = [&](double seconds) {
        seconds = std::max(0.0, seconds);
        if (!best || seconds < *best) best = seconds;
    };
    auto timed = [&](Clock clock, double due) {
        // Real seconds until due: 2 game seconds at scale 0.5 give 4. At scale 0 game waits are
        // left out, and with nothing else waiting the result is empty.
        if (clock == Clock::Real)
            consider(due - realTime_);
        else if (timeScale > 0)
            consider((due - gameTime_) / timeScale);
    };
    for (const auto& c : calls_)
        if (!c->dead) timed(c->clock, c->due);
    for (const auto& r : routines_) {
        if (r->dead || r->stopRequested) continue;
        const RoutineWait& w = r->state->wait;
        if (w.kind == RoutineWait::Kind::GameTime)
            timed(Clock::Game, w.due);
        else if (w.kind == RoutineWait::Kind::RealTime)
            timed(Clock::Real, w.due);
        else
            consider(0);
    }
    return best;
}

}  // namespace eng
