// Everything one run of the game needs, built from the command line: platform, store, audio,
// engine and the scene. The window front end and the headless driver both start here.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/cli/options.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"

namespace app {

// What a scene offers the front ends beyond its nodes.
struct SceneHooks {
    // Snapshot of the game for the driver's "state" command.
    std::function<nlohmann::json()> state;
};

// Builds the scene into a fresh engine. Called once, after the services are set up.
using SceneFactory = std::function<SceneHooks(eng::Engine&, const Options&)>;

class Runtime {
public:
    // Throws std::runtime_error with a readable message when the store can't be opened.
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

// Entry of both front ends: parses argv, then runs the window or the headless driver.
int Main(int argc, char** argv, const SceneFactory& factory);

// The two front ends: the window (sdl/window.cpp) sets up SDL before the runtime, so it
// builds its own; the driver (cli/driver.cpp) runs on a built one.
int RunWindowMain(const Options& options, const SceneFactory& factory);
int RunHeadless(Runtime& runtime, std::istream& in, std::ostream& out);

}  // namespace app
