// The driver protocol's command handler. Protocol: docs/driver.md.
// Sections: helpers -> node queries -> commands -> one line.
#include "app/driver/driver.h"

#include <cmath>
#include <string>

namespace app {
namespace {

using nlohmann::json;

json RectJson(const eng::Rect& r) { return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}; }

json CanvasJson(const eng::CanvasInfo& c) {
    return {{"w", c.width},
            {"h", c.height},
            {"landscape", c.landscape},
            {"reference", {{"w", c.refWidth}, {"h", c.refHeight}}},
            {"safe", {{"left", c.safe.left}, {"bottom", c.safe.bottom}, {"right", c.safe.right}, {"top", c.safe.top}}}};
}

json InfoJson(const eng::NodeInfo& info) {
    json j = {{"path", info.path}, {"rect", RectJson(info.rect)}, {"alpha", info.alpha}};
    if (!info.text.empty()) j["text"] = info.text;
    if (!info.sprite.empty()) j["sprite"] = info.sprite;
    return j;
}

// The visible-node record of `node`, or a minimal one when it isn't drawn now.
json NodeJson(eng::Engine& engine, const eng::Node& node) {
    json found;
    engine.ForEachVisible([&](const eng::NodeInfo& info) {
        if (info.node == &node) found = InfoJson(info);
    });
    if (found.is_null()) {
        eng::Vec2 p = node.WorldPosition();
        found = {{"path", node.Path()}, {"world", {{"x", p.x}, {"y", p.y}}}};
    }
    // InfoJson writes a rect each time and the fallback above has only path and world, so the
    // rect's presence tells which record this is.
    found["visible"] = found.contains("rect");
    found["active"] = node.ActiveInHierarchy();
    return found;
}

// Thrown to refuse a command. It does not derive from std::exception, so HandleLine needs a
// separate catch for it.
struct Failure {
    std::string message;
};

// The returned reference points into cmd and lives no longer than it does. The contains check must
// come first, because operator[] on a const json has undefined behaviour for an absent key.
const json& Need(const json& cmd, const char* field) {
    if (!cmd.contains(field)) throw Failure{std::string("missing field \"") + field + "\""};
    return cmd[field];
}

double NeedNumber(const json& cmd, const char* field) {
    const json& v = Need(cmd, field);
    if (!v.is_number()) throw Failure{std::string("field \"") + field + "\" must be a number"};
    return v.get<double>();
}

std::string NeedString(const json& cmd, const char* field) {
    const json& v = Need(cmd, field);
    if (!v.is_string()) throw Failure{std::string("field \"") + field + "\" must be a text"};
    return v.get<std::string>();
}

}  // namespace

// Keeps references to the runtime and its engine, so the runtime must outlive the driver.
Driver::Driver(Runtime& rt, ScreenshotFn screenshot)
    : rt_(rt), engine_(rt.GetEngine()), screenshot_(std::move(screenshot)) {}

// Picks the handler by the text in cmd. Handlers check their own fields and throw Failure to
// refuse; quit is written only by the quit command, so the caller must set it to false beforehand.
json Driver::Run(const json& cmd, bool& quit) {
    if (!cmd.is_object()) throw Failure{"a command is a JSON object"};
    const std::string name = NeedString(cmd, "cmd");
    if (name == "advance") return Advance(cmd);
    if (name == "tap") return Tap(cmd);
    if (name == "key") return Key(cmd);
    if (name == "tree") return Tree();
    if (name == "find") return Find(cmd);
    if (name == "prefs.get") return PrefsGet(cmd);
    if (name == "prefs.set") return PrefsSet(cmd);
    if (name == "prefs.delete") return PrefsDelete(cmd);
    if (name == "state") return State();
    if (name == "screenshot") return Screenshot(cmd);
    if (name == "resize") return Resize(cmd);
    if (name == "safearea") return SafeArea(cmd);
    if (name == "call") {
        if (!rt_.Hooks().call) throw Failure{"this game has no calls"};
        json r = rt_.Hooks().call(NeedString(cmd, "name"));
        r["ok"] = true;
        return r;
    }
    if (name == "log") return {{"ok", true}, {"lines", rt_.GetPlatform().TakeLog()}};
    if (name == "sounds") return {{"ok", true}, {"sounds", rt_.GetAudio().TakePlayedLog()}};
    if (name == "urls") return {{"ok", true}, {"urls", rt_.GetPlatform().TakeOpenedUrls()}};
    if (name == "quit") {
        quit = true;
        return {{"ok", true}};
    }
    throw Failure{"unknown command \"" + name + "\""};
}

// Turns exceptions from parsing and from Run into an error reply, so a refused command still gets
// its one line.
std::string Driver::HandleLine(const std::string& line, bool& quit) {
    json reply;
    try {
        reply = Run(json::parse(line), quit);
    } catch (const json::exception& e) {
        // Also reached by a type error raised inside a handler, since json::exception covers those
        // too. This catch has to precede the one for std::exception, its base.
        reply = {{"ok", false}, {"error", std::string("bad JSON: ") + e.what()}};
    } catch (const Failure& f) {
        reply = {{"ok", false}, {"error", f.message}};
    } catch (const std::exception& e) {
        reply = {{"ok", false}, {"error", e.what()}};
    }
    // Indent -1 keeps the reply on one line. The replace handler puts U+FFFD where a string holds
    // invalid UTF-8; the default would throw here, outside the try.
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

json Driver::Advance(const json& cmd) {
    double s = NeedNumber(cmd, "seconds");
    // Written as a negated test so that NaN is refused too, as it fails each comparison.
    if (!(s >= 0) || s > 24 * 3600) throw Failure{"seconds must be between 0 and 86400"};
    engine_.Advance(s, 60);
    return {{"ok", true}, {"time", engine_.Time().time}};
}

json Driver::Tap(const json& cmd) {
    eng::Vec2 p;
    if (cmd.contains("node")) {
        std::string path = NeedString(cmd, "node");
        eng::Node* n = engine_.Find(path);
        if (!n) throw Failure{"no node at \"" + path + "\""};
        if (!n->ActiveInHierarchy()) throw Failure{"node \"" + path + "\" is not active"};
        p = n->WorldPosition();
    } else {
        p = {float(NeedNumber(cmd, "x")), float(NeedNumber(cmd, "y"))};
    }
    // Taken before the press, and kept as a path, because the frames below can run game code that
    // changes or removes the node.
    eng::Node* hit = engine_.GetInput().HitTest(p.x, p.y);
    json hitPath = hit ? json(hit->Path()) : json(nullptr);
    uint64_t clicksBefore = engine_.GetInput().ClickCount();
    engine_.GetInput().PointerDown(p.x, p.y);
    // Time passes between press and release, so the engine handles them in separate steps; the
    // second advance runs the engine once more before the reply is built.
    engine_.Advance(1.0 / 60.0, 60);
    engine_.GetInput().PointerUp(p.x, p.y);
    engine_.Advance(1.0 / 60.0, 60);
    json reply = {{"ok", true}, {"x", p.x}, {"y", p.y}, {"hit", hitPath}, {"clicked", nullptr}};
    // LastClicked may still name an earlier tap's node, so the counter decides whether this tap
    // clicked. The clicked field stays null if it did not, or if Get yields no node.
    if (engine_.GetInput().ClickCount() != clicksBefore) {
        if (eng::Node* c = engine_.GetInput().LastClicked().Get()) reply["clicked"] = c->Path();
    }
    return reply;
}

json Driver::Key(const json& cmd) {
    engine_.GetInput().Key(NeedString(cmd, "key"));
    engine_.Advance(1.0 / 60.0, 60);
    return {{"ok", true}};
}

json Driver::Tree() {
    json nodes = json::array();
    engine_.ForEachVisible([&](const eng::NodeInfo& info) { nodes.push_back(InfoJson(info)); });
    return {{"ok", true}, {"nodes", std::move(nodes)}};
}

json Driver::Find(const json& cmd) {
    std::string name = NeedString(cmd, "name");
    eng::Node* n = engine_.FindByName(name);
    // An absent node is a normal answer here, with ok true, whereas Tap refuses the command.
    if (!n) return {{"ok", true}, {"found", false}};
    json j = NodeJson(engine_, *n);
    j["ok"] = true;
    j["found"] = true;
    return j;
}

json Driver::PrefsGet(const json& cmd) {
    std::string key = NeedString(cmd, "key");
    auto& p = rt_.Prefs();
    switch (p.KindOf(key)) {
        case eng::PrefsStore::Kind::Int: return {{"ok", true}, {"key", key}, {"value", p.GetInt(key)}};
        case eng::PrefsStore::Kind::Text: return {{"ok", true}, {"key", key}, {"value", p.GetString(key)}};
        case eng::PrefsStore::Kind::Missing: break;
    }
    // A missing key is reported as null and not as a refusal, which sets it apart from a stored 0
    // or empty text.
    return {{"ok", true}, {"key", key}, {"value", nullptr}};
}

json Driver::PrefsSet(const json& cmd) {
    std::string key = NeedString(cmd, "key");
    const json& v = Need(cmd, "value");
    // A number written as 5.0 parses as floating point and is refused below, even though its value
    // is whole.
    if (v.is_number_integer()) {
        // Read wide first, so 2147483648 is caught by the range check and not wrapped by the cast
        // to int.
        auto i = v.get<long long>();
        if (i < INT32_MIN || i > INT32_MAX) throw Failure{"value out of the int range"};
        rt_.Prefs().SetInt(key, int(i));
    } else if (v.is_string()) {
        rt_.Prefs().SetString(key, v.get<std::string>());
    } else {
        throw Failure{"value must be an integer or a text"};
    }
    return {{"ok", true}};
}

json Driver::PrefsDelete(const json& cmd) {
    rt_.Prefs().DeleteKey(NeedString(cmd, "key"));
    return {{"ok", true}};
}

json Driver::State() {
    const auto& c = engine_.Canvas();
    json j = {{"ok", true},
              {"time", engine_.Time().time},
              {"frame", engine_.Time().frameCount},
              {"timeScale", engine_.Time().timeScale},
              {"canvas", CanvasJson(c)},
              {"screen", {{"w", c.screenW}, {"h", c.screenH}}},
              {"clock", rt_.GetPlatform().Now().ToString()}};
    if (rt_.Hooks().state) j["game"] = rt_.Hooks().state();
    return j;
}

json Driver::Screenshot(const json& cmd) {
    std::string path = NeedString(cmd, "path");
    // The file system would stop at the NUL and write somewhere else.
    if (path.empty() || path.find('\0') != std::string::npos) throw Failure{"path must be a file name without NUL bytes"};
    const auto& c = engine_.Canvas();
    if (!screenshot_) throw Failure{"screenshot is not available in this front end"};
    std::string err;
    if (!screenshot_(engine_.BuildDrawList(), c.screenW, c.screenH, path, &err))
        throw Failure{"screenshot failed: " + err};
    return {{"ok", true}, {"path", path}, {"w", c.screenW}, {"h", c.screenH}};
}

json Driver::Resize(const json& cmd) {
    double w = NeedNumber(cmd, "w"), h = NeedNumber(cmd, "h");
    if (w < 64 || h < 64 || w > 16384 || h > 16384) throw Failure{"w and h must be 64..16384"};
    // Fractions are cut off after the range check: 800.9 becomes 800.
    rt_.GetPlatform().SetScreenSize(int(w), int(h));
    // A frame of zero length, run so that the canvas in the reply is read after the new size was
    // handed over.
    engine_.Frame(0);
    const auto& c = engine_.Canvas();
    return {{"ok", true}, {"canvas", CanvasJson(c)}};
}

// The screen's safe area (pixels, lower-left origin); no fields: the whole screen.
json Driver::SafeArea(const json& cmd) {
    // All four fields or none: a command with just x gets past this test and is then refused for
    // its missing y.
    if (!cmd.contains("x") && !cmd.contains("y") && !cmd.contains("w") && !cmd.contains("h")) {
        rt_.GetPlatform().SetSafeArea(std::nullopt);
    } else {
        const eng::Rect r{float(NeedNumber(cmd, "x")), float(NeedNumber(cmd, "y")), float(NeedNumber(cmd, "w")),
                          float(NeedNumber(cmd, "h"))};
        // Checked after the narrowing to float, so a width too small for float, which becomes 0,
        // is refused as well.
        if (!(r.w > 0) || !(r.h > 0)) throw Failure{"w and h must be above 0"};
        rt_.GetPlatform().SetSafeArea(r);
    }
    engine_.Advance(1.0 / 60.0, 60);
    return {{"ok", true}, {"safeArea", RectJson(rt_.GetPlatform().SafeArea())}};
}


}  // namespace app
