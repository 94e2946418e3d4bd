// Everything one run of the game needs, built from the options: platform, store, audio,
// engine and the scene. Every front end starts here.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runtime/options.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"

namespace app {

// What a scene offers the front ends beyond its nodes.
struct SceneHooks {
    // Snapshot of the game for the driver's "state" command.
    std::function<nlohmann::json()> state;
    // The driver's "call" command: a named action of the game; throws for unknown names.
    std::function<nlohmann::json(const std::string&)> call;
};

// Builds the scene into a fresh engine. Called once, after the services are set up.
using SceneFactory = std::function<SceneHooks(eng::Engine&, const Options&)>;

class Runtime {
public:
    // Throws std::runtime_error with a readable message when the data folder can't be made.
    Runtime(const Options& options, std::unique_ptr<eng::AudioBackend> audioBackend);
    ~Runtime();

    void BuildScene(const SceneFactory& factory);

    eng::Platform& GetPlatform() { return platform_; }
    eng::PrefsStore& Prefs() { return *prefs_; }
    eng::Audio& GetAudio() { return *audio_; }
    eng::Engine& GetEngine() { return *engine_; }
    const Options& GetOptions() const { return options_; }
    const SceneHooks& Hooks() const { return hooks_; }

private:
    Options options_;
    eng::Platform platform_;
    std::unique_ptr<eng::PrefsStore> prefs_;
    std::unique_ptr<eng::Audio> audio_;
    std::unique_ptr<eng::Engine> engine_;
    SceneHooks hooks_;
};

// The assets folder: --assets, else $RANKFALL_ASSETS, else the one the build knows.
std::string ResolveAssetsDir(const Options& options);

}  // namespace app
