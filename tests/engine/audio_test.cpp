/*
 * Drives Audio and its AudioSources by hand-stepped Update calls, so playback time is simulated
 * and no test waits on a real clip. AudioTest passes Audio a backend that forwards to the headless
 * one and records starts, stops and master volume in a struct the test keeps. The AudioLater tests
 * instead supply clips through makers and check when each becomes ready under the three loading
 * modes. The last test reads samples through a file mapping and measures its resident memory
 * before and after a release.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/mapped_file.h"

namespace {

using eng::Audio;
using eng::AudioClip;
using eng::AudioSource;

// Builds a silent clip whose length comes only from its sample count: 0.5 seconds at 8000 samples
// a second gives 4000 samples.
AudioClip Clip(const std::string& name, double seconds) {
    AudioClip c;
    c.name = name;
    c.sampleRate = 8000;
    c.samples.assign(size_t(seconds * c.sampleRate), 0);
    return c;
}

// Forwards to the headless backend and keeps what the engine asked of it.
class RecordingBackend : public eng::AudioBackend {
public:
    // Lives outside the backend because Audio takes ownership of the backend, while the test still
    // needs to read the records.
    struct Calls {
        std::vector<int> stopped;
        std::vector<float> startVolumes;
        // No test sets a negative volume, so -1 means the backend was never told one.
        float master = -1;
    };
    explicit RecordingBackend(Calls& calls) : calls_(calls) {}
    int Load(AudioClip clip) override { return inner_->Load(std::move(clip)); }
    int Start(int clip, bool loop, float volume) override {
        calls_.startVolumes.push_back(volume);
        return inner_->Start(clip, loop, volume);
    }
    void Stop(int voice) override {
        calls_.stopped.push_back(voice);
        inner_->Stop(voice);
    }
    bool IsPlaying(int voice) const override { return inner_->IsPlaying(voice); }
    // Only recorded, not passed to the inner backend, which has no part in the volume checks.
    void SetMasterVolume(float v) override { calls_.master = v; }
    void Advance(double s) override { inner_->Advance(s); }

private:
    Calls& calls_;
    std::unique_ptr<eng::AudioBackend> inner_ = eng::MakeHeadlessAudioBackend();
};

// Member order matters: calls_ comes before audio_ so the backend's reference stays valid until
// audio_ is destroyed, and the clip ids come last because they are made by calling audio_.
class AudioTest : public ::testing::Test {
protected:
    RecordingBackend::Calls calls_;
    Audio audio_{std::make_unique<RecordingBackend>(calls_)};
    int tap_ = audio_.AddClip(Clip("tap", 0.5));
    int music_ = audio_.AddClip(Clip("music", 1.0));
};

TEST_F(AudioTest, OneShotPlaysForExactlyItsDuration) {
    struct Case {
        int steps;
        double step;
        bool playing;
    };
    // The clip lasts 0.5 seconds. 49 steps of 0.01 reach 0.49 and it still plays, while five steps
    // of 0.1 reach the end exactly, which already counts as finished. A step of zero must not end
    // it.
    for (const Case& c : {Case{1, 0.49, true}, Case{1, 0.51, false}, Case{49, 0.01, true}, Case{51, 0.01, false},
                          Case{4, 0.1, true}, Case{5, 0.1, false}, Case{1, 0.0, true}}) {
        AudioSource s(audio_, tap_, false, 1.0f);
        s.Play();
        for (int i = 0; i < c.steps; ++i) audio_.Update(c.step);
        EXPECT_EQ(s.IsPlaying(), c.playing) << c.steps << " x " << c.step;
    }
}

TEST_F(AudioTest, LoopPlaysUntilStopped) {
    AudioSource s(audio_, music_, true, 0.8f);
    s.Play();
    // 600 frames of 1/60 make 10 seconds, ten times the length of the clip.
    for (int i = 0; i < 600; ++i) audio_.Update(1.0 / 60);
    EXPECT_TRUE(s.IsPlaying());
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    // Looping happens inside a single voice: the engine asks the backend to start once, not once
    // per round.
    ASSERT_EQ(calls_.startVolumes.size(), 1u);
    EXPECT_FLOAT_EQ(calls_.startVolumes[0], 0.8f);
}

TEST_F(AudioTest, DelayedSourceStartsWhenItsDelayRunsOut) {
    AudioSource s(audio_, tap_, false, 1.0f, "card_fly");
    EXPECT_FALSE(audio_.NextDueIn());
    s.Play(0.5);
    EXPECT_TRUE(s.IsPlaying());  // waiting counts as playing
    ASSERT_TRUE(audio_.NextDueIn());  // a still screen must wake for it
    EXPECT_DOUBLE_EQ(*audio_.NextDueIn(), 0.5);
    for (int i = 0; i < 4; ++i) audio_.Update(0.1);
    EXPECT_NEAR(audio_.NextDueIn().value_or(-1), 0.1, 1e-9);
    // The log records a delayed sound when it starts, not when Play is called.
    EXPECT_TRUE(audio_.TakePlayedLog().empty());
    EXPECT_TRUE(calls_.startVolumes.empty());
    audio_.Update(0.1);  // five steps of 0.1 leave a hair of 0.5 in doubles: still due now
    EXPECT_EQ(audio_.TakePlayedLog(), std::vector<std::string>{"card_fly"});
    EXPECT_FALSE(audio_.NextDueIn());
    // The whole clip plays from its start.
    audio_.Update(0.49);
    EXPECT_TRUE(s.IsPlaying());
    // 0.49 + 0.02 passes the clip's 0.5 seconds, counted from the delayed start and not from the
    // Play call.
    audio_.Update(0.02);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioTest, StoppedOrDestroyedSourcesNeverStartAndStopTheirVoice) {
    AudioSource stopped(audio_, tap_, false, 1.0f);
    stopped.Play(0.1);
    stopped.Stop();
    EXPECT_FALSE(stopped.IsPlaying());

    auto destroyed = std::make_unique<AudioSource>(audio_, tap_, false, 1.0f);
    destroyed->Play(0.1);
    // Destroying a waiting source must also remove its pending start, or the later Update would
    // start a sound for an object that is gone.
    destroyed.reset();

    auto playing = std::make_unique<AudioSource>(audio_, music_, true, 1.0f);
    playing->Play();
    // Taking the log here empties it, so the check after the Update sees only what starts later.
    EXPECT_EQ(audio_.TakePlayedLog(), std::vector<std::string>{"music"});
    playing.reset();
    // Only the looping source had reached the backend. The two waiting ones had no voice to stop.
    EXPECT_EQ(calls_.stopped.size(), 1u);

    // One second runs well past both 0.1 delays, so a start that had survived would show up now.
    audio_.Update(1.0);
    EXPECT_TRUE(audio_.TakePlayedLog().empty());
    EXPECT_EQ(calls_.startVolumes.size(), 1u);
}

TEST_F(AudioTest, PlayedLogUsesLogIdElseClipNameAndEmptiesOnTake) {
    AudioSource a(audio_, tap_, false, 1.0f, "sfx_click");
    AudioSource b(audio_, music_, false, 1.0f);
    a.Play();
    b.Play();
    a.Play();  // a restart stops the old voice and counts again
    EXPECT_EQ(audio_.TakePlayedLog(), (std::vector<std::string>{"sfx_click", "music", "sfx_click"}));
    EXPECT_EQ(calls_.stopped.size(), 1u);
    EXPECT_TRUE(audio_.TakePlayedLog().empty());

    // No clip has id 99. Playing it must do nothing, and must not leave an entry in the log.
    AudioSource unknown(audio_, 99, false, 1.0f);
    unknown.Play();
    EXPECT_FALSE(unknown.IsPlaying());
    EXPECT_TRUE(audio_.TakePlayedLog().empty());
}

TEST_F(AudioTest, ClipsAndMasterVolume) {
    EXPECT_EQ(audio_.FindClip("music"), music_);
    EXPECT_EQ(audio_.FindClip("nope"), -1);
    EXPECT_DOUBLE_EQ(audio_.ClipSeconds(tap_), 0.5);
    EXPECT_EQ(audio_.AddClip(Clip("tap", 2.0)), tap_);  // re-registering replaces
    EXPECT_DOUBLE_EQ(audio_.ClipSeconds(tap_), 2.0);

    audio_.SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(calls_.master, 0.25f);
    // Values above 1 are clamped before they reach the backend, so both sides hold 1.
    audio_.SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(audio_.MasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(calls_.master, 1.0f);
}


// A clip made later: `slices` calls of the maker, the first id made first.
eng::ClipMaker SlowMaker(std::vector<std::string>& order, std::string name, int slices, double seconds) {
    // The count is shared because the maker is stored as a copyable function, and copies must go
    // on counting together. With 3 slices the calls leave 2, 1 and 0, and only the third fills the
    // clip and returns true. The order vector is held by reference, so it must outlive the maker's
    // last call.
    auto left = std::make_shared<int>(slices);
    return [&order, name, left, seconds](double, AudioClip& out) {
        if (--*left > 0) return false;
        order.push_back(name);
        out = Clip(name, seconds);
        return true;
    };
}

TEST(AudioLater, BetweenFramesAClipArrivesAfterItsSlicesAndWaitingLoopsBegin) {
    RecordingBackend::Calls calls;
    Audio audio(std::make_unique<RecordingBackend>(calls));
    audio.SetClipLoading(eng::ClipLoading::BetweenFrames);
    std::vector<std::string> order;
    // The id is valid at once, so sources can be built on it before the clip exists.
    const int tap = audio.AddClipLater("tap", SlowMaker(order, "tap", 1, 0.5));
    const int music = audio.AddClipLater("music", SlowMaker(order, "music", 3, 1.0));
    EXPECT_FALSE(audio.ClipReady(tap));
    EXPECT_TRUE(audio.LoadsPending());

    AudioSource early(audio, tap, false, 1, "tap");
    AudioSource loop(audio, music, true, 0.7f, "music");
    AudioSource stopped(audio, music, true, 1, "music");
    early.Play();
    loop.Play();
    stopped.Play();
    EXPECT_FALSE(early.IsPlaying()) << "a one-shot before its clip is dropped, not played late";
    EXPECT_TRUE(loop.IsPlaying()) << "a loop waits for its clip";
    stopped.Stop();
    // The log counts requests: the dropped one-shot and the stopped loop are both in it, though
    // nothing has reached the backend yet.
    EXPECT_EQ(audio.TakePlayedLog(), (std::vector<std::string>{"tap", "music", "music"}));
    EXPECT_TRUE(calls.startVolumes.empty());

    // The first Update is spent on tap, which needs one slice. Music gets its three slices from
    // the three Updates that follow.
    audio.Update(1.0 / 60);
    EXPECT_TRUE(audio.ClipReady(tap));
    EXPECT_FALSE(audio.ClipReady(music));
    EXPECT_DOUBLE_EQ(audio.ClipSeconds(tap), 0.5);
    for (int frame = 0; frame < 2; ++frame) {  // one slice a frame
        audio.Update(1.0 / 60);
        EXPECT_FALSE(audio.ClipReady(music));
        EXPECT_TRUE(calls.startVolumes.empty());
    }
    audio.Update(1.0 / 60);
    EXPECT_TRUE(audio.ClipReady(music));
    EXPECT_FALSE(audio.LoadsPending());
    EXPECT_EQ(order, (std::vector<std::string>{"tap", "music"}));
    EXPECT_EQ(calls.startVolumes, (std::vector<float>{0.7f})) << "only the loop still asked for begins";
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_TRUE(audio.TakePlayedLog().empty()) << "beginning late is not a second request";
}

TEST(AudioLater, BackgroundClipsAreMadeOffTheMainThreadAndHandedOverInUpdate) {
    Audio audio(eng::MakeHeadlessAudioBackend());
    audio.SetClipLoading(eng::ClipLoading::Background);
    // Atomic because the wakeup and the makers may run on other threads than the test.
    std::atomic<int> woken{0};
    audio.SetWakeup([&] { ++woken; });
    const auto main = std::this_thread::get_id();
    std::atomic<bool> offMain{true};
    std::vector<int> ids;
    // The name is captured by value because the maker may run after the loop has moved on. A
    // background maker is given a negative budget, unlike one that shares the main thread, and
    // either a budget of zero or more or a call on the main thread clears offMain.
    for (const char* name : {"a", "b", "c"})
        ids.push_back(audio.AddClipLater(name, [&, name](double budget, AudioClip& out) {
            if (std::this_thread::get_id() == main || budget >= 0) offMain = false;
            out = Clip(name, 0.25);
            return true;
        }));
    AudioSource loop(audio, ids[2], true, 1, "c");
    loop.Play();
    // Once this returns, each clip is handed over and the waiting loop has its sound. The wakeup
    // has run once per clip, hence 3.
    audio.FinishLoads();
    EXPECT_TRUE(offMain);
    EXPECT_EQ(woken, 3);
    for (int id : ids) EXPECT_TRUE(audio.ClipReady(id));
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_FALSE(audio.LoadsPending());
}

// No loading mode is set here, so this also pins the default: the maker runs inside AddClipLater
// and nothing is left pending.
TEST(AudioLater, NowMakesTheClipInTheCall) {
    Audio audio(eng::MakeHeadlessAudioBackend());
    std::vector<std::string> order;
    const int id = audio.AddClipLater("tap", SlowMaker(order, "tap", 1, 0.5));
    EXPECT_TRUE(audio.ClipReady(id));
    EXPECT_DOUBLE_EQ(audio.ClipSeconds(id), 0.5);
    EXPECT_FALSE(audio.LoadsPending());
}

}  // namespace

#if !defined(__EMSCRIPTEN__)
// Music that stops hands its pages back, and plays on from the file as it was.
TEST(MappedSamples, ReleaseDropsResidentPagesAndKeepsTheSamples) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "rankfall-mapped-" + std::to_string(::getpid()) + ".pcm";
    std::vector<int16_t> want(400000);
    // The cast wraps, giving a pattern that varies from sample to sample: index 5 gives 39595,
    // stored as -25941. Pages that came back empty or misplaced would not match it.
    for (size_t i = 0; i < want.size(); ++i) want[i] = int16_t(i * 7919);
    testsupport::WriteSamples(path, want);
    auto m = eng::MappedSamples::Open(path, sizeof(uint64_t), want.size());
    ASSERT_TRUE(m);
    EXPECT_TRUE(std::equal(m->data(), m->data() + m->size(), want.begin(), want.end()));
    // 400000 samples of 2 bytes are about 781 KB, and the comparison above touched them all, so
    // over 700 KB must be resident.
    EXPECT_GT(testsupport::MappingRssKb(m->data()), 700) << "every page was read";
    m->Release();
    EXPECT_EQ(testsupport::MappingRssKb(m->data()), 0);
    // The mapping itself survives Release: the same pointer is read again and the pages load on
    // demand.
    EXPECT_TRUE(std::equal(m->data(), m->data() + m->size(), want.begin(), want.end())) << "read back from the file";
    std::remove(path.c_str());
}
#endif
