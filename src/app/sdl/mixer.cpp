/*
 * Keeps a fixed set of voice slots and a dense list of the ones in use, so mixing visits only
 * playing voices. Start fills a slot and lists it; Mix has Accumulate add each voice to a 32-bit
 * sum and clamps that to 16 bits at the end. A voice leaves the list through Free, whether
 * stopped, ended by EndOneShots or played out. Gains are integers where 32768 means 1.0, so
 * applying one is a multiply and a shift by 15.
 */
#include "app/sdl/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"

namespace app {

namespace {

int32_t Gain(float v) { return int32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * float(1 << 15))); }

}  // namespace

int Mixer::Start(std::span<const int16_t> samples, bool loop, float volume, const eng::MappedSamples* pages) {
    // An id is its voice's slot plus a serial, so an old id never speaks for a voice that
    // took its slot later.
    serial_ = serial_ >= kMaxSerial ? 1 : serial_ + 1;
    // Positions are 32-bit, hence the length limit. The serial has already moved on, so the id
    // returned here does not match the voice now in slot 0.
    if (samples.empty() || samples.size() > UINT32_MAX || activeCount_ >= kVoices)
        return family_ | serial_ << 6 | 0;
    // The check above leaves at least one slot free, so this search ends inside the array.
    int slot = 0;
    while (voices_[size_t(slot)].id != 0) ++slot;  // a voice is reused only once free
    // The slot takes the low 6 bits and the serial the 23 above: family 0, serial 3, slot 5 gives
    // 3 * 64 + 5 = 197, and 197 & 63 is 5 again. The serial is never 0, so neither is an id, and 0
    // can mark a free slot.
    const int id = family_ | serial_ << 6 | slot;
    Voice& v = voices_[size_t(slot)];
    v.data = samples.data();
    v.length = uint32_t(samples.size());
    v.pos = 0;
    v.gain = Gain(volume);
    v.id = id;
    v.loop = loop;
    v.pages = pages;
    // An empty window makes the first Accumulate call Refill.
    v.windowAt = v.windowLength = 0;
    if (loop && pages) v.window.resize(kWindow);
    else std::vector<int16_t>().swap(v.window);
    active_[size_t(activeCount_++)] = uint8_t(slot);
    return id;
}

int Mixer::FindActive(int id) const {
    if (id <= 0) return -1;
    const int slot = id & (kVoices - 1);
    if (voices_[size_t(slot)].id != id) return -1;
    for (int i = 0; i < activeCount_; ++i)
        if (active_[size_t(i)] == slot) return i;
    return -1;
}

// Takes an index into active_, not a slot. The last entry fills the gap: freeing index 0 of 4, 9,
// 7 leaves 7, 9.
void Mixer::Free(int activeIndex) {
    voices_[active_[size_t(activeIndex)]].id = 0;
    active_[size_t(activeIndex)] = active_[size_t(--activeCount_)];
}

void Mixer::Stop(int id) {
    const int i = FindActive(id);
    if (i < 0) return;
    // Free leaves the window allocated, so a streamed loop gives its memory back here. One-shots
    // have no window, so Free alone is enough for them.
    std::vector<int16_t>().swap(voices_[active_[size_t(i)]].window);
    Free(i);
}

bool Mixer::IsPlaying(int id) const { return FindActive(id) >= 0; }

void Mixer::SetMaster(float volume) { master_ = Gain(volume); }

bool Mixer::Audible(bool loopsOnly) const {
    if (master_ == 0) return false;
    for (int i = 0; i < activeCount_; ++i) {
        const Voice& v = voices_[active_[size_t(i)]];
        if (v.gain > 0 && (v.loop || !loopsOnly)) return true;
    }
    return false;
}

bool Mixer::Audible() const { return Audible(false); }

bool Mixer::LoopAudible() const { return Audible(true); }

void Mixer::EndOneShots() {
    // Runs backwards because Free moves the last entry into place i, and that entry has already
    // been looked at.
    for (int i = activeCount_ - 1; i >= 0; --i)
        if (!voices_[active_[size_t(i)]].loop) Free(i);
}

void Mixer::Accumulate(int32_t* acc, int n) {
    for (int i = 0; i < activeCount_;) {
        Voice& v = voices_[active_[size_t(i)]];
        // Two half gains give 16384 * 16384 >> 15 = 8192, a quarter. At zero the voice adds
        // nothing but still moves on.
        const int32_t g = int32_t((int64_t(v.gain) * master_) >> 15);
        int at = 0;
        bool ended = false;
        // Each pass copies up to the nearest of three ends: block, clip or window. Start refuses
        // empty clips, so a pass always advances, and a short loop can wrap several times in one
        // block.
        while (at < n) {
            uint32_t ahead = v.length - v.pos;
            const int16_t* s = v.data + v.pos;
            if (!v.window.empty()) {
                // A loop of up to 65536 samples stays in its window after one read. One of 100000
                // reads 65536, then 34464, then starts over at 0.
                if (v.pos < v.windowAt || v.pos >= v.windowAt + v.windowLength) Refill(v);
                ahead = std::min(ahead, v.windowAt + v.windowLength - v.pos);
                s = v.window.data() + (v.pos - v.windowAt);
            }
            const int take = int(std::min<uint32_t>(uint32_t(n - at), ahead));
            if (g == kUnity) {
                for (int k = 0; k < take; ++k) acc[at + k] += s[k];
            } else if (g > 0) {
                for (int k = 0; k < take; ++k) acc[at + k] += (int32_t(s[k]) * g) >> 15;
            }
            at += take;
            v.pos += uint32_t(take);
            if (v.pos == v.length) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                v.pos = 0;
            }
        }
        if (ended && v.pages) v.pages->Release();
        if (ended) Free(i);  // the last playing voice moves into slot i: look at it next
        else ++i;
    }
}

void Mixer::Refill(Voice& v) {
    const size_t want = std::min<size_t>(v.window.size(), v.length - v.pos);
    const size_t got = v.pages->Read(v.pos, v.window.data(), want);
    // A short read is padded with silence and the window still counts as full, so the voice keeps
    // its timing instead of reading again at once.
    std::fill(v.window.begin() + std::ptrdiff_t(got), v.window.begin() + std::ptrdiff_t(want), int16_t(0));
    v.windowAt = v.pos;
    v.windowLength = uint32_t(want);
}

void Mixer::Mix(int16_t* out, int frames) {
    Mixer* self = this;
    Mix(std::span<Mixer* const>(&self, 1), out, frames);
}

void Mixer::Mix(std::span<Mixer* const> mixers, int16_t* out, int frames) {
    bool playing = false, heard = false;
    for (const Mixer* m : mixers) {
        playing = playing || m->activeCount_ > 0;
        heard = heard || (m->activeCount_ > 0 && m->master_ != 0);
    }
    if (!heard) {
        // Nothing to hear; voices still move on, so a one-shot ends on time.
        std::fill(out, out + std::max(frames, 0), int16_t(0));
        if (!playing) return;
    }
    int32_t acc[kBlock];
    for (int done = 0; done < frames; done += kBlock) {
        const int n = std::min(kBlock, frames - done);
        std::fill(acc, acc + n, 0);
        for (Mixer* m : mixers)
            if (m->activeCount_ > 0) m->Accumulate(acc, n);
        // The voices have moved on, but their sum is dropped; the output is already silent.
        if (!heard) continue;
        // Clamped only after all mixers are summed: 30000 + 10000 becomes 32767 instead of
        // wrapping round.
        for (int k = 0; k < n; ++k) out[done + k] = int16_t(std::clamp(acc[k], -32768, 32767));
    }
}

}  // namespace app
