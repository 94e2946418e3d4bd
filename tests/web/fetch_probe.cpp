// The browser's WebFetch, in a page of its own: fetches what its arguments name, polling
// once per animation frame as the game does, and hands the outcomes to the page's script
// (window.fetchProbe) for tests/web/fetch.test.js to check.
#include <emscripten.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/web_fetch.h"

EM_JS(void, rf_probe_done, (const char* text), { window.fetchProbe = JSON.parse(UTF8ToString(text)); });

namespace {

eng::WebFetch* g_fetch = nullptr;
nlohmann::json g_results = nlohmann::json::object();
size_t g_expected = 0;

void Poll() {
    g_fetch->Poll();
    if (g_results.size() < g_expected) return;
    rf_probe_done(g_results.dump().c_str());
    emscripten_cancel_main_loop();
}

}  // namespace

// argv: pairs of (name, url[, timeout in seconds after a '|'])
int main(int argc, char** argv) {
    g_fetch = new eng::WebFetch();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        std::string url = argv[i + 1];
        double timeout = 5;
        if (const size_t bar = url.find('|'); bar != std::string::npos) {
            timeout = std::stod(url.substr(bar + 1));
            url.resize(bar);
        }
        ++g_expected;
        g_fetch->Get(url, timeout, [name](const eng::FetchResult& r) {
            g_results[name] = {{"ok", r.ok}, {"status", r.httpStatus}, {"body", r.body}, {"error", r.error}};
        });
    }
    // A cancelled request never calls back.
    const int dropped = g_fetch->Get("http://127.0.0.1:9/never", 5, [](const eng::FetchResult&) {
        g_results["cancelled"] = "called back";
    });
    g_fetch->Cancel(dropped);
    emscripten_set_main_loop(Poll, 0, 0);
    return 0;
}
