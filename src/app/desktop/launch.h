// The desktop program: one binary that opens the window or, with --headless, runs the
// driver on stdin/stdout with screenshots through SDL's software renderer.
#pragma once

#include "app/runtime/runtime.h"

namespace app {

// Parses argv, then runs the chosen front end; returns the exit code.
int DesktopMain(int argc, char** argv, const SceneFactory& factory);

}  // namespace app
