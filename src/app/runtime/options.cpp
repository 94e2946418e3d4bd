/*
 * Turns a list of argument strings into an Options value or an error message. ParseOptions walks
 * the list once from left to right, and options with a value take the next argument as well. The
 * number helpers accept a string only as a whole. The first bad argument ends the walk and the
 * partly filled result is dropped; when an option is repeated, the later value wins.
 */
#include "app/runtime/options.h"

#include <charconv>

namespace app {
namespace {

template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops at the first character it cannot use, so the end check rejects "12x". Empty
    // text, overflow and a minus sign for an unsigned type fail through ec.
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseSize(const std::string& s, int& w, int& h) {
    // Splits at the first x; in "540x864x2" the second part is "864x2", which ParseNumber refuses.
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) && w >= 64 && h >= 64 &&
           w <= 16384 && h <= 16384;
}

}  // namespace

const char* UsageText() {
    return "usage: rankfall [--headless] [--seed N] [--date YYYY-MM-DD[THH:MM[:SS]]] [--data-dir DIR]\n"
           "                [--size WxH] [--level N] [--dev-build] [--no-ads] [--assets DIR]\n"
           "                [--renderer auto|gpu|software]\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    auto fail = [&](const std::string& msg) -> std::optional<Options> {
        if (error) *error = msg;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own step then passes over it. Returns false when
        // the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dev-build") {
            o.devBuild = true;
        } else if (a == "--no-ads") {
            o.noAds = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--seed") {
            // Parsed as 64-bit unsigned, so the full range is accepted. Being optional, o.seed
            // tells a given 0 from no seed at all.
            uint64_t s = 0;
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a non-negative integer");
            o.seed = s;
        } else if (a == "--date") {
            if (!value(v)) return fail("--date needs YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]");
            auto d = eng::LocalDateTime::Parse(v);
            if (!d) return fail("--date: not a valid date and time: " + v);
            o.date = *d;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--assets") {
            if (!value(o.assetsDir) || o.assetsDir.empty()) return fail("--assets needs a folder");
        } else if (a == "--renderer") {
            if (!value(v)) return fail("--renderer needs auto, gpu or software");
            if (v == "auto") o.renderer = Options::RendererChoice::Auto;
            else if (v == "gpu") o.renderer = Options::RendererChoice::Gpu;
            else if (v == "software") o.renderer = Options::RendererChoice::Software;
            else return fail("--renderer needs auto, gpu or software, not " + v);
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height)) return fail("--size needs WxH, e.g. 540x864");
        } else if (a == "--level") {
            int l = 0;
            if (!value(v) || !ParseNumber(v, l) || l < 0) return fail("--level needs a level index (0 or more)");
            o.level = l;
        } else {
            // Bare words end here too, so args must start after the program name.
            return fail("unknown option: " + a);
        }
    }
    return o;
}

}  // namespace app
