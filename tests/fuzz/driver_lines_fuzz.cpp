// The headless driver's line reader on the real game: every line gets one JSON reply with
// "ok", whatever it holds. One game serves every input (building one takes long); long
// advances (over a second) are left out so an input stays quick.
#include "app/driver/driver.h"
#include "fuzz_support.h"
#include "game/game.h"

namespace {

app::Runtime& Game() {
    static app::Runtime* runtime = [] {
        app::Options o;
        o.headless = true;
        o.seed = 7;
        o.dataDir = (rf::fuzz::ScratchDir() / "driver-data").string();
        o.assetsDir = rf::fuzz::Assets();
        auto* rt = new app::Runtime(o, nullptr);
        rt->BuildScene([](eng::Engine& engine, const app::Options&) {
            return app::SceneHooks{rf::BuildGame(engine, rf::GameStart{}).state};
        });
        rt->GetEngine().Frame(0);
        return rt;
    }();
    return *runtime;
}

bool Slow(const std::string& line) {
    const auto cmd = nlohmann::json::parse(line, nullptr, false);
    if (!cmd.is_object()) return false;
    const auto seconds = cmd.find("seconds");
    return seconds != cmd.end() && seconds->is_number() && seconds->get<double>() > 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static app::Driver driver(Game(), nullptr);
    for (const std::string& line : rf::fuzz::Lines(rf::fuzz::Text(data, size))) {
        if (Slow(line)) continue;
        bool quit = false;
        const std::string reply = driver.HandleLine(line, quit);
        const auto parsed = nlohmann::json::parse(reply, nullptr, false);
        RF_FUZZ_CHECK(parsed.is_object() && parsed.contains("ok") && parsed["ok"].is_boolean());
        RF_FUZZ_CHECK(reply.find('\n') == std::string::npos);
    }
    return 0;
}
