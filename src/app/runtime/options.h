// Command-line options shared by the window front end and the headless driver.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace app {

struct Options {
    bool headless = false;
    std::optional<uint64_t> seed;
    std::optional<eng::LocalDateTime> date;
    std::string dataDir;    // empty = the default per-user folder
    std::string assetsDir;  // empty = the built-in assets folder
    int width = 540, height = 864;
    std::optional<int> level;
    bool devBuild = false;
    bool noAds = false;  // --no-ads: the player switches adverts off
    bool help = false;
    // Window renderer: Auto picks the GPU unless the only GL is a software one.
    enum class RendererChoice { Auto, Gpu, Software } renderer = RendererChoice::Auto;
    // When the process began, for the start-up report (RANKFALL_STARTUP_REPORT=1).
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Parses argv; returns nullopt and fills `error` on a bad option or value.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

const char* UsageText();

}  // namespace app
