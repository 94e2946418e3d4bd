// A headless game process for the soak and the kill campaign: JSON lines over pipes, its
// stderr in a file (where the sanitizers write), and a reply wait that gives up.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace soak {

using nlohmann::json;

class Session {
public:
    Session(const std::string& binary, std::vector<std::string> args, const std::string& stderrFile) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addclose(&fa, toChild[1]);
        posix_spawn_file_actions_addclose(&fa, fromChild[0]);
        args.insert(args.begin(), "--headless");
        args.insert(args.begin(), binary);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
        signal(SIGPIPE, SIG_IGN);  // a dead game must not take us with it
    }
    ~Session() {
        Kill();
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Started() const { return pid_ > 0; }

    // Writes one command without waiting.
    bool Post(const json& cmd) {
        const std::string line = cmd.dump() + "\n";
        return write(in_, line.data(), line.size()) == ssize_t(line.size());
    }
    // The next reply, or nothing when the game died or took longer than `seconds`.
    std::optional<json> Reply(double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                const std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                json j = json::parse(line, nullptr, false);
                if (j.is_discarded()) return std::nullopt;
                return j;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[65536];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }
    std::optional<json> Send(const json& cmd, double seconds = 60) {
        if (!Post(cmd)) return std::nullopt;
        return Reply(seconds);
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // Closes its input and waits: the exit code, or -1 when it did not exit by itself.
    int Finish() {
        if (in_ >= 0) close(in_);
        in_ = -1;
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

// What the sanitizers wrote into a stderr file.
inline int SanitizerReports(const std::string& stderrFile) {
    std::ifstream in(stderrFile);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find("runtime error:") != std::string::npos || line.find("ERROR: AddressSanitizer") != std::string::npos ||
             line.find("ERROR: LeakSanitizer") != std::string::npos;
    return n;
}

// The 52 values each once over the board cards still on it, the bank and the waste.
inline bool FullDeck(const json& table) {
    int seen[52] = {};
    auto count = [&seen](const json& v) {
        if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() >= 52) return false;
        ++seen[v.get<int>()];
        return true;
    };
    for (const auto& c : table["cards"])
        if (!c["removed"].get<bool>() && !count(c["value"])) return false;
    for (const auto& v : table["bank"])
        if (!count(v)) return false;
    for (const auto& v : table["waste"])
        if (!count(v)) return false;
    for (int n : seen)
        if (n != 1) return false;
    return true;
}

// The rules' position: what a resumed game must equal.
inline json Position(const json& t) {
    json cards = json::array();
    for (const auto& c : t["cards"]) cards.push_back({c["value"], c["removed"]});
    return {{"cards", cards}, {"bank", t["bank"]}, {"waste", t["waste"]}, {"moves", t["moves"]},
            {"undo", t["undoCount"]}, {"level", t["level"]}};
}

// A full-screen advert (a paid undo or hint) is watched to its end and closed.
inline void CloseAdvert(Session& d) {
    for (int i = 0; i < 3; ++i) {
        const auto state = d.Send({{"cmd", "state"}});
        if (!state || !(*state)["game"].value("ads", json::object()).value("fullscreen", false)) return;
        d.Send({{"cmd", "advance"}, {"seconds", 16}});
        d.Send({{"cmd", "tap"}, {"node", "Canvas/AdNetwork/Fullscreen/Panel/CloseButton"}});
        d.Send({{"cmd", "advance"}, {"seconds", 0.5}});
    }
}

// The popups the bots play through themselves; any other one is closed by back.
inline bool KnownModal(const std::string& name) {
    return name == "PopupWin" || name == "LosePopUp" || name == "WinAnimation" || name == "AdCanvas";
}

// Answers what stands between the bot and the table: a full-screen advert (watched and
// closed), the consent question (agreed), a lesson that dims the table (its lifted control
// tapped, as it asks) and any popup the bot does not play through (back). `game` is the
// state's `game`; true when it did something.
inline bool ClearTheWay(Session& d, const json& game) {
    const json none = json::object();
    if (game.value("ads", none).value("fullscreen", false)) {  // a lesson's lifted hint may have paid by video
        CloseAdvert(d);
        return true;
    }
    if (game.value("services", none).value("consentShown", false)) {
        d.Send({{"cmd", "tap"}, {"node", "Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn"}});
        d.Send({{"cmd", "advance"}, {"seconds", 1}});
        return true;
    }
    const json tutorial = game.value("tutorial", none);
    const json lessons = tutorial.value("lessons", none), lifted = tutorial.value("lifted", json::array());
    bool dimmed = false;
    for (const auto& [name, lesson] : lessons.items()) dimmed = dimmed || lesson.value("dim", false);
    if (dimmed)
        for (const auto& l : lifted)
            if (!l.value("button", std::string()).empty()) {
                d.Send({{"cmd", "tap"}, {"node", l["button"]}});
                d.Send({{"cmd", "advance"}, {"seconds", 1}});
                return true;
            }
    const json nav = game.value("navigator", none), modals = nav.value("modals", json::array());
    for (const auto& m : modals)
        if (m.is_string() && !KnownModal(m.get<std::string>()) && !nav.value("backBlocked", false)) {
            d.Send({{"cmd", "key"}, {"key", "back"}});
            d.Send({{"cmd", "advance"}, {"seconds", 1}});
            return true;
        }
    return false;
}

// Where a control is now (a lesson may have lifted it over its dim).
inline std::string PathOf(Session& d, const std::string& name) {
    const auto r = d.Send({{"cmd", "find"}, {"name", name}});
    return r && r->value("found", false) ? (*r)["path"].get<std::string>() : std::string();
}

// The playable card's tap target, or "" when none plays on the waste.
inline std::string PlayableCard(const json& t) {
    const int waste = t["wasteRank"].get<int>();
    for (const auto& c : t["cards"]) {
        const int d = std::abs(c["rank"].get<int>() - waste);
        if (!c["removed"].get<bool>() && c["clickable"].get<bool>() && (d == 1 || d == 12))
            return c["path"].get<std::string>() + "/Face";
    }
    return "";
}

}  // namespace soak
