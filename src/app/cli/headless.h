// The headless front end: the driver protocol over JSON lines on stdin and stdout.
#pragma once

#include <iosfwd>

#include "app/driver/driver.h"
#include "app/runtime/runtime.h"

namespace app {

// Runs commands until "quit" or the end of input; returns the exit code.
int RunHeadless(Runtime& runtime, std::istream& in, std::ostream& out, ScreenshotFn screenshot);

}  // namespace app
