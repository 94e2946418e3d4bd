// The game's sound bank into an Audio: read and checked at once, made as the Audio's loading
// mode says (at once for headless runs; in the background or between frames for a window or
// a page, so the first frame waits for none of it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace eng {

struct LoadedSound {
    std::string id;
    float clipVolume = 1;
    bool loop = false;
    int clip = -1;  // in the Audio; playable once made (Audio::ClipReady)
};

// Registers every sound of the bank at `path` with `audio` and returns them in the bank's
// order. Clips are made one-shots first, the cheapest first, music last; a made clip is kept
// in `cacheDir` (when given) and later runs read it from there. nullopt with the reason in
// `*error` when the bank can't be read. Main thread.
std::optional<std::vector<LoadedSound>> LoadSoundBankInto(Audio& audio, const std::string& path, int sampleRate,
                                                          const std::string& cacheDir, std::string* error);

}  // namespace eng
