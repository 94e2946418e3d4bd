/*
 * Turns the run's options into a working set of services. The constructor puts folders, screen
 * size, seed and clock on the platform, merges the settings, then makes the store, the audio and,
 * from these, the engine; teardown runs the other way. BuildScene comes afterwards and fills the
 * hooks, which are empty until then.
 */
#include "app/runtime/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>


#ifndef RF_DEFAULT_ASSETS_DIR
#define RF_DEFAULT_ASSETS_DIR "assets"
#endif

namespace app {

std::string ResolveAssetsDir(const Options& options) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    // A variable that is set but empty counts as unset and falls through to the build's default.
    if (const char* env = std::getenv("RANKFALL_ASSETS"); env && *env) return env;
    return RF_DEFAULT_ASSETS_DIR;
}

Runtime::Runtime(const Options& options, std::unique_ptr<eng::AudioBackend> audioBackend) : options_(options) {
    std::string dataDir = options.dataDir.empty() ? eng::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw std::runtime_error("cannot create the data directory " + dataDir + ": " + ec.message());
    platform_.SetDataDir(dataDir);
    platform_.SetAssetsDir(ResolveAssetsDir(options));
    platform_.SetDevBuild(options.devBuild);
    platform_.SetScreenSize(options.width, options.height);
    // What counts is whether a seed was given, not its value, so a seed of 0 is still used.
    if (options.seed) platform_.Seed(*options.seed);
    else platform_.Seed(std::random_device{}());
    if (options.date) platform_.FixClock(*options.date);

    // Settings ship with the assets; a copy in the data folder overrides single keys.
    std::string err;
    for (const std::string& file : {platform_.AssetsDir() + "/settings.json", dataDir + "/settings.json"}) {
        if (!platform_.GetSettings().MergeFile(file, &err)) platform_.Log(err);
    }

    prefs_ = std::make_unique<eng::PrefsStore>(dataDir + "/prefs.db");
    // The callback captures this and writes to platform_, so the store must be gone before
    // platform_ is; the destructor sees to that.
    prefs_->SetLog([this](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());  // the player's progress: worth a line on any front end
        platform_.Log(line);
    });
    if (!audioBackend) audioBackend = eng::MakeHeadlessAudioBackend();
    audio_ = std::make_unique<eng::Audio>(std::move(audioBackend));
    engine_ = std::make_unique<eng::Engine>(platform_, *prefs_, *audio_);
}

Runtime::~Runtime() {
    engine_.reset();  // the scene goes before the services it uses
    audio_.reset();
    prefs_.reset();
}

void Runtime::BuildScene(const SceneFactory& factory) { hooks_ = factory(*engine_, options_); }

}  // namespace app
