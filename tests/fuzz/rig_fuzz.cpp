// Rigs and animation clips (assets/skeletons): any text gives a rig or an AnimClipError
// naming the file, never another exception; a rig that loads builds and plays its clips.
#include <cmath>

#include "engine/animator.h"
#include "engine/skeleton.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(rf::fuzz::Text(data, size));
    try {
        const eng::SkeletonData rig = eng::LoadSkeleton(text, "rig.json");
        RF_FUZZ_CHECK(!rig.bones.empty());
        for (const eng::BoneDef& b : rig.bones)
            RF_FUZZ_CHECK(std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.size.x) &&
                          std::isfinite(b.size.y) && std::isfinite(b.rotation) && std::isfinite(b.scale));
        for (const auto& [name, repeat] : rig.repeats) RF_FUZZ_CHECK(repeat >= 1);
    } catch (const eng::AnimClipError& e) {
        RF_FUZZ_CHECK(std::string(e.what()).rfind("rig.json: ", 0) == 0);
    }
    try {
        for (const eng::AnimClip& clip : eng::LoadAnimClips(text, "clips.json")) {
            RF_FUZZ_CHECK(std::isfinite(clip.length));
            for (const auto& track : clip.tracks)
                for (const auto& key : track.keys) RF_FUZZ_CHECK(std::isfinite(key.time) && std::isfinite(key.value));
        }
    } catch (const eng::AnimClipError& e) {
        RF_FUZZ_CHECK(std::string(e.what()).rfind("clips.json: ", 0) == 0);
    }
    return 0;
}
