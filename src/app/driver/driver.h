// The driver protocol (docs/driver.md): one JSON command in, one JSON reply out. The
// headless front end reads commands from stdin; the browser page takes them from script.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runtime/runtime.h"
#include "engine/draw_list.h"

namespace app {

// Writes a PNG of `list` at w x h pixels to `path`; false and *error when it can't.
using ScreenshotFn =
    std::function<bool(const eng::DrawList& list, int w, int h, const std::string& path, std::string* error)>;

class Driver {
public:
    // Without a screenshot function the "screenshot" command is refused.
    Driver(Runtime& rt, ScreenshotFn screenshot);

    // Runs one command and returns its reply; throws on a refused command. Sets `quit` on
    // "quit".
    nlohmann::json Run(const nlohmann::json& cmd, bool& quit);

    // One line of JSON in, one line of reply out ({"ok":false,"error":...} when refused).
    std::string HandleLine(const std::string& line, bool& quit);

private:
    nlohmann::json Advance(const nlohmann::json& cmd);
    nlohmann::json Tap(const nlohmann::json& cmd);
    nlohmann::json Key(const nlohmann::json& cmd);
    nlohmann::json Tree();
    nlohmann::json Find(const nlohmann::json& cmd);
    nlohmann::json PrefsGet(const nlohmann::json& cmd);
    nlohmann::json PrefsSet(const nlohmann::json& cmd);
    nlohmann::json PrefsDelete(const nlohmann::json& cmd);
    nlohmann::json State();
    nlohmann::json Screenshot(const nlohmann::json& cmd);
    nlohmann::json Resize(const nlohmann::json& cmd);
    nlohmann::json SafeArea(const nlohmann::json& cmd);

    Runtime& rt_;
    eng::Engine& engine_;
    ScreenshotFn screenshot_;
};

}  // namespace app
