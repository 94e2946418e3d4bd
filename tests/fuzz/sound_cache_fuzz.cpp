// A sound cache file with any bytes: a file holding exactly the samples its header claims is
// taken as it is; anything else is rendered again (the very clip) and the file written anew.
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/synth.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

const nlohmann::json& Bank() {
    static const nlohmann::json bank = nlohmann::json::parse(R"({"sounds": [{"id": "tick",
        "recipe": {"voices": [{"wave": "triangle", "note": "A5", "env": {"attack": 0.002, "decay": 0.05}}]}}]})");
    return bank;
}

struct Reference {
    fs::path dir, file;
    std::vector<int16_t> samples;
};

// Built once, on the first input. Emptying the directory forces a real render and leaves one file,
// the one each later input overwrites.
const Reference& Ref() {
    static const Reference ref = [] {
        Reference r;
        r.dir = rf::fuzz::ScratchDir() / "sound-cache";
        fs::remove_all(r.dir);
        std::string error;
        r.samples = eng::ParseSoundBank(Bank(), 8000, "bank", &error, r.dir.string()).value().front().clip.samples;
        r.file = fs::directory_iterator(r.dir)->path();
        return r;
    }();
    return ref;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Reference& ref = Ref();
    {
        // The inner scope closes the stream, so the bytes are on file before the bank is parsed.
        std::ofstream out(ref.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    uint64_t claimed = 0;
    if (size >= 8) std::memcpy(&claimed, data, 8);
    // A file is an 8-byte sample count, then 2 bytes a sample: 12 bytes claiming 2 is whole, 13
    // bytes never is. Testing size >= 8 first keeps size - 8 from wrapping round.
    const bool whole = size >= 8 && (size - 8) % 2 == 0 && claimed == (size - 8) / 2;
    std::string error;
    const auto bank = eng::ParseSoundBank(Bank(), 8000, "bank", &error, ref.dir.string());
    RF_FUZZ_CHECK(bank.has_value());
    const auto& got = bank->front().clip.samples;
    if (whole) {
        // A count of zero skips memcmp, as an empty vector may have a null data pointer.
        RF_FUZZ_CHECK(got.size() == claimed && (claimed == 0 || std::memcmp(got.data(), data + 8, size - 8) == 0));
    } else {
        RF_FUZZ_CHECK(got == ref.samples);
        // The rewritten file must have the full size again, whatever length the input had.
        RF_FUZZ_CHECK(fs::file_size(ref.file) == 8 + 2 * ref.samples.size());
    }
    return 0;
}
