// Where a start spends its time, for the start-up report (RANKFALL_STARTUP_REPORT=1): each
// mark ends the phase named by it. Main thread only.
#pragma once

#include <string>

namespace app {

void StartupMark(const char* phase);
// "sdl 9.1, window 2.0, ..." (ms per phase, in order) and the total since the process began.
std::string StartupPhases();
double StartupMilliseconds();

}  // namespace app
