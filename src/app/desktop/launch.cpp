/*
 * Turns the command line into one run and an exit code: a parse error or help request ends it
 * early, otherwise the game runs headless or in a window.
 */
#include "app/desktop/launch.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/headless.h"
#include "app/sdl/renderer.h"
#include "app/sdl/window.h"

namespace app {

int DesktopMain(int argc, char** argv, const SceneFactory& factory) {
    // Skips the program name, so argc must be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseOptions(args, &error);
    if (!options) {
        std::cerr << "rankfall: " << error << "\n" << UsageText();
        // 2 means a bad command line; an exception during the run gives 1.
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    try {
        if (options->headless) {
            Runtime runtime(*options, nullptr);
            runtime.BuildScene(factory);
            // Keeps painted textures between shots of one size.
            auto shots = std::make_shared<Screenshotter>();
            // std::function needs a copyable callable, hence the shared_ptr: every copy uses the
            // same Screenshotter and keeps it alive.
            ScreenshotFn screenshot = [shots](const eng::DrawList& list, int w, int h, const std::string& path,
                                              std::string* err) { return shots->Save(list, w, h, path, err); };
            return RunHeadless(runtime, std::cin, std::cout, std::move(screenshot));
        }
        return RunWindowMain(*options, factory);
    } catch (const std::exception& e) {
        std::cerr << "rankfall: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
