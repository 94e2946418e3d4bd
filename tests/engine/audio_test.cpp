#include "engine/audio.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using eng::Audio;
using eng::AudioClip;
using eng::AudioSource;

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
    struct Calls {
        std::vector<int> stopped;
        std::vector<float> startVolumes;
        float master = -1;
    };
    explicit RecordingBackend(Calls& calls) : calls_(calls) {}
    int Load(const AudioClip& clip) override { return inner_->Load(clip); }
    int Start(int clip, bool loop, float volume) override {
        calls_.startVolumes.push_back(volume);
        return inner_->Start(clip, loop, volume);
    }
    void Stop(int voice) override {
        calls_.stopped.push_back(voice);
        inner_->Stop(voice);
    }
    bool IsPlaying(int voice) const override { return inner_->IsPlaying(voice); }
    void SetMasterVolume(float v) override { calls_.master = v; }
    void Advance(double s) override { inner_->Advance(s); }

private:
    Calls& calls_;
    std::unique_ptr<eng::AudioBackend> inner_ = eng::MakeHeadlessAudioBackend();
};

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
    for (int i = 0; i < 600; ++i) audio_.Update(1.0 / 60);
    EXPECT_TRUE(s.IsPlaying());
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    ASSERT_EQ(calls_.startVolumes.size(), 1u);
    EXPECT_FLOAT_EQ(calls_.startVolumes[0], 0.8f);
}

TEST_F(AudioTest, DelayedSourceStartsWhenItsDelayRunsOut) {
    AudioSource s(audio_, tap_, false, 1.0f, "card_fly");
    s.Play(0.5);
    EXPECT_TRUE(s.IsPlaying());  // waiting counts as playing
    for (int i = 0; i < 4; ++i) audio_.Update(0.1);
    EXPECT_TRUE(audio_.TakePlayedLog().empty());
    EXPECT_TRUE(calls_.startVolumes.empty());
    audio_.Update(0.1);  // five steps of 0.1 leave a hair of 0.5 in doubles: still due now
    EXPECT_EQ(audio_.TakePlayedLog(), std::vector<std::string>{"card_fly"});
    // The whole clip plays from its start.
    audio_.Update(0.49);
    EXPECT_TRUE(s.IsPlaying());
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
    destroyed.reset();

    auto playing = std::make_unique<AudioSource>(audio_, music_, true, 1.0f);
    playing->Play();
    EXPECT_EQ(audio_.TakePlayedLog(), std::vector<std::string>{"music"});
    playing.reset();
    EXPECT_EQ(calls_.stopped.size(), 1u);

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

    AudioSource unknown(audio_, 99, false, 1.0f);
    unknown.Play();
    EXPECT_FALSE(unknown.IsPlaying());
    EXPECT_TRUE(audio_.TakePlayedLog().empty());
}

TEST_F(AudioTest, ClipsAndMasterVolume) {
    EXPECT_EQ(audio_.FindClip("music"), music_);
    EXPECT_EQ(audio_.FindClip("nope"), -1);
    EXPECT_DOUBLE_EQ(audio_.Clip(tap_)->Duration(), 0.5);
    EXPECT_EQ(audio_.AddClip(Clip("tap", 2.0)), tap_);  // re-registering replaces
    EXPECT_DOUBLE_EQ(audio_.Clip(tap_)->Duration(), 2.0);

    audio_.SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(calls_.master, 0.25f);
    audio_.SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(audio_.MasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(calls_.master, 1.0f);
}

}  // namespace
