/*
 * Turns a mode and a number of seconds into text.
 */
#include "game/core/game_data.h"

#include <cstdio>

namespace rf {

const char* ModeName(GameMode m) {
    switch (m) {
        case GameMode::Arcade:
            return "Arcade";
        case GameMode::Classis:
            return "Classis";
        case GameMode::Daily:
            return "Daily";
    }
    return "";
}

std::string FormatClock(int seconds) {
    // Negative times show as 00:00:00; 3725 gives 01:02:05, and a hundred hours widen the first
    // field.
    if (seconds < 0) seconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return buf;
}

}  // namespace rf
