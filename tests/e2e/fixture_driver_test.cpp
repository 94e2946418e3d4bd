// The headless driver over the fixture scene: protocol, hit testing through the real
// input path, prefs, screenshots.
#include <gtest/gtest.h>

#include <fstream>

#include "driver_process.h"

using nlohmann::json;

namespace {

// TempDir empties the folder before each test, so prefs do not leak from one to the next. A driver
// held in a test body is destroyed before TearDown removes the folder.
class FixtureDriver : public ::testing::Test {
protected:
    void SetUp() override { data_ = TempDir("fixture"); }
    void TearDown() override { std::filesystem::remove_all(data_); }
    DriverProcess Start(std::vector<std::string> extra = {}) {
        extra.insert(extra.end(), {"--data-dir", data_, "--size", "400x640", "--seed", "7"});
        // Returned as a temporary, which C++17 builds straight in the caller's variable. A copy
        // would leave two objects closing the same pipes and waiting for the same process.
        return DriverProcess(RANKFALL_FIXTURE, extra);
    }
    std::string data_;
};

TEST_F(FixtureDriver, MalformedLinesAreRefusedAndTheDriverGoesOn) {
    auto d = Start();
    // The cases go inwards: no JSON, no object, no command, an unknown command, then a missing
    // argument, a wrong type, an unknown node and a fractional value.
    const char* bad[] = {"not json", "[1,2]", "{}", R"({"cmd":"fly"})", R"({"cmd":"advance"})",
                         R"({"cmd":"advance","seconds":"x"})", R"({"cmd":"tap","node":"Canvas/Nowhere"})",
                         R"({"cmd":"prefs.set","key":"k","value":1.5})"};
    for (const char* line : bad) {
        json r = d.SendLine(line);
        EXPECT_FALSE(r["ok"].get<bool>()) << line;
        EXPECT_FALSE(r["error"].get<std::string>().empty()) << line;
    }
    // A valid command after all the refusals shows that the driver still runs and still reads line
    // by line.
    json r = d.Send({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_TRUE(r["ok"].get<bool>());
    EXPECT_EQ(d.Send({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(d.Finish(), 0);
}

TEST_F(FixtureDriver, TapGoesThroughHitTestingAndPassThroughGroups) {
    auto d = Start();
    // The overlay lies over the button but lets touches pass.
    json r = d.Send({{"cmd", "tap"}, {"node", "Canvas/Button"}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["clicked"], "Canvas/Button");
    r = d.Send({{"cmd", "tap"}, {"x", 0}, {"y", 300}});  // empty felt: hit, no click
    EXPECT_TRUE(r["clicked"].is_null());
    EXPECT_EQ(r["hit"], "Canvas/Background");
    r = d.Send({{"cmd", "state"}});
    // Two taps were sent, but the one on the empty felt adds no click.
    EXPECT_EQ(r["game"]["clicks"], 1);
    r = d.Send({{"cmd", "find"}, {"name", "Label"}});
    EXPECT_EQ(r["text"], "clicks 1");
    r = d.Send({{"cmd", "tree"}});
    bool sawCard = false;
    for (auto& n : r["nodes"])
        if (n["path"] == "Canvas/Card") sawCard = n["sprite"] == "card/face/0/51";
    EXPECT_TRUE(sawCard);
    // The hidden overlay is not effectively visible.
    for (auto& n : r["nodes"]) EXPECT_NE(n["path"], "Canvas/Overlay");
}

TEST_F(FixtureDriver, PrefsSurviveARestart) {
    {
        auto d = Start();
        EXPECT_TRUE(d.Send({{"cmd", "prefs.set"}, {"key", "n"}, {"value", 42}})["ok"].get<bool>());
        EXPECT_TRUE(d.Send({{"cmd", "prefs.set"}, {"key", "t"}, {"value", "hello"}})["ok"].get<bool>());
        EXPECT_TRUE(d.Send({{"cmd", "prefs.set"}, {"key", "gone"}, {"value", 1}})["ok"].get<bool>());
        EXPECT_TRUE(d.Send({{"cmd", "prefs.delete"}, {"key", "gone"}})["ok"].get<bool>());
        d.Send({{"cmd", "quit"}});
        // Finish waits for the exit, so the next process opens the store after this one has let go
        // of it.
        d.Finish();
    }
    auto d = Start();
    EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "n"}})["value"], 42);
    EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "t"}})["value"], "hello");
    // The delete has to be stored as well: null, not the earlier 1.
    EXPECT_TRUE(d.Send({{"cmd", "prefs.get"}, {"key", "gone"}})["value"].is_null());
}

// PNG stores numbers high byte first: 0, 0, 1, 144 gives 256 + 144 = 400. The casts keep a high
// top byte from being shifted into the sign of an int.
uint32_t BigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

TEST_F(FixtureDriver, ScreenshotIsAPngOfTheScreenSizeInBothOrientations) {
    auto d = Start();
    struct Case { int w, h; bool landscape; } cases[] = {{400, 640, false}, {900, 500, true}};
    for (auto c : cases) {
        json r = d.Send({{"cmd", "resize"}, {"w", c.w}, {"h", c.h}});
        ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
        EXPECT_EQ(r["canvas"]["landscape"], c.landscape);
        // The width in the name gives each case its own file, so the second cannot read the first
        // one's picture.
        std::string path = data_ + "/shot_" + std::to_string(c.w) + ".png";
        r = d.Send({{"cmd", "screenshot"}, {"path", path}});
        ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
        std::ifstream f(path, std::ios::binary);
        // 24 bytes reach just past the size: 8 of signature, 4 of length, 4 of chunk type, then
        // width at 16 and height at 20.
        unsigned char head[24] = {};
        f.read(reinterpret_cast<char*>(head), 24);
        ASSERT_EQ(f.gcount(), 24);
        // The first signature byte is not text, so the letters start at 1.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
        EXPECT_EQ(BigEndian(head + 16), uint32_t(c.w));
        EXPECT_EQ(BigEndian(head + 20), uint32_t(c.h));
    }
}

// A shot that could not be written once replied ok (to /dev/full), and a path holding a NUL
// was cut at the NUL and written somewhere else.
TEST_F(FixtureDriver, AScreenshotThatCannotBeWrittenReportsTheFailure) {
    auto d = Start();
    // On Linux this device opens normally and fails on writing, so the error has to come from the
    // write.
    json r = d.Send({{"cmd", "screenshot"}, {"path", "/dev/full"}});
    EXPECT_FALSE(r["ok"].get<bool>()) << r.dump();
    EXPECT_NE(r.value("error", "").find("/dev/full"), std::string::npos) << r.dump();
    const std::string cut = data_ + "/cut";
    // The NUL is added as a one-character string, because a literal would end at it. In the JSON
    // line it travels escaped.
    r = d.Send({{"cmd", "screenshot"}, {"path", cut + std::string(1, '\0') + ".png"}});
    EXPECT_FALSE(r["ok"].get<bool>()) << r.dump();
    EXPECT_FALSE(std::filesystem::exists(cut));
    r = d.Send({{"cmd", "screenshot"}, {"path", data_ + "/fine.png"}});
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
}

TEST_F(FixtureDriver, BadOptionsAreRefusedWithAClearMessage) {
    // The first entry spells out its type because the loop cannot deduce one from bare braces.
    for (std::vector<std::string> args : {std::vector<std::string>{"--size", "12"},
                                          {"--date", "2026-02-30"}, {"--seed", "-1"}, {"--bogus"}}) {
        args.insert(args.begin(), "--headless");
        std::string cmd = std::string(RANKFALL_FIXTURE);
        for (auto& a : args) cmd += " '" + a + "'";
        // With empty input, a binary that accepted the options would meet the end of its input
        // instead of waiting for commands.
        cmd += " </dev/null 2>/dev/null";
        int rc = std::system(cmd.c_str());
        // Exactly 2 is asked for, as a shell that cannot find the binary also returns a failure,
        // 127.
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << cmd;
    }
}

}  // namespace
