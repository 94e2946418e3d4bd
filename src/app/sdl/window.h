// The desktop window front end.
#pragma once

#include "app/runtime/runtime.h"

namespace app {

// Sets up SDL, builds the runtime and the scene, and runs the window until it closes.
int RunWindowMain(const Options& options, const SceneFactory& factory);

}  // namespace app
