// The connectivity check against a loopback server the test starts: an answer, a 404, a
// server that never answers, a refused connection, and no address at all. The check runs at
// start without blocking a frame; only a failure shows the no-internet popup.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "game/game_fixture.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/kelp_unified_creator.h"
#include "game/services/loopback_server.h"
#include "game/services/no_internet_popup.h"
#include "game/shell/services_scene.h"

namespace rf::test {
namespace {

struct Connectivity : GameTest {
    KelpUnifiedControl& Services() { return *Ctx().services; }
    // Frames as the game runs them until the check has an answer; the deadline only stops a hang.
    void RunUntilAnswered() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        engine->Frame(1.0 / 60);
        while (Services().ConnectionState() == rf::Connectivity::Checking &&
               std::chrono::steady_clock::now() < deadline) {
            engine->Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        engine->Frame(1.0 / 60);
    }
    bool PopupShown() { return Services().NoInternetShown() != nullptr; }
};

TEST_F(Connectivity, TheStartCheckReportsAndOnlyAFailureShowsThePopup) {
    struct Case {
        const char* what;
        std::string response;  // "" = a server that never answers
        bool refused;
        rf::Connectivity result;
    } cases[] = {
        {"an answer", LoopbackServer::Response(200, "OK", "ok\n"), false, rf::Connectivity::Success},
        {"not found", LoopbackServer::Response(404, "Not Found", "no"), false, rf::Connectivity::Fail},
        {"no answer in time", "", false, rf::Connectivity::Fail},
        {"refused", "", true, rf::Connectivity::Fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<LoopbackServer> server;
        std::string url;
        if (c.refused) {
            url = "http://127.0.0.1:" + std::to_string(LoopbackServer::RefusingPort()) + "/connect.txt";
        } else {
            server.emplace(c.response);
            ASSERT_TRUE(server->Listening());
            url = server->Url();
        }
        platform.GetSettings().Set("services.connectivity_url", url);
        platform.GetSettings().Set("services.connectivity_timeout", "0.5");
        Boot();
        EXPECT_EQ(Services().ConnectionState(), rf::Connectivity::Checking) << "the frame does not wait";
        RunUntilAnswered();
        EXPECT_EQ(Services().ConnectionState(), c.result);
        if (server) {
            EXPECT_EQ(server->Requests(), 1);
        }
        const bool failed = c.result == rf::Connectivity::Fail;
        EXPECT_TRUE(LogHas(failed ? "KelpUnified: connection is fail" : "KelpUnified: connection is success"));
        EXPECT_EQ(PopupShown(), failed);
        EXPECT_EQ(Ctx().navigator.OpenModals(),
                  failed ? std::vector<std::string>{"NoInternetPopup"} : std::vector<std::string>{});
        if (failed) {
            // Dismissible, and back is one way to dismiss it.
            Ctx().navigator.OnButtonBackNativeClick();
            EXPECT_FALSE(PopupShown());
            Advance(0.5);
            EXPECT_EQ(engine->FindByName("NoInternetPopup"), nullptr);
        }
        engine.reset();
    }
}

TEST_F(Connectivity, AskedWithoutThePopupItOnlyAnswers) {
    LoopbackServer down(LoopbackServer::Response(503, "Busy", ""));
    platform.GetSettings().Set("services.connectivity_url", down.Url());
    Boot();
    RunUntilAnswered();
    if (PopupShown()) Ctx().navigator.OnButtonBackNativeClick();
    Advance(0.5);
    std::optional<bool> heard;
    Services().TryInternetConnection(false, [&](bool ok) { heard = ok; });
    RunUntilAnswered();
    ASSERT_TRUE(heard);
    EXPECT_FALSE(*heard);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(down.Requests(), 2);
}

// The window sleeps until the engine's next due time when nothing moves. A check asked for on
// a still screen must keep it waking, come back with no input at all, and leave nothing due.
TEST_F(Connectivity, ACheckOnAStillScreenCompletesWithoutInputAndLeavesNothingDue) {
    LoopbackServer server(LoopbackServer::Response(200, "OK", "ok\n"));
    for (const char* lesson : {"MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP", "EVENT_NO_ACTION"})
        prefs.SetInt(std::string("tutorial_") + lesson, 1);  // no lesson hand moving on the table
    GameStart start;
    start.noAds = true;  // no advert loads retried meanwhile
    Build(start, 800, 1280, 11);  // home, with no address at start: nothing fetched yet
    Advance(10);
    ASSERT_FALSE(engine->NextDueIn().has_value()) << "a still home screen has nothing due";
    platform.GetSettings().Set("services.connectivity_url", server.Url());
    std::optional<bool> heard;
    Services().TryInternetConnection(false, [&](bool ok) { heard = ok; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int sleeps = 0;
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        const std::optional<double> due = engine->NextDueIn();
        ASSERT_TRUE(due.has_value()) << "a fetch in flight must wake a sleeping loop";
        const double step = *due > 0 ? *due : 1.0 / 60;
        sleeps += *due > 0;
        std::this_thread::sleep_for(std::chrono::duration<double>(step));
        engine->Frame(step);
    }
    ASSERT_TRUE(heard);
    EXPECT_TRUE(*heard);
    EXPECT_GT(sleeps, 0) << "the loop slept while the transfer ran";
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(Services().ConnectionState(), rf::Connectivity::Success);
    engine->Frame(1.0 / 60);
    EXPECT_FALSE(engine->NextDueIn().has_value()) << "the fetch's polls end with it";
}

TEST_F(Connectivity, NoAddressMeansNoCheckAndNoPopup) {
    Boot();  // no connectivity address among the settings
    Advance(1);
    EXPECT_EQ(Services().ConnectionState(), rf::Connectivity::NoAddress);
    EXPECT_FALSE(PopupShown());
    std::optional<bool> heard;
    Services().TryInternetConnection(true, [&](bool ok) { heard = ok; });
    EXPECT_EQ(heard, std::optional<bool>(false)) << "nothing confirmed a connection";
    Advance(1);
    EXPECT_FALSE(PopupShown());
}

TEST_F(Connectivity, WithTheSwitchOffNothingIsFetchedAtStart) {
    LoopbackServer server(LoopbackServer::Response(200, "OK", "ok"));
    platform.GetSettings().Set("services.connectivity_url", server.Url());
    platform.SetAssetsDir(RF_ASSETS_DIR);
    engine = std::make_unique<eng::Engine>(platform, prefs, audio);
    GameContext ctx{*engine, GameStart{}};
    ServiceSwitches off;
    off.checkInternetConnection = false;
    engine->CreateNode("KelpUnifiedCreator")->AddComponent<KelpUnifiedCreator>(ctx, DefaultServiceTemplates(ctx), off);
    for (int i = 0; i < 30; ++i) {
        engine->Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ctx.services->ConnectionState(), rf::Connectivity::Unchecked);
    EXPECT_EQ(server.Requests(), 0);
    engine.reset();
}

}  // namespace
}  // namespace rf::test
