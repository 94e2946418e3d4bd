// The SDL device backend on SDL's dummy audio driver, which needs no sound card, and on a
// driver in the test's hands whose buffers the test pulls itself. The mixing itself is
// tested in mixer_test.cpp.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <atomic>
#include <map>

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

// Sets an environment variable for one test, restoring it afterwards.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    ~Env() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// SDL's disk driver, writing nowhere: real devices and their threads, as many as asked for,
// each consuming its buffers in real time.
class DiskDevice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        backend_ = SdlAudioBackend::Create(&error);
        ASSERT_TRUE(backend_) << error;
    }
    void TearDown() override { backend_.reset(); }
    SdlAudioBackend& B() { return static_cast<SdlAudioBackend&>(*backend_); }

    Env driver_{"SDL_AUDIODRIVER", "disk"};
    Env file_{"SDL_DISKAUDIOFILE", "/dev/null"};
    std::unique_ptr<eng::AudioBackend> backend_;
};

TEST_F(DiskDevice, StartsStopsAndReportsPlaying) {
    EXPECT_TRUE(B().DeviceOpen(SdlAudioBackend::kEffects));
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

TEST_F(DiskDevice, AVoiceWhoseSlotWasReusedIsNotPlaying) {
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

TEST_F(DiskDevice, ManyVoicesPlayAtOnce) {
    const int clip = B().Load(Tone(44100, 5.0));
    std::vector<int> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(B().Start(clip, false, 0.2f));
    for (int v : voices) EXPECT_TRUE(B().IsPlaying(v)) << v;
    EXPECT_GE(B().VoiceCount(), 40);
}

TEST_F(DiskDevice, BadClipsGiveSilentVoices) {
    const int empty = B().Load(eng::AudioClip{});
    const int v = B().Start(empty, false, 1.0f);
    EXPECT_FALSE(B().IsPlaying(v));
    EXPECT_FALSE(B().IsPlaying(B().Start(99, false, 1.0f)));
    EXPECT_FALSE(B().IsPlaying(B().Start(-1, true, 1.0f)));
}

TEST_F(DiskDevice, ClipsAtAnotherRatePlayResampled) {
    const int clip = B().Load(Tone(22050, 5.0));
    EXPECT_TRUE(B().IsPlaying(B().Start(clip, false, 1.0f)));
}

TEST_F(DiskDevice, AOneShotEndsByItself) {
    const int clip = B().Load(Tone(44100, 0.05));
    const int v = B().Start(clip, false, 1.0f);
    // The device consumes audio in real time; allow it far more than the clip's 50 ms.
    for (int i = 0; i < 400 && B().IsPlaying(v); ++i) SDL_Delay(10);
    EXPECT_FALSE(B().IsPlaying(v));
}

TEST_F(DiskDevice, MusicAndEffectsOpenTheirOwnDevices) {
    EXPECT_FALSE(B().Shared());
    const int music = B().Load(Tone(44100, 5.0));
    const int tap = B().Load(Tone(44100, 0.2));
    const int loop = B().Start(music, true, 0.8f);
    const int shot = B().Start(tap, false, 1.0f);
    EXPECT_EQ(B().PlayedOn(SdlAudioBackend::kMusic), SdlAudioBackend::kMusic);
    EXPECT_EQ(B().PlayedOn(SdlAudioBackend::kEffects), SdlAudioBackend::kEffects);
    EXPECT_EQ(B().BufferFrames(SdlAudioBackend::kMusic), SdlAudioBackend::kMusicFrames);
    EXPECT_EQ(B().BufferFrames(SdlAudioBackend::kEffects), SdlAudioBackend::kEffectFrames);
    EXPECT_TRUE(B().IsPlaying(loop));
    EXPECT_TRUE(B().IsPlaying(shot));
    B().Stop(shot);  // ids of the two parts never meet
    EXPECT_TRUE(B().IsPlaying(loop));
}

TEST_F(DiskDevice, SilenceClosesEachDeviceAndTheNextSoundOpensIt) {
    using B_ = SdlAudioBackend;
    uint64_t now = 1000;
    B().SetClock([&] { return now; });
    const int music = B().Load(Tone(44100, 5.0));
    const int tap = B().Load(Tone(44100, 0.2));
    const int loop = B().Start(music, true, 0.8f);
    const int shot = B().Start(tap, false, 1.0f);
    // The tap is heard for 0.2 s and a buffer; the silence rule wants to run 3 s after.
    ASSERT_TRUE(B().NextDueIn());
    EXPECT_NEAR(*B().NextDueIn(), 3.0 + 0.2 + B_::kEffectFrames / 44100.0, 0.01);
    for (int i = 0; i < 400 && B().IsPlaying(shot); ++i) SDL_Delay(10);
    ASSERT_FALSE(B().IsPlaying(shot));
    now += 60000;
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen(B_::kEffects)) << "nothing left to hear on it";
    EXPECT_TRUE(B().DeviceOpen(B_::kMusic)) << "music is heard";
    EXPECT_FALSE(B().NextDueIn()) << "music alone: nothing to wake for";

    B().SetMasterVolume(0);  // muted: the loop goes on unheard
    ASSERT_TRUE(B().NextDueIn());
    EXPECT_DOUBLE_EQ(*B().NextDueIn(), 3.0);
    const int unheard = B().Start(tap, false, 1.0f);
    now += B_::kSilenceMs - 1;
    B().Advance(0);
    EXPECT_TRUE(B().DeviceOpen(B_::kMusic));
    now += 1;
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen(B_::kMusic));
    EXPECT_FALSE(B().DeviceOpen(B_::kEffects));
    EXPECT_FALSE(B().NextDueIn()) << "no device: nothing to close";
    EXPECT_TRUE(B().IsPlaying(loop)) << "a loop waits where it was";
    EXPECT_FALSE(B().IsPlaying(unheard)) << "a one-shot no one could hear is over";

    B().SetMasterVolume(1);  // unmuted: the loop goes on, on its own device
    EXPECT_TRUE(B().DeviceOpen(B_::kMusic));
    EXPECT_FALSE(B().DeviceOpen(B_::kEffects));
    EXPECT_TRUE(B().IsPlaying(loop));
    EXPECT_EQ(B().Opens(B_::kMusic), 2);

    B().Stop(loop);
    now += B_::kSilenceMs;
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen(B_::kMusic));
    B().SetMasterVolume(1);  // nothing to hear: stays closed
    EXPECT_FALSE(B().DeviceOpen(B_::kMusic));

    const int v = B().Start(tap, false, 1.0f);  // the next tap opens its device and is played
    EXPECT_TRUE(B().DeviceOpen(B_::kEffects));
    EXPECT_FALSE(B().DeviceOpen(B_::kMusic));
    EXPECT_TRUE(B().IsPlaying(v));
    EXPECT_EQ(B().Opens(B_::kEffects), 3);  // at the start, for the unheard tap, for this one
    EXPECT_GT(B().LastOpenMilliseconds(B_::kEffects), 0.0);
}

// A driver in the test's hands: it opens up to `limit` devices at once, and the test pulls
// their buffers.
class HandDriver : public ::testing::Test {
protected:
    struct Device {
        SDL_AudioSpec spec;
    };
    void Make(int limit) {
        limit_ = limit;
        std::string error;
        SdlAudioBackend::Driver driver;
        driver.open = [this](const SDL_AudioSpec& want, SDL_AudioSpec* have) {
            if (open_.load() >= limit_) {
                SDL_SetError("device busy");
                return SDL_AudioDeviceID(0);
            }
            *have = want;
            const SDL_AudioDeviceID id = 1000 + SDL_AudioDeviceID(devices_.size());  // never SDL's own
            devices_[id] = {want};
            opened_.push_back(id);
            ++open_;
            return id;
        };
        driver.close = [this](SDL_AudioDeviceID) { --open_; };
        backend_ = SdlAudioBackend::Create(&error, driver);
        ASSERT_TRUE(backend_) << error;
        B().SetClock([this] { return now_; });
        constant_ = B().Load(Constant(1000, 44100));  // a second of 1000s
        tap_ = B().Load(Constant(2000, 100));
    }
    static eng::AudioClip Constant(int16_t value, size_t n) {
        eng::AudioClip c;
        c.samples.assign(n, value);
        return c;
    }
    SdlAudioBackend& B() { return static_cast<SdlAudioBackend&>(*backend_); }
    // The next `frames` samples of the n-th device opened.
    std::vector<int16_t> Pull(size_t n, int frames) {
        const SDL_AudioSpec& s = devices_.at(opened_.at(n)).spec;
        std::vector<int16_t> out(size_t(frames), int16_t(-1));
        s.callback(s.userdata, reinterpret_cast<Uint8*>(out.data()), frames * int(sizeof(int16_t)));
        return out;
    }

    Env driver_{"SDL_AUDIODRIVER", "dummy"};  // only for SDL's audio subsystem to start
    std::unique_ptr<eng::AudioBackend> backend_;
    std::map<SDL_AudioDeviceID, Device> devices_;
    std::vector<SDL_AudioDeviceID> opened_;
    int limit_ = 0;
    std::atomic<int> open_{0};
    uint64_t now_ = 1000;
    int constant_ = -1, tap_ = -1;
};

TEST_F(HandDriver, MusicAndEffectsComeOutOfTheirOwnDevicesAtTheirLevels) {
    Make(8);
    ASSERT_EQ(opened_.size(), 2u);  // effects first, then music
    EXPECT_EQ(devices_[opened_[0]].spec.samples, SdlAudioBackend::kEffectFrames);
    EXPECT_EQ(devices_[opened_[1]].spec.samples, SdlAudioBackend::kMusicFrames);
    const int loop = B().Start(constant_, true, 0.5f);
    B().Start(tap_, false, 1.0f);
    EXPECT_EQ(Pull(1, 4), (std::vector<int16_t>{500, 500, 500, 500})) << "music alone";
    const auto fx = Pull(0, 200);
    EXPECT_EQ(fx[0], 2000) << "the tap from the effects device's next buffer";
    EXPECT_EQ(fx[99], 2000);
    EXPECT_EQ(fx[100], 0);
    B().SetMasterVolume(0.5f);  // both devices
    EXPECT_EQ(Pull(1, 1), std::vector<int16_t>{250});
    B().Start(tap_, false, 1.0f);
    EXPECT_EQ(Pull(0, 1), std::vector<int16_t>{1000});
    B().Stop(loop);
    EXPECT_EQ(Pull(1, 1), std::vector<int16_t>{0});
}

TEST_F(HandDriver, WhereOnlyOneDeviceOpensItPlaysBothWithTheShortBuffer) {
    Make(1);
    ASSERT_TRUE(B().Shared());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(B().BufferFrames(SdlAudioBackend::kMusic), SdlAudioBackend::kEffectFrames);
    B().Start(constant_, true, 0.5f);
    B().Start(tap_, false, 1.0f);
    EXPECT_EQ(B().PlayedOn(SdlAudioBackend::kMusic), SdlAudioBackend::kEffects);
    const auto out = Pull(0, 101);
    EXPECT_EQ(out[0], 2500) << "music and the tap summed";
    EXPECT_EQ(out[100], 500);
    // Silence closes it and the tap reopens it, music and all.
    B().SetMasterVolume(0);
    now_ += SdlAudioBackend::kSilenceMs;
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen(SdlAudioBackend::kMusic));
    B().SetMasterVolume(1);
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(devices_[opened_[1]].spec.samples, SdlAudioBackend::kEffectFrames);
    EXPECT_EQ(Pull(1, 1), std::vector<int16_t>{500}) << "the loop goes on";
}

TEST_F(HandDriver, AnEffectWhoseDeviceWillNotOpenPlaysOnTheMusicDevice) {
    Make(2);
    B().Start(constant_, true, 0.5f);
    now_ += SdlAudioBackend::kSilenceMs;
    B().Advance(0);  // the effects device closes
    limit_ = 1;      // and the driver will open no other now
    ASSERT_FALSE(B().DeviceOpen(SdlAudioBackend::kEffects));
    B().Start(tap_, false, 1.0f);
    EXPECT_EQ(B().PlayedOn(SdlAudioBackend::kEffects), SdlAudioBackend::kMusic);
    EXPECT_EQ(Pull(1, 1), std::vector<int16_t>{2500}) << "late, but heard";
}

TEST(SdlAudio, OnADriverThatOpensOneDeviceItPlaysBoth) {
    Env driver("SDL_AUDIODRIVER", "dummy");  // SDL's dummy driver opens its device once
    std::string error;
    auto backend = SdlAudioBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    auto& b = static_cast<SdlAudioBackend&>(*backend);
    EXPECT_TRUE(b.Shared());
    eng::AudioClip c;
    c.samples.assign(44100, 1000);
    const int clip = b.Load(std::move(c));
    const int loop = b.Start(clip, true, 1.0f), shot = b.Start(clip, false, 1.0f);
    EXPECT_TRUE(b.IsPlaying(loop));
    EXPECT_TRUE(b.IsPlaying(shot));
    EXPECT_EQ(b.PlayedOn(SdlAudioBackend::kMusic), SdlAudioBackend::kEffects);
    EXPECT_EQ(b.BufferFrames(SdlAudioBackend::kMusic), SdlAudioBackend::kEffectFrames);
}

// A still screen runs no frame: the device says when its silence rule is due, counted from
// the moment the sound stopped, not from the last frame.
TEST_F(DiskDevice, TheSilenceRuleIsDueFromWhenTheSoundStopped) {
    using B_ = SdlAudioBackend;
    uint64_t now = 1000;
    B().SetClock([&] { return now; });
    const int loop = B().Start(B().Load(Tone(44100, 5.0)), true, 0.8f);
    now += B_::kSilenceMs;
    B().Advance(0);  // the effects device, open since the start with nothing to play, closes
    ASSERT_FALSE(B().DeviceOpen(B_::kEffects));
    EXPECT_FALSE(B().NextDueIn().has_value()) << "music heard: nothing to wake for";
    now += 60000;  // a minute of music without a frame
    B().Stop(loop);
    ASSERT_TRUE(B().NextDueIn().has_value());
    EXPECT_DOUBLE_EQ(*B().NextDueIn(), B_::kSilenceMs / 1000.0);
    now += 1000;
    EXPECT_DOUBLE_EQ(*B().NextDueIn(), B_::kSilenceMs / 1000.0 - 1);
    B().Advance(0);
    EXPECT_TRUE(B().DeviceOpen(B_::kMusic)) << "not silent long enough yet";
    now += B_::kSilenceMs;
    EXPECT_EQ(B().NextDueIn(), 0.0);
    B().Advance(0);
    EXPECT_FALSE(B().DeviceOpen(B_::kMusic));
    EXPECT_FALSE(B().NextDueIn().has_value()) << "a closed device wakes nobody";
}

TEST(SdlAudio, NoDeviceGivesNullAndAReason) {
    Env driver("SDL_AUDIODRIVER", "no_such_driver");
    std::string error;
    auto backend = SdlAudioBackend::Create(&error);
    EXPECT_EQ(backend, nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace app
