// Routines: C++20 coroutines run by the scheduler, owned by a behaviour.
//   Routine Blink() { co_await WaitSeconds(1); co_await NextFrame(); co_await Sub(); }
// Sections: wait state -> Routine (the coroutine type) -> awaitables.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace eng {

class Scheduler;

// What a suspended routine waits for. Filled by the awaitables, read by the scheduler.
struct RoutineWait {
    enum class Kind : uint8_t { None, Frames, GameTime, RealTime, Until };
    Kind kind = Kind::None;
    uint64_t frame = 0;           // Frames: resume on this frame number or later
    double due = 0;               // GameTime / RealTime: resume once that clock reaches it
    std::function<bool()> until;  // Until: resume once it answers true
};

// Shared state of one started routine (its whole chain of nested routines).
struct RoutineState {
    Scheduler* scheduler = nullptr;
    std::coroutine_handle<> leaf;  // innermost coroutine to resume next
    RoutineWait wait;
};

// A coroutine that can wait on the awaitables below. Move-only; destroying a Routine that
// was never started destroys its frame. Start it with Behaviour::StartRoutine.
// Don't make a routine from a capturing lambda: the captures die with the lambda object.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().parent;
                if (!parent) return std::noop_coroutine();
                h.promise().state->leaf = parent;
                return parent;
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Done() const { return !h_ || h_.done(); }
    Handle Raw() const { return h_; }

    // co_await a nested routine: it runs at once and the caller continues when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle caller) noexcept {
            child.promise().state = caller.promise().state;
            child.promise().parent = caller;
            caller.promise().state->leaf = child;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() const& noexcept { return {h_}; }

private:
    explicit Routine(Handle h) : h_(h) {}
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Identifies a started routine; stays safe to use after the routine ended.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

namespace detail {
// Common part of the awaitables: always suspend, hand the wait to the routine's state.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
uint64_t SchedulerFrame(const Scheduler& s);
double SchedulerGameTime(const Scheduler& s);
double SchedulerRealTime(const Scheduler& s);
}  // namespace detail

// Resumes on the next frame.
struct NextFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) const {
        RoutineState& s = *h.promise().state;
        s.leaf = h;
        s.wait = {RoutineWait::Kind::Frames, detail::SchedulerFrame(*s.scheduler) + 1, 0, {}};
    }
};

// Resumes `frames` frames later (at least one).
struct WaitFrames : detail::WaitBase {
    int frames = 1;
    explicit WaitFrames(int n) : frames(n < 1 ? 1 : n) {}
    void await_suspend(Routine::Handle h) const {
        RoutineState& s = *h.promise().state;
        s.leaf = h;
        s.wait = {RoutineWait::Kind::Frames, detail::SchedulerFrame(*s.scheduler) + uint64_t(frames), 0, {}};
    }
};

// Resumes on the first later frame whose game time has moved on by `seconds` (frozen
// while the time scale is 0).
struct WaitSeconds : detail::WaitBase {
    double seconds = 0;
    explicit WaitSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const {
        RoutineState& s = *h.promise().state;
        s.leaf = h;
        s.wait = {RoutineWait::Kind::GameTime, 0, detail::SchedulerGameTime(*s.scheduler) + seconds, {}};
    }
};

// Like WaitSeconds but in unscaled time: runs on while the game is frozen.
struct WaitSecondsRealtime : detail::WaitBase {
    double seconds = 0;
    explicit WaitSecondsRealtime(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const {
        RoutineState& s = *h.promise().state;
        s.leaf = h;
        s.wait = {RoutineWait::Kind::RealTime, 0, detail::SchedulerRealTime(*s.scheduler) + seconds, {}};
    }
};

// Resumes on the first later frame on which `condition` answers true (checked once per frame).
struct WaitUntil : detail::WaitBase {
    std::function<bool()> condition;
    template <class F>
    explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
        // g++ 12 destroys a temporary made in a co_await expression twice: a condition that
        // owns anything (a string, a shared pointer captured by value) is freed twice.
        static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                      "name a condition that captures by value first: "
                      "auto ready = [...] { ... }; co_await WaitUntil(ready);");
#endif
    }
    void await_suspend(Routine::Handle h) {
        RoutineState& s = *h.promise().state;
        s.leaf = h;
        s.wait = {RoutineWait::Kind::Until, 0, 0, std::move(condition)};
    }
};

}  // namespace eng
