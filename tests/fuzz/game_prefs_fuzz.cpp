// The whole game started on a preference store holding anything: lines "i KEY NUMBER" or
// "s KEY TEXT". It starts, shows home, enters the table, draws and goes back without a crash,
// and the table holds the 52 cards whenever it is shown.
#include <array>
#include <charconv>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "fuzz_support.h"
#include "game/game.h"

namespace {

void Fill(eng::PrefsStore& store, std::string_view text) {
    for (const std::string& line : rf::fuzz::Lines(text)) {
        if (line.size() < 3 || line[1] != ' ') continue;
        const size_t space = line.find(' ', 2);
        const std::string key = line.substr(2, space == std::string::npos ? std::string::npos : space - 2);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (line[0] == 'i') {
            long long v = 0;
            std::from_chars(value.data(), value.data() + value.size(), v);
            store.SetInt(key, int(v));  // wraps like any 64-bit integer read as an int
        } else {
            store.SetString(key, value);
        }
    }
}

void Tap(eng::Engine& engine, const char* name) {
    eng::Node* n = engine.FindByName(name);
    if (!n || !n->ActiveInHierarchy()) return;
    const eng::Vec2 p = n->WorldPosition();
    engine.GetInput().PointerDown(p.x, p.y);
    engine.Frame(1.0 / 60);
    engine.GetInput().PointerUp(p.x, p.y);
    engine.Frame(1.0 / 60);
}

void CheckTable(const rf::GameHooks& hooks) {
    const nlohmann::json t = hooks.state()["table"];
    if (!t.value("shown", false) || t["cards"].empty()) return;
    std::array<int, 52> seen{};
    auto count = [&seen](int v) {
        RF_FUZZ_CHECK(v >= 0 && v < 52);
        ++seen[size_t(v)];
    };
    for (const auto& c : t["cards"])
        if (!c["removed"].get<bool>()) count(c["value"].get<int>());
    for (const auto& v : t["bank"]) count(v.get<int>());
    for (const auto& v : t["waste"]) count(v.get<int>());
    for (int n : seen) RF_FUZZ_CHECK(n == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Platform platform;
    platform.SetAssetsDir(rf::fuzz::Assets());
    platform.SetDataDir((rf::fuzz::ScratchDir() / "game-data").string());  // the sound cache
    platform.SetScreenSize(540, 864);
    platform.Seed(size);
    platform.GetSettings().MergeFile(rf::fuzz::Assets() + "/settings.json");
    eng::PrefsStore store(":memory:");
    Fill(store, rf::fuzz::Text(data, size));
    eng::Audio audio(eng::MakeHeadlessAudioBackend());
    eng::Engine engine(platform, store, audio);
    const rf::GameHooks hooks = rf::BuildGame(engine, rf::GameStart{});
    engine.Frame(0);
    engine.Advance(1.6, 15);
    Tap(engine, "PlayBtn");
    engine.Advance(2.5, 15);
    CheckTable(hooks);
    Tap(engine, "DrawBtn");
    engine.Advance(1.0, 15);
    CheckTable(hooks);
    engine.GetInput().Key("back");
    engine.Advance(1.0, 15);
    return 0;
}
