/*
 * Registers a bank's sounds with an Audio, either complete from the copy shared by the process or
 * as makers that the Audio steps later.
 */
#include "engine/sound_loader.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "engine/sound_bank_cache.h"
#include "engine/synth.h"

namespace eng {

std::optional<std::vector<LoadedSound>> LoadSoundBankInto(Audio& audio, const std::string& path, int sampleRate,
                                                          const std::string& cacheDir, std::string* error) {
    std::vector<LoadedSound> out;
    if (audio.GetClipLoading() == ClipLoading::Now) {
        // Made here and now, once per process for every game built in it.
        const auto* bank = RenderedSoundBank(path, sampleRate, error, cacheDir);
        if (!bank) return std::nullopt;
        for (const auto& e : *bank) out.push_back({e.id, e.clipVolume, e.loop, audio.AddClip(e.clip)});
        return out;
    }
    auto plan = PlanSoundBankFile(path, sampleRate, error, cacheDir);
    if (!plan) return std::nullopt;
    std::vector<size_t> order(plan->size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PlannedSound &x = (*plan)[a], &y = (*plan)[b];
        // One-shots sort before loops, then cheaper before dearer. The stable sort leaves equal
        // costs in bank order.
        return x.loop != y.loop ? !x.loop : x.cost < y.cost;
    });
    out.resize(plan->size());
    for (size_t i : order) {
        const PlannedSound& p = (*plan)[i];
        auto maker = std::make_shared<SoundMaker>(p, /*mapCache=*/true);
        // Clips are queued in sorted order but stored at their bank index. The callback shares
        // ownership of the maker, which keeps its progress from one step to the next.
        out[i] = {p.id, p.clipVolume, p.loop, audio.AddClipLater(p.id, [maker](double budget, AudioClip& clip) {
                      if (!maker->Step(budget)) return false;
                      // Reached once Step has returned true; until then the clip is left
                      // untouched.
                      clip = maker->Take();
                      return true;
                  })};
    }
    return out;
}

}  // namespace eng
