/*
 * Turns each event into a single JSON line, opening, appending to and flushing the file anew every
 * time, so no handle is held between calls.
 */
#include "engine/analytics.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace eng {

std::string Analytics::FilePath() const { return platform_.DataDir() + "/analytics.jsonl"; }

void Analytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
    if (!enabled_) return;
    nlohmann::ordered_json line;  // ordered: "t" and "event" lead every line
    line["t"] = platform_.Now().ToString();
    line["event"] = name;
    for (const auto& [key, value] : params) {
        if (key == "t" || key == "event") continue;
        std::visit([&, k = key](const auto& v) { line[k] = v; }, value);
    }
    if (platform_.DataDir().empty()) {
        std::fprintf(stderr, "analytics: no data directory set; event %s dropped\n", name.c_str());
        return;
    }
    const std::string path = FilePath();
    std::error_code ec;
    // The error code is not checked here: if the directory is missing, the open fails and the
    // stream test below reports it.
    std::filesystem::create_directories(platform_.DataDir(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // Invalid UTF-8 is replaced, where the default handler would throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out) std::fprintf(stderr, "analytics: cannot write %s\n", path.c_str());
}

}  // namespace eng
