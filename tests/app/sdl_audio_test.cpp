// The SDL_mixer backend. Conversion is checked sample by sample; playback runs on SDL's
// dummy audio driver, which needs no sound card.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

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

TEST(SdlAudioConvert, MonoBecomesInterleavedDeviceFrames) {
    eng::AudioClip c;
    c.sampleRate = 44100;
    c.samples = {0, 1000, -1000, 32767, -32768, 5};
    const auto pcm = SdlAudioBackend::ConvertClip(c, 44100, AUDIO_S16SYS, 2);
    ASSERT_EQ(pcm.size(), c.samples.size() * 2 * sizeof(int16_t));
    std::vector<int16_t> frames(pcm.size() / 2);
    std::memcpy(frames.data(), pcm.data(), pcm.size());
    // SDL converts through float, so the last bit may round.
    for (size_t i = 0; i < c.samples.size(); ++i) {
        EXPECT_NEAR(frames[2 * i], c.samples[i], 1) << i;
        EXPECT_EQ(frames[2 * i + 1], frames[2 * i]) << i;
    }
    const auto f32 = SdlAudioBackend::ConvertClip(c, 44100, AUDIO_F32SYS, 1);
    ASSERT_EQ(f32.size(), c.samples.size() * sizeof(float));
    float v[6];
    std::memcpy(v, f32.data(), sizeof(v));
    EXPECT_NEAR(v[3], 1.0f, 1e-3f);
    EXPECT_NEAR(v[4], -1.0f, 1e-3f);
    EXPECT_TRUE(SdlAudioBackend::ConvertClip(eng::AudioClip{}, 44100, AUDIO_S16SYS, 2).empty());
}

TEST(SdlAudioConvert, ResamplesToTheDeviceRate) {
    const eng::AudioClip c = Tone(22050, 0.5);
    const auto pcm = SdlAudioBackend::ConvertClip(c, 44100, AUDIO_S16SYS, 1);
    const double frames = double(pcm.size()) / sizeof(int16_t);
    EXPECT_NEAR(frames, 44100 * 0.5, 64);
}

// Opens the backend on the dummy driver, restoring the environment afterwards.
class DummyDevice : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        backend_ = SdlAudioBackend::Create(&error);
        ASSERT_TRUE(backend_) << error;
    }
    void TearDown() override {
        backend_.reset();
        if (had_) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    SdlAudioBackend& B() { return static_cast<SdlAudioBackend&>(*backend_); }

    std::unique_ptr<eng::AudioBackend> backend_;
    bool had_ = false;
    std::string old_;
};

TEST_F(DummyDevice, StartsStopsAndReportsPlaying) {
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

TEST_F(DummyDevice, AVoiceWhoseChannelWasReusedIsNotPlaying) {
    const int clip = B().Load(Tone(44100, 5.0));
    const int first = B().Start(clip, false, 1.0f);
    B().Stop(first);
    // The freed channel goes to the next voice; the old id must not speak for it.
    const int second = B().Start(clip, false, 1.0f);
    EXPECT_FALSE(B().IsPlaying(first));
    EXPECT_TRUE(B().IsPlaying(second));
    B().Stop(first);  // a stale stop must not silence the new voice
    EXPECT_TRUE(B().IsPlaying(second));
}

TEST_F(DummyDevice, MoreVoicesThanChannelsGrowTheMixer) {
    const int clip = B().Load(Tone(44100, 5.0));
    std::vector<int> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(B().Start(clip, false, 0.2f));
    for (int v : voices) EXPECT_TRUE(B().IsPlaying(v)) << v;
    EXPECT_GE(B().ChannelCount(), 40);
}

TEST_F(DummyDevice, VolumesReachTheMixer) {
    const int clip = B().Load(Tone(44100, 5.0));
    B().Start(clip, false, 0.5f);
    // The first free channel is 0 and only this voice uses it.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    B().SetMasterVolume(0.25f);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 4);
    B().SetMasterVolume(2.0f);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

TEST_F(DummyDevice, BadClipsGiveSilentVoices) {
    const int empty = B().Load(eng::AudioClip{});
    const int v = B().Start(empty, false, 1.0f);
    EXPECT_FALSE(B().IsPlaying(v));
    EXPECT_FALSE(B().IsPlaying(B().Start(99, false, 1.0f)));
}

TEST_F(DummyDevice, AOneShotEndsByItself) {
    const int clip = B().Load(Tone(44100, 0.05));
    const int v = B().Start(clip, false, 1.0f);
    // The dummy device consumes audio in real time; allow it far more than the clip's 50 ms.
    for (int i = 0; i < 400 && B().IsPlaying(v); ++i) SDL_Delay(10);
    EXPECT_FALSE(B().IsPlaying(v));
}

TEST(SdlAudio, NoDeviceGivesNullAndAReason) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::string error;
    auto backend = SdlAudioBackend::Create(&error);
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(backend, nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace app
