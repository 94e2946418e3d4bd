// Shared by the fuzz targets: input splitting, the shipped assets, and the properties a target
// checks beyond "no crash" (a broken one aborts, which the fuzzer keeps as a crash).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifndef RF_ASSETS_DIR
#define RF_ASSETS_DIR "assets"
#endif

#define RF_FUZZ_CHECK(cond)                                                                    \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace rf::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits at '\n' (a last line without one counts); seeds stay readable this way.
inline std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            if (start < text.size()) out.emplace_back(text.substr(start));
            break;
        }
        out.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

inline std::string Assets() {
    if (const char* env = std::getenv("RANKFALL_ASSETS"); env && *env) return env;
    return RF_ASSETS_DIR;
}

// A fresh folder of this process's own, made once and removed at exit: a folder named by
// the process id alone could be a stale one of an earlier process with the same id.
inline const std::filesystem::path& ScratchDir() {
    struct Scratch {
        std::filesystem::path dir;
        Scratch() {
            std::string pattern = (std::filesystem::temp_directory_path() / "rf-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder in " + pattern);
            dir = pattern;
        }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    };
    static const Scratch scratch;
    return scratch.dir;
}

}  // namespace rf::fuzz
