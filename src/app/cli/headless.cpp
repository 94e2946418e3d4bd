// Scripted sessions and the end-to-end tests drive the real game through this loop: one
// reply per line, flushed, so a driving process can wait on each.
#include "app/cli/headless.h"

#include <istream>
#include <ostream>
#include <string>

namespace app {

int RunHeadless(Runtime& runtime, std::istream& in, std::ostream& out, ScreenshotFn screenshot) {
    Driver driver(runtime, std::move(screenshot));
    runtime.GetEngine().Frame(0);  // Start() of the scene, first layout
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << driver.HandleLine(line, quit) << "\n" << std::flush;
    }
    return 0;
}

}  // namespace app
