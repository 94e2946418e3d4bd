/*
 * Checks the consent gate and the line format of the analytics log by writing real events to a
 * temporary directory and parsing them back. The clock is fixed so timestamps compare exactly, and
 * events logged before consent or after its withdrawal must leave no trace.
 */
#include "engine/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::json> Lines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    // parse throws on a broken line, so a raw newline inside a value would fail the test here.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(Analytics, WritesOneLinePerEventOnlyWithConsent) {
    // mkdtemp fills in the X's in place, so tmpl then holds the real directory name.
    std::string tmpl = (fs::temp_directory_path() / "rf_analytics_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    eng::Platform platform;
    platform.SetDataDir(tmpl + "/data");  // created on the first write
    platform.FixClock(*eng::LocalDateTime::Parse("2026-03-04T05:06:07"));
    eng::Analytics analytics(platform);

    analytics.LogEvent("before_consent");
    EXPECT_FALSE(fs::exists(analytics.FilePath()));

    analytics.SetEnabled(true);
    // The "event" parameter must not replace the event's own name.
    analytics.LogEvent("levelup", {{"level", 12}, {"mode", "Arcade"}, {"ratio", 0.5}, {"event", "spoof"}});
    platform.AdvanceClock(60);
    analytics.LogEvent("tutorial", {{"step", "MAP \"quoted\"\nnext"}});
    analytics.SetEnabled(false);
    analytics.LogEvent("after_withdrawal");

    const auto lines = Lines(analytics.FilePath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"t":"2026-03-04T05:06:07","event":"levelup","level":12,"mode":"Arcade","ratio":0.5})"));
    EXPECT_TRUE(lines[0]["level"].is_number_integer());
    EXPECT_EQ(lines[1]["t"], "2026-03-04T05:07:07");
    EXPECT_EQ(lines[1]["step"], "MAP \"quoted\"\nnext");
    fs::remove_all(tmpl);
}

}  // namespace
