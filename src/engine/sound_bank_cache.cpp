/*
 * Looks a bank up by path and sample rate, and loads it when that pair is new.
 */
#include "engine/sound_bank_cache.h"

#include <map>
#include <utility>

namespace eng {

const std::vector<SoundBankEntry>* RenderedSoundBank(const std::string& path, int sampleRate,
                                                     std::string* error, const std::string& cacheDir) {
    static std::map<std::pair<std::string, int>, std::vector<SoundBankEntry>> rendered;
    const auto key = std::make_pair(path, sampleRate);
    auto it = rendered.find(key);
    if (it == rendered.end()) {
        auto bank = LoadSoundBank(path, sampleRate, error, cacheDir);
        if (!bank) return nullptr;
        // A std::map leaves its elements in place as it grows, so pointers returned earlier stay
        // valid.
        it = rendered.emplace(key, std::move(*bank)).first;
    }
    return &it->second;
}

}  // namespace eng
