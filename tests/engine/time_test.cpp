// Delayed calls, routines and the clocks: exact frame of firing, owners, time scale.
#include <memory>
#include <optional>
#include <vector>
#include <cmath>

#include "engine_fixture.h"

using namespace eng;

namespace {

// Checks when delayed calls and coroutine routines run, by stepping a simulated engine through
// frames and comparing the frame counts or labels they record with hand-worked ones. Callbacks and
// routines write into locals of the test through references, so those locals have to outlive the
// work that uses them. Work hangs either on a behaviour, whose destruction or deactivation can end
// it, or on the scheduler with an empty owner. Later tests change the time scale and ask the
// engine how long its loop may sleep. An empty behaviour serves as the plain owner.
struct Probe : Behaviour {};

// The expected frame is delay times fps rounded up, and at least 1: 1.01 s at 60 fps is 60.6, so
// frame 61, while a delay of 0 still waits for frame 1.
struct FireCase {
    double delay;
    int fps;
    uint64_t frame;  // first frame whose game time reaches the delay
};

class DelayedCallTiming : public EngineTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(DelayedCallTiming, FiresOnFirstFrameThatReachesDue) {
    const FireCase c = GetParam();
    uint64_t firedAt = 0;
    engine.GetScheduler().Invoke(
        {}, [&] { firedAt = engine.Time().frameCount; }, c.delay);
    // The extra second leaves room for a late call to show its real frame, and a call that wrongly
    // ran twice would overwrite firedAt with the later one.
    engine.Advance(c.delay + 1, c.fps);
    EXPECT_EQ(firedAt, c.frame);
}

INSTANTIATE_TEST_SUITE_P(Table, DelayedCallTiming,
                         ::testing::Values(FireCase{1.0, 60, 60}, FireCase{0.5, 30, 15}, FireCase{0.0, 60, 1},
                                           FireCase{0.25, 60, 15}, FireCase{0.1, 60, 6},
                                           FireCase{1.01, 60, 61}));

TEST_F(EngineTest, RepeatingCallKeepsItsRateAndCatchesUpOnLongFrames) {
    std::vector<double> times;
    engine.GetScheduler().InvokeRepeating(
        {}, [&] { times.push_back(engine.Time().time); }, 1.0, 0.5);
    // The end is inclusive: calls at 1.0, 1.5, 2.0, 2.5 and 3.0 s make five.
    engine.Advance(3.0);
    ASSERT_EQ(times.size(), 5u);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 1.0 + 0.5 * double(i), 1e-9);

    // One long frame of 1 s at rate 0.25 runs the four calls that came due in it.
    int count = 0;
    engine.GetScheduler().InvokeRepeating(
        {}, [&] { ++count; }, 0.25, 0.25);
    // The due times are 0.25, 0.5, 0.75 and 1.0 s after the call was made, so the last one falls
    // exactly on the end of the frame. The first repeating call is still alive here and goes on
    // appending to times.
    engine.Frame(1.0);
    EXPECT_EQ(count, 4);
}

TEST_F(EngineTest, DestroyingTheOwnerMidWaitSilencesItsCallsAndRoutines) {
    Node* node = engine.CreateNode("Owner");
    auto& probe = node->AddComponent<Probe>();
    Trace fired;
    probe.Invoke([&] { fired.push_back("invoke"); }, 1.0);
    probe.InvokeRepeating([&] { fired.push_back("repeat"); }, 0.8, 0.1);
    // The trace comes in as a parameter, not a capture: a coroutine keeps its parameters in its
    // own frame, but captures stay in the lambda object, which would have to outlive the routine.
    auto routine = [](Trace& t) -> Routine {
        co_await WaitSeconds(1.0);
        t.push_back("routine");
    };
    probe.StartRoutine(routine(fired));
    bool globalFired = false;
    // This call has the same delay but no owner, so it proves that time did reach 1.0 s and that
    // the silence of the others comes from the destroyed node.
    engine.GetScheduler().Invoke(
        {}, [&] { globalFired = true; }, 1.0);

    engine.Advance(0.5);
    // At 0.5 s nothing has fired yet, since the earliest call is due at 0.8 s. The next two
    // seconds pass every due time.
    engine.Destroy(node);
    engine.Advance(2.0);
    EXPECT_TRUE(fired.empty()) << fired.front();
    EXPECT_TRUE(globalFired);
    // Zero here means the owned calls were removed as well, not just skipped while still queued.
    EXPECT_EQ(engine.GetScheduler().PendingCalls(), 0u);
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
}

TEST_F(EngineTest, CancelInvokeTouchesOnlyThatBehavioursCalls) {
    Node* node = engine.CreateNode("Two");
    // Both behaviours sit on one node, so cancelling by node instead of by behaviour would also
    // drop the calls of a and fail the test.
    auto& a = node->AddComponent<Probe>();
    auto& b = node->AddComponent<Probe>();
    int fa = 0, fb = 0;
    a.Invoke([&] { ++fa; }, 0.5);
    InvokeId keep = a.Invoke([&] { ++fa; }, 0.6);
    b.Invoke([&] { ++fb; }, 0.5);
    b.CancelInvoke();
    EXPECT_TRUE(a.IsInvoking());
    EXPECT_FALSE(b.IsInvoking());
    // Cancelling by id takes out the 0.6 s call alone; the one at 0.5 s still runs, which leaves
    // fa at 1.
    a.CancelInvoke(keep);
    engine.Advance(1.0);
    EXPECT_EQ(fa, 1);
    EXPECT_EQ(fb, 0);
}

struct Step {
    std::string what;
    uint64_t frame;
};

Routine Script(std::vector<Step>& out, Engine& e, bool& flag) {
    // The lambda is a local of the coroutine and so lives in its frame, which keeps its references
    // to the parameters valid across each wait.
    auto mark = [&](const char* w) { out.push_back({w, e.Time().frameCount}); };
    mark("start");
    co_await NextFrame();
    mark("next");
    co_await WaitFrames(3);
    mark("frames3");
    co_await WaitSeconds(0.5);
    mark("half");
    // The flag is captured by reference so that the condition sees the value the test writes
    // later.
    co_await WaitUntil([&] { return flag; });
    mark("until");
}

Routine Inner(std::vector<Step>& out, Engine& e) {
    co_await WaitSeconds(0.25);
    out.push_back({"inner", e.Time().frameCount});
}

Routine Outer(std::vector<Step>& out, Engine& e) {
    // Awaiting another routine suspends this one until the inner one has finished.
    co_await Inner(out, e);
    out.push_back({"outer", e.Time().frameCount});
    co_await NextFrame();
    out.push_back({"after", e.Time().frameCount});
}

TEST_F(EngineTest, RoutineWaitsResumeOnExactFrames) {
    Node* node = engine.CreateNode("R");
    auto& probe = node->AddComponent<Probe>();
    std::vector<Step> steps;
    bool flag = false;
    engine.Advance(10.0 / 60);  // start mid-run: frame 10, time 1/6 s
    probe.StartRoutine(Script(steps, engine, flag));
    engine.Advance(1.0);
    // The flag changes between frames: the advance before it ended on frame 70, so frame 71 is the
    // first on which the condition can hold.
    flag = true;
    engine.Advance(2.0 / 60);
    // start runs at once (frame 10); next frame 11; +3 frames = 14; +0.5 s = frame 44.
    std::vector<std::pair<std::string, uint64_t>> want = {
        {"start", 10}, {"next", 11}, {"frames3", 14}, {"half", 44}, {"until", 71}};
    // A fatal check, because the loop below indexes steps by the length of want.
    ASSERT_EQ(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(steps[i].what, want[i].first);
        EXPECT_EQ(steps[i].frame, want[i].second) << steps[i].what;
    }
}

// A condition that owns copies (named first: see WaitUntil) keeps them while it waits and
// lets them go once it is met.
Routine WaitOnCopies(bool& flag, std::shared_ptr<int> held, int& seen) {
    const std::string word = "ready, as a long heap-held string";
    // Copies of a string and a shared pointer need real destruction, so a condition that was
    // copied badly or freed early would show in the string length, the value or the use count.
    auto ready = [word, held, &flag] { return flag && word.size() > 20 && *held == 7; };
    co_await WaitUntil(ready);
    seen = *held;
    // Each evaluation changes the shared number: 7 becomes 8, 9, then 10, and the third is the
    // first above 9. An extra evaluation after success would push the count past 10.
    auto counted = [held]() mutable { return ++*held > 9; };
    co_await WaitUntil(counted);
    seen = 10;
}

TEST_F(EngineTest, AConditionCapturingByValueKeepsItsCopiesUntilItIsMet) {
    auto& probe = engine.CreateNode("C")->AddComponent<Probe>();
    bool flag = false;
    int seen = 0;
    auto count = std::make_shared<int>(7);
    probe.StartRoutine(WaitOnCopies(flag, count, seen));
    engine.Advance(0.5);
    EXPECT_EQ(seen, 0);
    // One reference is the test's own; at least one more must be held by the waiting routine.
    EXPECT_GE(count.use_count(), 2);
    flag = true;
    engine.Advance(2.0 / 60);
    EXPECT_EQ(seen, 7);
    engine.Advance(3.0 / 60);
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(*count, 10);
    // Back to the test's own reference: the finished routine has released its parameter and both
    // conditions.
    EXPECT_EQ(count.use_count(), 1);
}

TEST_F(EngineTest, NestedRoutineReturnsToItsCaller) {
    auto& probe = engine.CreateNode("N")->AddComponent<Probe>();
    std::vector<Step> steps;
    // The id stands for the outer routine and stays running while that one waits for the inner.
    RoutineId id = probe.StartRoutine(Outer(steps, engine));
    EXPECT_TRUE(engine.GetScheduler().IsRunning(id));
    engine.Advance(0.5);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].what, "inner");
    EXPECT_EQ(steps[0].frame, 15u);
    EXPECT_EQ(steps[1].what, "outer");
    EXPECT_EQ(steps[1].frame, 15u);  // the caller goes on in the same resume
    EXPECT_EQ(steps[2].frame, 16u);
    EXPECT_FALSE(engine.GetScheduler().IsRunning(id));
}

// Started from Start (frame 1): even a wait that is already over spans a frame.
struct StartsInStart : Behaviour {
    std::vector<Step>* out;
    // The vector belongs to the test and must outlive this component.
    explicit StartsInStart(std::vector<Step>* o) : out(o) {}
    void Start() override {
        StartRoutine(Run());
        // Capturing this is fine because the call is owned by the behaviour and is dropped with
        // it.
        Invoke([this] { out->push_back({"invoke", GetEngine().Time().frameCount}); }, 0.5);
    }
    Routine Run() {
        co_await WaitSeconds(0);
        out->push_back({"zero", GetEngine().Time().frameCount});
        co_await WaitUntil([] { return true; });
        out->push_back({"until", GetEngine().Time().frameCount});
    }
};

TEST_F(EngineTest, AWaitStartedDuringAFrameNeverEndsInThatFrame) {
    std::vector<Step> steps;
    engine.CreateNode("S")->AddComponent<StartsInStart>(&steps);
    engine.Advance(1);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].frame, 2u);
    EXPECT_EQ(steps[1].frame, 3u);
    EXPECT_EQ(steps[2].what, "invoke");
    // Half a second is 30 frames at 60 fps, counted from frame 1 where Start ran.
    EXPECT_EQ(steps[2].frame, 31u);  // made at t = 1/60: due at 1/60 + 0.5
}

Routine Forever(int& ticks) {
    for (;;) {
        // The count goes up before the first wait, so starting the routine already adds one. The
        // loop has no exit and ends only from outside.
        ++ticks;
        co_await NextFrame();
    }
}

Routine StopsItself(Behaviour& owner, RoutineId& self, int& after) {
    // The id is taken by reference and is assigned only after StartRoutine returns, yet the body
    // runs up to its first wait inside that call. Without this wait the next line would read an
    // empty id.
    co_await NextFrame();
    owner.StopRoutine(self);
    // The routine has been stopped by now, so this wait is not resumed and after stays 0.
    co_await NextFrame();
    ++after;
}

TEST_F(EngineTest, RoutinesStopOnRequestOnDeactivationAndFromInside) {
    Node* node = engine.CreateNode("S");
    auto& probe = node->AddComponent<Probe>();
    int a = 0, b = 0, after = 0;
    RoutineId ra = probe.StartRoutine(Forever(a));
    RoutineId self{};
    self = probe.StartRoutine(StopsItself(probe, self, after));
    engine.Advance(3.0 / 60);
    EXPECT_EQ(a, 4);  // the start plus three frames
    probe.StopRoutine(ra);
    engine.Advance(3.0 / 60);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(engine.GetScheduler().IsRunning(self));

    probe.StartRoutine(Forever(b));
    node->SetActive(false);  // going inactive ends the node's routines
    engine.Advance(3.0 / 60);
    // The 1 comes from the start itself; no frame after the deactivation adds to it.
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(probe.StartRoutine(Forever(b)));  // refused while inactive
    EXPECT_TRUE(LogHas("StartRoutine refused"));
}

Routine WaitBoth(Trace& t) {
    co_await WaitSeconds(1);
    t.push_back("game");
}

Routine WaitReal(Trace& t) {
    co_await WaitSecondsRealtime(1);
    t.push_back("real");
}

TEST_F(EngineTest, TimeScaleZeroFreezesGameTimeOnly) {
    auto& probe = engine.CreateNode("T")->AddComponent<Probe>();
    Trace t;
    engine.SetTimeScale(0);
    probe.StartRoutine(WaitBoth(t));
    probe.StartRoutine(WaitReal(t));
    probe.Invoke([&] { t.push_back("invoke-game"); }, 1);
    probe.Invoke([&] { t.push_back("invoke-real"); }, 1, Clock::Real);
    Node* moved = engine.CreateNode("Moved");
    engine.Tweens().Move(*moved, {100, 0}, 1);
    Node* unscaled = engine.CreateNode("Unscaled");
    engine.Tweens().Move(*unscaled, {100, 0}, 1).Unscaled();

    engine.Advance(2);
    // Both fall due on the same frame, and the delayed call comes first although the routine was
    // started earlier: calls run before routines within a frame.
    EXPECT_EQ(t, (Trace{"invoke-real", "real"}));
    EXPECT_EQ(engine.Time().time, 0);
    EXPECT_NEAR(engine.Time().unscaledTime, 2, 1e-9);
    EXPECT_EQ(moved->Position().x, 0);
    EXPECT_EQ(unscaled->Position().x, 100);

    engine.SetTimeScale(1);
    // The frozen two seconds used up none of the wait, so the game-time work still needs its full
    // second.
    engine.Advance(1);
    EXPECT_EQ(t, (Trace{"invoke-real", "real", "invoke-game", "game"}));
    EXPECT_EQ(moved->Position().x, 100);
}

TEST_F(EngineTest, AdvanceRunsRoundedFrameCount) {
    struct Case {
        double seconds;
        int fps;
        uint64_t frames;
    };
    uint64_t total = 0;
    // Seconds times fps is rounded to the nearest whole: 0.51 at 60 is 30.6 and gives 31, while
    // 0.004 gives 0.24 and runs no frame. The engine is shared by the cases, hence the running
    // total.
    for (Case c : {Case{1.0, 60, 60}, Case{0.51, 60, 31}, Case{0.5, 30, 15}, Case{0.004, 60, 0}}) {
        engine.Advance(c.seconds, c.fps);
        total += c.frames;
        EXPECT_EQ(engine.Time().frameCount, total) << c.seconds << " s at " << c.fps;
    }
}

struct Fixed : Behaviour {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

TEST_F(EngineTest, FixedUpdateStepsFollowGameTime) {
    auto& f = engine.CreateNode("F")->AddComponent<Fixed>();
    engine.Advance(1.0);
    // Fifty steps per game second; at half scale one real second adds 25 more, giving 75.
    EXPECT_EQ(f.steps, 50);
    engine.SetTimeScale(0.5);
    engine.Advance(1.0);
    EXPECT_EQ(f.steps, 75);
    engine.SetTimeScale(0);
    engine.Advance(1.0);
    EXPECT_EQ(f.steps, 75);
}

TEST_F(EngineTest, NextDueInTellsTheLoopHowLongItMaySleep) {
    engine.Advance(0.1);  // let the queued Start calls run
    EXPECT_FALSE(engine.NeedsFrames());
    EXPECT_FALSE(engine.NextDueIn().has_value());

    engine.GetScheduler().Invoke(
        {}, [] {}, 2.0);
    ASSERT_TRUE(engine.NextDueIn().has_value());
    EXPECT_NEAR(*engine.NextDueIn(), 2.0, 1e-9);
    EXPECT_FALSE(engine.NeedsFrames()) << "a call two seconds away lets the loop sleep";
    engine.SetTimeScale(0.5);  // game seconds take twice as long
    EXPECT_NEAR(*engine.NextDueIn(), 4.0, 1e-9);
    engine.SetTimeScale(0);  // frozen: a game-time call never comes due
    EXPECT_FALSE(engine.NextDueIn().has_value());
    engine.SetTimeScale(1);

    Node* n = engine.CreateNode("Tweened");
    engine.Tweens().Move(*n, {1, 1}, 0.5);
    // A running tween needs the very next frame, so the answer is zero although the call is still
    // two seconds away.
    EXPECT_EQ(engine.NextDueIn(), 0.0);
    engine.Advance(0.5);
    EXPECT_NEAR(*engine.NextDueIn(), 1.5, 1e-6);
    engine.Advance(1.5);
    EXPECT_FALSE(engine.NeedsFrames());
}

// A backend with a due time of its own, as a sound device's silence rule has.
struct DueBackend : AudioBackend {
    // Set by the test while the engine is running; empty means the device asks for no wake-up.
    std::optional<double> due;
    int Load(AudioClip) override { return 0; }
    int Start(int, bool, float) override { return 1; }
    void Stop(int) override {}
    bool IsPlaying(int) const override { return false; }
    void SetMasterVolume(float) override {}
    std::optional<double> NextDueIn() const override { return due; }
};

TEST(EngineSleep, SoundsOwnDueTimesWakeTheLoopAndNothingDueMeansNoWake) {
    Platform platform;
    PrefsStore prefs{":memory:"};
    auto owned = std::make_unique<DueBackend>();
    // Taken before the move below, which leaves owned empty; it stays valid as long as audio keeps
    // the backend.
    DueBackend& backend = *owned;
    Audio audio{std::move(owned)};
    Engine engine{platform, prefs, audio};
    engine.Advance(0.1);
    EXPECT_FALSE(engine.NextDueIn().has_value()) << "nothing due: the loop may sleep until input";

    backend.due = 2.5;
    ASSERT_TRUE(engine.NextDueIn().has_value());
    EXPECT_NEAR(*engine.NextDueIn(), 2.5, 1e-9);
    engine.GetScheduler().Invoke({}, [] {}, 1.0);
    EXPECT_NEAR(*engine.NextDueIn(), 1.0, 1e-9) << "the sooner of a call and the device";
    backend.due = 0.25;
    EXPECT_NEAR(*engine.NextDueIn(), 0.25, 1e-9);
    EXPECT_FALSE(engine.NeedsFrames());
    // Clears the device's own time so that the next figure can come only from the delayed sound,
    // which is due before the call at 1.0 s.
    backend.due.reset();

    audio.AddClip(AudioClip{"tap", 44100, std::vector<int16_t>(441), nullptr});
    AudioSource delayed(audio, audio.FindClip("tap"), false, 1.0f);
    delayed.Play(0.4);
    EXPECT_NEAR(*engine.NextDueIn(), 0.4, 1e-9) << "a delayed sound starts on time on a still screen";
    engine.Advance(1.5);  // the sound and the call are over
    EXPECT_FALSE(engine.NextDueIn().has_value());
}

}  // namespace
