// The stand-in for the sound device until it opens after the first frame: what was handed
// over before reaches the device, and what was asked for meanwhile plays as it should.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/sdl/deferred_audio.h"

namespace app {
namespace {

// A device that records what it is asked; its handles and voices start at 100 so that
// mixing them up with the stand-in's own shows.
struct Device final : eng::AudioBackend {
    std::vector<std::string>* loaded;
    std::vector<std::string>* started;
    std::vector<int>* stopped;
    std::vector<std::string> names;
    float master = -1;
    Device(std::vector<std::string>* l, std::vector<std::string>* s, std::vector<int>* st)
        : loaded(l), started(s), stopped(st) {}
    int Load(eng::AudioClip clip) override {
        loaded->push_back(clip.name);
        names.push_back(clip.name);
        return 100 + int(names.size()) - 1;
    }
    int Start(int clip, bool loop, float) override {
        started->push_back(names.at(size_t(clip - 100)) + (loop ? " loop" : ""));
        return 200 + int(started->size());
    }
    void Stop(int voice) override { stopped->push_back(voice); }
    bool IsPlaying(int voice) const override { return voice > 200; }
    void SetMasterVolume(float v) override { master = v; }
};

eng::AudioClip Clip(const char* name) {
    eng::AudioClip c;
    c.name = name;
    c.samples = {1, 2, 3};
    return c;
}

TEST(DeferredAudio, WhatCameBeforeTheDeviceReachesItAndPlaysAsAsked) {
    std::vector<std::string> loaded, started;
    std::vector<int> stopped;
    DeferredAudioBackend audio;
    const int tap = audio.Load(Clip("tap"));
    const int music = audio.Load(Clip("music"));
    audio.SetMasterVolume(0.5f);
    EXPECT_LT(audio.Start(tap, false, 1), 0) << "a one-shot before the device would sound late";
    const int loop = audio.Start(music, true, 1);
    const int stoppedLoop = audio.Start(music, true, 1);
    EXPECT_TRUE(audio.IsPlaying(loop));
    audio.Stop(stoppedLoop);

    auto device = std::make_unique<Device>(&loaded, &started, &stopped);
    Device& d = *device;
    audio.Attach(std::move(device));
    EXPECT_EQ(loaded, (std::vector<std::string>{"tap", "music"}));
    EXPECT_EQ(started, (std::vector<std::string>{"music loop"}));
    EXPECT_FLOAT_EQ(d.master, 0.5f);
    EXPECT_TRUE(audio.IsPlaying(loop));

    const int late = audio.Load(Clip("win"));
    const int shot = audio.Start(late, false, 1);
    const int again = audio.Start(tap, false, 1);
    EXPECT_EQ(started, (std::vector<std::string>{"music loop", "win", "tap"}));
    EXPECT_TRUE(audio.IsPlaying(shot));
    audio.Stop(loop);
    audio.Stop(again);
    EXPECT_EQ(stopped, (std::vector<int>{201, 203}));
    EXPECT_FALSE(audio.IsPlaying(loop));
}

TEST(DeferredAudio, WithoutADeviceEverythingIsSilent) {
    DeferredAudioBackend audio;
    const int music = audio.Load(Clip("music"));
    const int loop = audio.Start(music, true, 1);
    audio.Attach(nullptr);
    EXPECT_FALSE(audio.IsPlaying(loop));
    const int tap = audio.Load(Clip("tap"));
    EXPECT_LT(audio.Start(tap, false, 1), 0);
    EXPECT_LT(audio.Start(music, true, 1), 0);
    audio.Stop(loop);
    audio.Advance(1);
}

}  // namespace
}  // namespace app
