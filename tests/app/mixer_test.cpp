// The mixing core, without a device: what comes out of Mix for given voices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/sdl/mixer.h"
#include "engine/audio.h"
#include "support/mapped_file.h"

namespace app {
namespace {

std::vector<int16_t> Mixed(Mixer& m, int frames) {
    std::vector<int16_t> out(size_t(frames), int16_t(1234));  // junk: Mix must write every sample
    m.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, VoicesSumAndSaturate) {
    const std::vector<int16_t> a = {10000, 30000, -30000, 100, 32767};
    const std::vector<int16_t> b = {5000, 10000, -10000, -200, 32767};
    Mixer m;
    const int va = m.Start(a, false, 1.0f);
    const int vb = m.Start(b, false, 1.0f);
    EXPECT_NE(va, vb);
    EXPECT_EQ(Mixed(m, 5), (std::vector<int16_t>{15000, 32767, -32768, -100, 32767}));
    // Both one-shots ended with their last sample and freed their voices.
    EXPECT_FALSE(m.IsPlaying(va));
    EXPECT_FALSE(m.IsPlaying(vb));
    EXPECT_EQ(m.Playing(), 0);
    EXPECT_EQ(Mixed(m, 3), (std::vector<int16_t>{0, 0, 0}));
}

TEST(Mixer, ALoopWrapsAcrossCallsAndBlocks) {
    const std::vector<int16_t> clip = {1, 2, 3};
    Mixer m;
    const int v = m.Start(clip, true, 1.0f);
    EXPECT_EQ(Mixed(m, 8), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(Mixed(m, 2), (std::vector<int16_t>{3, 1}));
    // Longer than the mixer's internal block, so the wrap meets a block edge too.
    const auto big = Mixed(m, 2000);
    for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i], int16_t((i + 1) % 3 + 1)) << i;
    EXPECT_TRUE(m.IsPlaying(v));
    m.Stop(v);
    EXPECT_FALSE(m.IsPlaying(v));
    EXPECT_EQ(Mixed(m, 2), (std::vector<int16_t>{0, 0}));
}

TEST(Mixer, AOneShotEndsMidBufferAndItsVoiceIsReusedUnderANewId) {
    const std::vector<int16_t> clip = {7, 7, 7, 7, 7};
    Mixer m;
    const int first = m.Start(clip, false, 1.0f);
    EXPECT_EQ(Mixed(m, 3), (std::vector<int16_t>{7, 7, 7}));
    EXPECT_TRUE(m.IsPlaying(first));
    EXPECT_EQ(Mixed(m, 4), (std::vector<int16_t>{7, 7, 0, 0}));
    EXPECT_FALSE(m.IsPlaying(first));
    const int second = m.Start(clip, false, 1.0f);
    EXPECT_NE(second, first);
    m.Stop(first);  // a stale id must not silence the voice that took its place
    EXPECT_TRUE(m.IsPlaying(second));
    EXPECT_FALSE(m.IsPlaying(0));
    EXPECT_FALSE(m.IsPlaying(-5));
}

TEST(Mixer, VolumesApplyFromTheFirstSample) {
    const std::vector<int16_t> clip = {20000, -20000, 20000, -20000};
    Mixer m;
    m.Start(clip, true, 0.5f);
    EXPECT_EQ(Mixed(m, 2), (std::vector<int16_t>{10000, -10000}));
    m.SetMaster(0.5f);
    EXPECT_EQ(Mixed(m, 2), (std::vector<int16_t>{5000, -5000}));
    EXPECT_FLOAT_EQ(m.Master(), 0.5f);
    m.SetMaster(3.0f);  // clamped
    m.Start(clip, false, 2.0f);
    EXPECT_EQ(Mixed(m, 2), (std::vector<int16_t>{30000, -30000}));
}

TEST(Mixer, SilentMixStillMovesVoicesOn) {
    const std::vector<int16_t> clip(100, 9000);
    Mixer m;
    const int v = m.Start(clip, false, 1.0f);
    m.SetMaster(0);
    EXPECT_FALSE(m.Audible());
    EXPECT_EQ(Mixed(m, 60), std::vector<int16_t>(60, 0));
    EXPECT_TRUE(m.IsPlaying(v));
    Mixed(m, 60);
    EXPECT_FALSE(m.IsPlaying(v));  // ended on time, unheard
}

TEST(Mixer, WhatCanBeHeardAndWhatIsFreed) {
    const std::vector<int16_t> clip(10, 100);
    Mixer m;
    EXPECT_FALSE(m.Audible());
    const int quiet = m.Start(clip, true, 0.0f);
    EXPECT_FALSE(m.LoopAudible());
    EXPECT_TRUE(m.IsPlaying(quiet));
    EXPECT_FALSE(m.Audible());  // a voice at no volume is silence
    const int loop = m.Start(clip, true, 0.3f);
    const int shot = m.Start(clip, false, 0.3f);
    EXPECT_TRUE(m.Audible());
    EXPECT_TRUE(m.LoopAudible());
    m.Stop(loop);
    EXPECT_FALSE(m.LoopAudible()) << "only a one-shot, which ends by itself";
    EXPECT_TRUE(m.Audible());
    m.Stop(quiet);
    const int again = m.Start(clip, true, 0.3f);
    m.EndOneShots();
    EXPECT_FALSE(m.IsPlaying(shot));
    EXPECT_TRUE(m.IsPlaying(again));
    // Empty clips and a full mixer give ids that never play.
    EXPECT_FALSE(m.IsPlaying(m.Start({}, true, 1.0f)));
    std::vector<int> ids;
    while (m.Playing() < Mixer::kVoices) ids.push_back(m.Start(clip, true, 1.0f));
    const int extra = m.Start(clip, true, 1.0f);
    EXPECT_FALSE(m.IsPlaying(extra));
    for (int id : ids) EXPECT_TRUE(m.IsPlaying(id));
}

TEST(Mixer, TwoMixersSumIntoOneBufferAndKeepTheirIdsApart) {
    const std::vector<int16_t> music = {20000, 20000, -100};
    const std::vector<int16_t> tap = {20000, -5000};
    Mixer a(0), b(1);
    const int va = a.Start(music, true, 1.0f);
    const int vb = b.Start(tap, false, 1.0f);
    EXPECT_NE(va, vb);  // the first voice of each, in the same slot
    EXPECT_FALSE(a.IsPlaying(vb));
    b.Stop(va);  // another mixer's id is ignored
    EXPECT_TRUE(a.IsPlaying(va));
    std::vector<int16_t> out(4, int16_t(1234));
    Mixer* both[] = {&a, &b};
    Mixer::Mix(both, out.data(), 4);
    // Saturated once, after the sum, as voices of one mixer are.
    EXPECT_EQ(out, (std::vector<int16_t>{32767, 15000, -100, 20000}));
    EXPECT_FALSE(b.IsPlaying(vb));
    b.SetMaster(0);  // a muted mixer adds nothing
    b.Start(tap, false, 1.0f);
    Mixer::Mix(both, out.data(), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{20000, -100, -100, 20000}));
    Mixer::Mix(std::span<Mixer* const>(), out.data(), 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}


// Music from the sound cache streams from its file: a loop plays every sample, round and
// round, without the file's pages in the game's memory, and a file cut short plays silence
// where it fell short. A one-shot's pages go back when it ends.
TEST(Mixer, MappedClipsDoNotStayInMemory) {
    const std::string path = ::testing::TempDir() + "rankfall-mixer-" + std::to_string(::getpid()) + ".pcm";
    std::vector<int16_t> want(400000);  // 9 s, many stream windows
    for (size_t i = 0; i < want.size(); ++i) want[i] = int16_t((i * 7919) % 30011 + 1);
    testsupport::WriteSamples(path, want);
    const auto loop = eng::MappedSamples::Open(path, sizeof(uint64_t), want.size());
    ASSERT_TRUE(loop);
    Mixer m;
    const int music = m.Start(std::span<const int16_t>(loop->data(), loop->size()), true, 1.0f, loop.get());
    size_t at = 0;
    for (int call = 0; call < 120; ++call) {  // 2.5 times round, in a music device's buffers
        const auto out = Mixed(m, 8192);
        for (size_t k = 0; k < out.size(); ++k, ++at) ASSERT_EQ(out[k], want[at % want.size()]) << "sample " << at;
    }
    EXPECT_EQ(testsupport::MappingRssKb(loop->data()), 0);

    ASSERT_EQ(::truncate(path.c_str(), long(sizeof(uint64_t) + 1000 * sizeof(int16_t))), 0);
    const auto out = Mixed(m, 400000);  // through its end once more, from wherever it is
    size_t heard = 0;
    for (int16_t v : out) heard += v != 0;
    EXPECT_LT(heard, 60000u) << "silence where the file fell short";
    EXPECT_TRUE(m.IsPlaying(music));
    testsupport::WriteSamples(path, want);

    const auto shot = eng::MappedSamples::Open(path, sizeof(uint64_t), 100000);
    ASSERT_TRUE(shot);
    Mixer effects;
    const int v = effects.Start(std::span<const int16_t>(shot->data(), shot->size()), false, 1.0f, shot.get());
    Mixed(effects, 50000);
    EXPECT_GT(testsupport::MappingRssKb(shot->data()), 64) << "playing: its pages are read";
    Mixed(effects, 60000);
    EXPECT_FALSE(effects.IsPlaying(v));
    EXPECT_EQ(testsupport::MappingRssKb(shot->data()), 0) << "over: its pages are handed back";
    std::remove(path.c_str());
}

}  // namespace
}  // namespace app
