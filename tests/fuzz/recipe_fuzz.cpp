// A sound recipe, parsed and rendered at a low rate: every recipe gives a clip or a message
// naming its field, and no clip is longer than the render limits allow.
#include "engine/json_read.h"
#include "engine/synth.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto recipe = eng::ParseJson(rf::fuzz::Text(data, size), nullptr);
    if (!recipe) return 0;
    std::string error;
    const auto clip = eng::RenderRecipe(*recipe, 8000, &error);
    RF_FUZZ_CHECK(clip.has_value() == error.empty());
    if (clip) RF_FUZZ_CHECK(clip->samples.size() <= size_t(8000 * 125));
    return 0;
}
