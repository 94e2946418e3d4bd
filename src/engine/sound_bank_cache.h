// Sound banks rendered once per process. Rendering is the slowest part of a start and its
// result depends only on the bank file, the rate and the disk cache, so every game built in
// this process (tests build hundreds) shares one immutable copy.
#pragma once

#include <string>
#include <vector>

#include "engine/synth.h"

namespace eng {

// The rendered bank of `path` (see LoadSoundBank), rendered on the first call for this path
// and rate. nullptr with the reason in `*error` when it cannot be read; a failure is not kept,
// so a fixed file renders on the next call. Main thread only.
const std::vector<SoundBankEntry>* RenderedSoundBank(const std::string& path, int sampleRate,
                                                     std::string* error, const std::string& cacheDir);

}  // namespace eng
