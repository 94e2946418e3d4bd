// The desktop window front end.
#pragma once

#include "app/runtime/runtime.h"

namespace app {

struct WindowSize {
    int w = 0, h = 0;
};

// The window's first size: the asked size, shrunk with its shape kept when the display's
// usable area is smaller (a phone-shaped default on a small screen would open half off it).
// An unknown display (a size of 0) leaves the asked size.
WindowSize FitWindowToDisplay(WindowSize asked, WindowSize usable);

// Sets up SDL, builds the runtime and the scene, and runs the window until it closes.
int RunWindowMain(const Options& options, const SceneFactory& factory);

}  // namespace app
