// The SDL device backend on SDL's dummy audio driver, which needs no sound card. The
// mixing itself is tested in mixer_test.cpp.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/sdl/sdl_audio.h"

namespace app {
namespace {

eng::AudioClip Tone(int rate, double seconds, int16_t amplitude = 8000) {
    eng::AudioClip c;
    c.name = "tone";
    c.sampleRate = rate;
    c.samples.resize(size_t(rate * seconds));
    for (size_t i = 0; i < c.samples.size(); ++i)
        c.samples[i] = int16_t(amplitude * std::sin(2 * M_PI * 440.0 * double(i) / rate));
    return c;
}

TEST(SdlAudioResample, ToTheDeviceRate) {
    const eng::AudioClip c = Tone(22050, 0.5);
    const auto out = SdlAudioBackend::Resample(c, 44100);
    EXPECT_NEAR(double(out.size()), 44100 * 0.5, 64);
    // Every other sample is an original one.
    for (size_t i = 0; i + 1 < c.samples.size(); i += 97) EXPECT_EQ(out[2 * i], c.samples[i]) << i;
    EXPECT_TRUE(SdlAudioBackend::Resample(eng::AudioClip{}, 44100).empty());
}

// Sets SDL_AUDIODRIVER for one test, restoring it afterwards.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (had_) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    bool had_ = false;
    std::string old_;
};

class DummyDevice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        backend_ = SdlAudioBackend::Create(&error);
        ASSERT_TRUE(backend_) << error;
    }
    void TearDown() override { backend_.reset(); }
    SdlAudioBackend& B() { return static_cast<SdlAudioBackend&>(*backend_); }

    AudioDriver driver_{"dummy"};
    std::unique_ptr<eng::AudioBackend> backend_;
};

TEST_F(DummyDevice, StartsStopsAndReportsPlaying) {
    EXPECT_TRUE(B().DeviceOpen());
    const int clip = B().Load(Tone(44100, 5.0));
    const int a = B().Start(clip, false, 1.0f);
    const int b = B().Start(clip, true, 0.5f);
    EXPECT_NE(a, b);
    EXPECT_TRUE(B().IsPlaying(a));
    EXPECT_TRUE(B().IsPlaying(b));
    B().Stop(a);
    EXPECT_FALSE(B().IsPlaying(a));
    EXPECT_TRUE(B().IsPlaying(b));
    B().Stop(b);
    EXPECT_FALSE(B().IsPlaying(b));
    B().Stop(b);  // twice is harmless
    EXPECT_FALSE(B().IsPlaying(12345));
}

TEST_F(DummyDevice, AVoiceWhoseSlotWasReusedIsNotPlaying) {
    const int clip = B().Load(Tone(44100, 5.0));
    const int first = B().Start(clip, false, 1.0f);
    B().Stop(first);
    // The freed voice goes to the next sound; the old id must not speak for it.
    const int second = B().Start(clip, false, 1.0f);
    EXPECT_FALSE(B().IsPlaying(first));
    EXPECT_TRUE(B().IsPlaying(second));
    B().Stop(first);  // a stale stop must not silence the new voice
    EXPECT_TRUE(B().IsPlaying(second));
}

TEST_F(DummyDevice, ManyVoicesPlayAtOnce) {
    const int clip = B().Load(Tone(44100, 5.0));
    std::vector<int> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(B().Start(clip, false, 0.2f));
    for (int v : voices) EXPECT_TRUE(B().IsPlaying(v)) << v;
    EXPECT_GE(B().VoiceCount(), 40);
}

TEST_F(DummyDevice, BadClipsGiveSilentVoices) {
    const int empty = B().Load(eng::AudioClip{});
    const int v = B().Start(empty, false, 1.0f);
    EXPECT_FALSE(B().IsPlaying(v));
    EXPECT_FALSE(B().IsPlaying(B().Start(99, false, 1.0f)));
    EXPECT_FALSE(B().IsPlaying(B().Start(-1, true, 1.0f)));
}

TEST_F(DummyDevice, ClipsAtAnotherRatePlayResampled) {
    const int clip = B().Load(Tone(22050, 5.0));
    EXPECT_TRUE(B().IsPlaying(B().Start(clip, false, 1.0f)));
}

TEST_F(DummyDevice, AOneShotEndsByItself) {
    const int clip = B().Load(Tone(44100, 0.05));
    const int v = B().Start(clip, false, 1.0f);
    // The dummy device consumes audio in real time; allow it far more than the clip's 50 ms.
    for (int i = 0; i < 400 && B().IsPlaying(v); ++i) SDL_Delay(10);
    EXPECT_FALSE(B().IsPlaying(v));
}

TEST_F(DummyDevice, SilenceClosesTheDeviceAndTheNextSoundOpensIt) {
    uint64_t now = 1000;
    B().SetClock([&] { return now; });
    const int music = B().Load(Tone(44100, 5.0));
    const int tap = B().Load(Tone(44100, 0.2));
    const int loop = B().Start(music, true, 0.8f);
    now += 60000;
    B().Advance(0);
    EXPECT_TRUE(B().DeviceOpen()) << "music is heard";

    B().SetMasterVolume(0);  // muted: the loop goes on unheard
    const int unheard = B().Start(music, false, 1.0f);
    now += SdlAudioBackend::kSilenceMs - 1;
    B().Advance(0);
    EXPECT_TRUE(B().DeviceOpen());
    now += 1;
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen());
    EXPECT_TRUE(B().IsPlaying(loop)) << "a loop waits where it was";
    EXPECT_FALSE(B().IsPlaying(unheard)) << "a one-shot no one could hear is over";

    B().SetMasterVolume(1);  // unmuted: the loop goes on
    EXPECT_TRUE(B().DeviceOpen());
    EXPECT_TRUE(B().IsPlaying(loop));
    EXPECT_EQ(B().Opens(), 2);

    B().Stop(loop);
    now += SdlAudioBackend::kSilenceMs;
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen());
    B().SetMasterVolume(1);  // nothing to hear: stays closed
    EXPECT_FALSE(B().DeviceOpen());

    const int v = B().Start(tap, false, 1.0f);  // the next tap opens it and is played
    EXPECT_TRUE(B().DeviceOpen());
    EXPECT_TRUE(B().IsPlaying(v));
    EXPECT_EQ(B().Opens(), 3);
    EXPECT_GT(B().LastOpenMilliseconds(), 0.0);
}

// A still screen runs no frame: the device says when its silence rule is due, counted from
// the moment the sound stopped, not from the last frame.
TEST_F(DummyDevice, TheSilenceRuleIsDueFromWhenTheSoundStopped) {
    uint64_t now = 1000;
    B().SetClock([&] { return now; });
    const int loop = B().Start(B().Load(Tone(44100, 5.0)), true, 0.8f);
    EXPECT_FALSE(B().NextDueIn().has_value()) << "music heard: nothing to wake for";
    now += 60000;  // a minute of music without a frame
    B().Stop(loop);
    ASSERT_TRUE(B().NextDueIn().has_value());
    EXPECT_DOUBLE_EQ(*B().NextDueIn(), SdlAudioBackend::kSilenceMs / 1000.0);
    now += 1000;
    EXPECT_DOUBLE_EQ(*B().NextDueIn(), SdlAudioBackend::kSilenceMs / 1000.0 - 1);
    B().Advance(0);
    EXPECT_TRUE(B().DeviceOpen()) << "not silent long enough yet";
    now += SdlAudioBackend::kSilenceMs;
    EXPECT_EQ(B().NextDueIn(), 0.0);
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen());
    EXPECT_FALSE(B().NextDueIn().has_value()) << "a closed device wakes nobody";
}

TEST(SdlAudio, NoDeviceGivesNullAndAReason) {
    AudioDriver driver("no_such_driver");
    std::string error;
    auto backend = SdlAudioBackend::Create(&error);
    EXPECT_EQ(backend, nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace app
