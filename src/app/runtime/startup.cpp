/*
 * Times a start as a chain of timestamps: the load time comes first, StartupMark appends to the
 * list, and StartupPhases prints the gap between each mark and the one before.
 */
#include "app/runtime/startup.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program loads, before main.
const Clock::time_point gLoaded = Clock::now();

struct Mark {
    // Only the pointer is kept, so the name must outlive the report, as a string literal does.
    const char* phase;
    Clock::time_point at;
};
std::vector<Mark>& Marks() {
    static std::vector<Mark> marks;
    return marks;
}

}  // namespace

void StartupMark(const char* phase) { Marks().push_back({phase, Clock::now()}); }

std::string StartupPhases() {
    std::string out;
    Clock::time_point prev = gLoaded;
    // Marks at 9.1 and 11.1 ms after loading print as 9.1 and 2.0.
    for (const Mark& m : Marks()) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s%s %.1f", out.empty() ? "" : ", ", m.phase,
                      std::chrono::duration<double, std::milli>(m.at - prev).count());
        out += buf;
        prev = m.at;
    }
    return out;
}

double StartupMilliseconds() { return std::chrono::duration<double, std::milli>(Clock::now() - gLoaded).count(); }

}  // namespace app
